// SPDX-License-Identifier: MIT
// Whole screens compared with golden PNGs in tests/resources/golden, each checked by eye
// once. To write them anew after a deliberate change, run the test binary with
// ZW_REBASELINE=1 in the environment, then look at every PNG that changed before
// committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/video/video_display.h"
#include "frontends/headless/frame_capture.h"
#include "frontends/headless/media_files.h"

inline bool Rebaselining() {
  const char* flag = std::getenv("ZW_REBASELINE");
  return flag != nullptr && std::string(flag) == "1";
}

// The picture `display` shows now against golden/`name`.png, pixel for pixel.
inline void ExpectGoldenScreen(VideoDisplay& display, const std::string& name) {
  const RgbFrame shot = CaptureFrame(display, 32);
  ASSERT_GT(shot.width, 0);
  const std::string path = std::string(ZW_GOLDEN_DIR) + "/" + name + ".png";
  if (Rebaselining()) {
    ASSERT_TRUE(WritePngRgb(path, shot.width, shot.height, shot.rgb)) << path;
    return;
  }
  RgbFrame expected;
  std::string why;
  ASSERT_TRUE(ReadPngRgb(path, expected.width, expected.height, expected.rgb, why))
      << path << ": " << why << "; rebaseline with ZW_REBASELINE=1";
  ASSERT_EQ(expected.width, shot.width);
  ASSERT_EQ(expected.height, shot.height);
  size_t differing = 0;
  for (size_t i = 0; i < shot.rgb.size(); i += 3) {
    if (shot.rgb[i] != expected.rgb[i] || shot.rgb[i + 1] != expected.rgb[i + 1] ||
        shot.rgb[i + 2] != expected.rgb[i + 2]) {
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0u) << "pixels differ from " << path;
}
