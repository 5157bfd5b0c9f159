// SPDX-License-Identifier: MIT
// Where the core gets the images it is told to load by name (a boot ROM, a cartridge): the
// host reads them, as it alone knows what a name means and how to read one safely. Tests
// hand in a fake.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/image_data.h"

class ImageSource {
 public:
  virtual ~ImageSource() = default;

  // Whether something is there under that name, whatever it is (a directory, a file that
  // cannot be read): a boot ROM search stops at the first name that exists, so that a
  // user's broken file is reported rather than passed over.
  virtual bool Exists(const std::string& name) = 0;
  // The whole image of 1 to `maxLength` bytes, or why there is none.
  virtual ImageData Read(const std::string& name, uint32_t maxLength) = 0;
};
