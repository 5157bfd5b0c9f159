// SPDX-License-Identifier: MIT
#include "host/files/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <new>

// Reads regular files into memory; the three public readers differ only in the Part they hand to
// ReadRegularFile. Kind and size are checked with fstat on the open descriptor, so they describe
// the very file that is read, even if the path changes meanwhile. The outcome is either data with
// its length or a clause in problem. ErrnoClause has to run while errno is still the failed
// call's.
std::string ErrnoClause(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

namespace {

// WholeOrEmpty lifts the refusal of empty files, Start the refusal of long ones.
enum class Part : uint8_t { Whole, WholeOrEmpty, Start };

// The whole file, or its first bytes up to `maxLength`.
ImageData ReadRegularFile(const char* path, uint32_t maxLength, Part part) {
  ImageData result;
  if (path == nullptr || *path == '\0') {
    result.problem = "no file was named";
    return result;
  }
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    result.problem = (errno == ENOENT || errno == ENOTDIR)
                         ? std::string("the file does not exist")
                         : ErrnoClause("the file cannot be opened");
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    result.problem = ErrnoClause("the file cannot be examined");
  } else if (S_ISDIR(info.st_mode)) {
    result.problem = "it is a directory, not a regular file";
  } else if (!S_ISREG(info.st_mode)) {
    result.problem = "it is not a regular file";
  } else if (info.st_size == 0 && part != Part::WholeOrEmpty) {
    result.problem = "the file is empty";
  } else if (part != Part::Start && static_cast<uint64_t>(info.st_size) > maxLength) {
    result.problem = TooLongClause(static_cast<uint64_t>(info.st_size), maxLength);
  }
  if (!result.problem.empty()) {
    ::close(fd);
    return result;
  }
  // The limit cuts only for Start: asked for 4 bytes of a 32,768-byte file, it reads 4.
  const auto size =
      static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(info.st_size), maxLength));
  // One byte at least, so that an empty file's data is not null.
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[std::max<size_t>(size, 1)]);
  if (!buffer) {
    ::close(fd);
    result.problem = "there is not enough memory to read it";
    return result;
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer.get() + done, size - done);
    // A signal came before any data; the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.problem = ErrnoClause("the file cannot be read");
      break;
    }
    // Without this stop a file cut short meanwhile would loop forever. One that grew is read only
    // up to the size first seen.
    if (got == 0) {
      result.problem = "the file became shorter while it was read";
      break;
    }
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  if (!result.problem.empty()) return result;
  result.data = std::move(buffer);
  result.length = static_cast<uint32_t>(size);
  return result;
}

}  // namespace

ImageData ReadImageFile(const char* path, uint32_t maxLength) {
  return ReadRegularFile(path, maxLength, Part::Whole);
}

ImageData ReadTextFile(const char* path, uint32_t maxLength) {
  return ReadRegularFile(path, maxLength, Part::WholeOrEmpty);
}

ImageData ReadImageFileStart(const char* path, uint32_t count) {
  return ReadRegularFile(path, count, Part::Start);
}

std::string ProblemSentence(std::string clause) {
  // An empty clause has no first character to change and becomes just ".".
  if (!clause.empty()) clause[0] = static_cast<char>(std::toupper(clause[0]));
  return clause + ".";
}
