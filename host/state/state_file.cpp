#include "host/state/state_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/machine/console_machine.h"
#include "host/files/image_file.h"

namespace {

constexpr uint8_t kMagic[8] = {'Z', 'W', 'S', 'T', 'A', 'T', 'E', 0x1A};
constexpr size_t kVersionAt = 8;
constexpr size_t kEmulatorAt = 12;
constexpr size_t kEmulatorSize = 16;
constexpr size_t kDigestAt = 28;
constexpr size_t kLengthAt = 60;
constexpr size_t kChecksumAt = 64;

uint32_t Read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Write32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t Checksum(const uint8_t* image, size_t payloadLength) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, image, kChecksumAt);
  crc = crc32(crc, image + kStateHeaderSize, static_cast<uInt>(payloadLength));
  return static_cast<uint32_t>(crc);
}

// The first bytes of a digest, enough to tell two cartridges apart in a message.
std::string ShortDigest(const CartridgeDigest& digest) {
  return DigestHex(digest).substr(0, 16) + "...";
}

std::string Size(size_t bytes) {
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace

CartridgeDigest DigestOfCartridge(const ConsoleMachine& machine) {
  CartridgeDigest digest{};
  const uint8_t* image = machine.GetCartridgeImage();
  if (image == nullptr || machine.GetCartridgeLength() == 0) return digest;
  unsigned int length = 0;
  EVP_Digest(image, machine.GetCartridgeLength(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

std::string DigestHex(const CartridgeDigest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 0x0F];
  }
  return text;
}

const char* EmulatorVersion() {
  return ZW_VERSION;
}

std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine) {
  return SaveStateImage(machine, DigestOfCartridge(machine));
}

std::vector<uint8_t> SaveStateImage(const ConsoleMachine& machine, const CartridgeDigest& digest) {
  const std::vector<uint8_t> payload = machine.SaveState();
  if (payload.empty()) return {};
  std::vector<uint8_t> image(kStateHeaderSize + payload.size(), 0);
  std::copy(std::begin(kMagic), std::end(kMagic), image.begin());
  Write32(&image[kVersionAt], kStateFormatVersion);
  const std::string version = EmulatorVersion();
  std::copy_n(version.begin(), std::min(version.size(), kEmulatorSize), &image[kEmulatorAt]);
  std::copy(digest.begin(), digest.end(), &image[kDigestAt]);
  Write32(&image[kLengthAt], static_cast<uint32_t>(payload.size()));
  std::copy(payload.begin(), payload.end(), image.begin() + kStateHeaderSize);
  Write32(&image[kChecksumAt], Checksum(image.data(), payload.size()));
  return image;
}

bool LoadStateImage(ConsoleMachine& machine, const uint8_t* data, size_t size,
                    std::string* problem) {
  return LoadStateImage(machine, DigestOfCartridge(machine), data, size, problem);
}

bool LoadStateImage(ConsoleMachine& machine, const CartridgeDigest& loaded, const uint8_t* data,
                    size_t size, std::string* problem) {
  const auto refuse = [problem](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return false;
  };
  if (data == nullptr || size == 0) return refuse("it is empty");
  if (size < sizeof(kMagic) || !std::equal(std::begin(kMagic), std::end(kMagic), data)) {
    return refuse("it is not a ZantorWin save state");
  }
  if (size < kStateHeaderSize) {
    return refuse("it is cut short: " + Size(size) + ", less than a state's header");
  }
  const uint32_t version = Read32(data + kVersionAt);
  if (version != kStateFormatVersion) {
    std::string writer(reinterpret_cast<const char*>(data + kEmulatorAt), kEmulatorSize);
    writer = writer.substr(0, writer.find('\0'));
    for (char& c : writer) {
      if (c < 0x20 || c > 0x7E) c = '?';
    }
    return refuse("it is in save-state format " + std::to_string(version) + " (written by " +
                  "ZantorWin " + writer + "); this version reads format " +
                  std::to_string(kStateFormatVersion) + " only");
  }
  const uint32_t length = Read32(data + kLengthAt);
  if (length > kMaxStateImageSize - kStateHeaderSize) {
    return refuse("it is damaged: its header announces " + Size(length) + " of state");
  }
  if (size - kStateHeaderSize < length) {
    return refuse("it is cut short: " + Size(size) + " of the " + Size(kStateHeaderSize + length) +
                  " its header announces");
  }
  const uint8_t* end = data + kStateHeaderSize + length;
  if (std::any_of(end, data + size, [](uint8_t byte) { return byte != 0; })) {
    return refuse("it is damaged: " + Size(static_cast<size_t>(data + size - end)) +
                  " follow the state its header announces");
  }
  if (Read32(data + kChecksumAt) != Checksum(data, length)) {
    return refuse("it is damaged: its checksum does not match its contents");
  }
  CartridgeDigest saved{};
  std::copy_n(data + kDigestAt, saved.size(), saved.begin());
  if (saved != loaded) {
    return refuse("it was saved with another cartridge (SHA-256 " + ShortDigest(saved) +
                  "), not the one loaded (" + ShortDigest(loaded) + ")");
  }
  std::string why;
  if (!machine.LoadState(data + kStateHeaderSize, length, &why)) {
    return refuse("its contents do not fit this machine: " + why);
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size,
                         std::string* problem) {
  const auto refuse = [problem](std::string why) {
    if (problem != nullptr) *problem = std::move(why);
    return false;
  };
  if (path.empty()) return refuse("no file was named");
  const size_t slash = path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // O_EXCL under a name of this process's own; 0666 so that the umask decides, as for any
  // file the user writes.
  static std::atomic<uint32_t> serial{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return refuse(ErrnoClause("cannot create a file in " + directory));
  const auto fail = [&](const std::string& what) {
    const std::string why = ErrnoClause(what);
    ::close(fd);
    ::unlink(temporary.c_str());
    return refuse(why);
  };
  size_t done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return fail("cannot write " + temporary);
    done += static_cast<size_t>(put);
  }
  if (::fsync(fd) != 0) return fail("cannot flush " + temporary + " to the disk");
  if (::close(fd) != 0) {
    const std::string why = ErrnoClause("cannot write " + temporary);
    ::unlink(temporary.c_str());
    return refuse(why);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string why = ErrnoClause("cannot rename " + temporary + " to " + path);
    ::unlink(temporary.c_str());
    return refuse(why);
  }
  // The rename itself reaches the disk with the directory.
  const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool SaveStateFile(const ConsoleMachine& machine, const std::string& path, std::string* problem) {
  const std::vector<uint8_t> image = SaveStateImage(machine);
  if (image.empty()) {
    if (problem != nullptr) *problem = "the machine is not set up";
    return false;
  }
  return WriteFileAtomically(path, image.data(), image.size(), problem);
}

bool LoadStateFile(ConsoleMachine& machine, const std::string& path, std::string* problem) {
  return LoadStateFile(machine, DigestOfCartridge(machine), path, problem);
}

bool LoadStateFile(ConsoleMachine& machine, const CartridgeDigest& cartridge,
                   const std::string& path, std::string* problem) {
  const ImageData file = ReadImageFile(path.c_str(), kMaxStateImageSize);
  if (!file.data) {
    if (problem != nullptr) *problem = file.problem;
    return false;
  }
  return LoadStateImage(machine, cartridge, file.data.get(), file.length, problem);
}
