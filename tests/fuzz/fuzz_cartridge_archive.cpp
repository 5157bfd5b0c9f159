// SPDX-License-Identifier: MIT
// libFuzzer entry: a zip archive as the desktop program and the runner open it: its images
// listed, then each one read under the cartridge's limit. The bytes go through a file, as the
// reader takes a path; every answer is an image or a reason, never both, never neither.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/machine/console_machine.h"
#include "host/files/cartridge_archive.h"

namespace {

const std::string& ArchivePath() {
  static const std::string path = [] {
    char name[] = "/tmp/zw-fuzz-archive-XXXXXX.zip";
    const int fd = mkstemps(name, 4);
    if (fd < 0) std::abort();
    close(fd);
    return std::string(name);
  }();
  return path;
}

void Check(const ImageData& image) {
  if (image.data ? !image.problem.empty() || image.length == 0 : image.problem.empty()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxArchiveBytes) return -1;
  std::FILE* file = std::fopen(ArchivePath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
  const ArchiveImages listing = ListArchiveImages(ArchivePath());
  if (!listing.problem.empty() && !listing.names.empty()) std::abort();
  Check(ReadCartridgeImage(ArchivePath(), "", ConsoleMachine::kMaxCartridgeLength));
  for (const std::string& name : listing.names) {
    Check(ReadArchiveImage(ArchivePath(), name, ConsoleMachine::kMaxCartridgeLength));
  }
  return 0;
}
