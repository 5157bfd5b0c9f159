#include "core/machine/state_image.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/digest/crc32.h"
#include "core/digest/sha256.h"
#include "core/machine/console_machine.h"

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
  Crc32 crc;
  crc.Update(image, kChecksumAt);
  crc.Update(image + kStateHeaderSize, payloadLength);
  return crc.Value();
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
  const uint8_t* image = machine.GetCartridgeImage();
  if (image == nullptr || machine.GetCartridgeLength() == 0) return {};
  return Sha256Of(image, machine.GetCartridgeLength());
}

std::string DigestHex(const CartridgeDigest& digest) {
  return HexOf(digest);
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
