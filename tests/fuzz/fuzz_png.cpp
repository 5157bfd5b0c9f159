// SPDX-License-Identifier: MIT
// libFuzzer entry: a PNG as the runner reads a golden picture: its header's size decides
// first (only a picture of at most the frame's pixels is decoded), then libpng decodes it
// to 8-bit RGB. A decoded picture has exactly its size's bytes; a refusal says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/video/video_display.h"
#include "frontends/headless/media_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t kLimit = uint64_t{kFrameWidth} * kFrameHeight;
  PngPicture picture;
  std::string error;
  if (!DecodePngRgb(data, size, kLimit, picture, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const uint64_t pixels = uint64_t(picture.width) * uint64_t(picture.height);
  if (picture.rgb.empty() ? pixels <= kLimit : picture.rgb.size() != 3 * pixels) std::abort();
  return 0;
}
