// SPDX-License-Identifier: MIT
// The core's images from the file system: names are paths, read with ReadImageFile.
//
// Threads: any; it holds no state.
#pragma once

#include "core/bus/image_source.h"

class FileImages final : public ImageSource {
 public:
  bool Exists(const std::string& path) override;
  ImageData Read(const std::string& path, uint32_t maxLength) override;
};
