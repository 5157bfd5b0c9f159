// SPDX-License-Identifier: MIT
#include "host/files/file_images.h"

#include <sys/stat.h>

#include "host/files/image_file.h"

// Serves the core's image requests from disk; Exists also accepts a directory, which Read then
// refuses.
bool FileImages::Exists(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

ImageData FileImages::Read(const std::string& path, uint32_t maxLength) {
  return ReadImageFile(path, maxLength);
}
