// SPDX-License-Identifier: MIT
// GoogleTest main for the GPU picture test: a QApplication on the X server the caller has
// (Xvfb in the sanitizer pass, where Mesa's software renderer runs the shader), else on the
// offscreen platform, where the test is skipped; audio through SDL's dummy driver.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  setenv("QT_QPA_PLATFORM", display != nullptr && *display != '\0' ? "xcb" : "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
