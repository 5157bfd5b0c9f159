// SPDX-License-Identifier: MIT
#include "host/state/state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <utility>

#include "host/files/image_file.h"

// Saves and loads machine states as files, and provides the atomic write that the EEPROM store
// shares. Data goes to a temporary file beside the target, is flushed, and only then renamed over
// it, so a failure before the rename leaves the old file as it was. Loading reads the file into
// memory within a size limit and passes the bytes to the state image code; failures return false,
// with the reason in `problem` unless that is null.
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
    // The process id separates processes and the counter separates threads and calls. Keeping the
    // target's directory keeps the rename within one file system.
    temporary = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name already taken is worth another try with the next serial; other errors would
    // repeat.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return refuse(ErrnoClause("cannot create a file in " + directory));
  const auto fail = [&](const std::string& what) {
    // The message is built first, because close and unlink may overwrite errno.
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
    // A write may take only part of the data, so the next one continues after the bytes already
    // put.
    done += static_cast<size_t>(put);
  }
  // Flushed before the rename, so that a crash cannot leave the final name on data that never
  // reached the disk.
  if (::fsync(fd) != 0) return fail("cannot flush " + temporary + " to the disk");
  // Does not go through `fail`, which would close the descriptor a second time.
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
  // Best effort: the new file is already in place, so a directory that cannot be opened or flushed
  // does not turn the result into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

bool SaveStateFile(const ConsoleMachine& machine, const std::string& path, std::string* problem) {
  const std::vector<uint8_t> image = SaveStateImage(machine);
  // An empty image is refused here, before an existing file could be replaced by an empty one.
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

bool ReadStateFileHeader(const std::string& path, StateHeader& header, std::string* problem) {
  // Reads just the start of the file, so a header can be shown without loading the state or
  // needing a machine.
  const ImageData start = ReadImageFileStart(path.c_str(), kStateHeaderSize);
  if (!start.data) {
    if (problem != nullptr) *problem = start.problem;
    return false;
  }
  return ReadStateHeader(start.data.get(), start.length, header, problem);
}
