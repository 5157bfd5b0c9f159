// SPDX-License-Identifier: MIT
// GoogleTest main for the desktop-program tests: one QApplication on the offscreen
// platform, whatever display the caller has (a desktop's QT_QPA_PLATFORM included), audio
// through SDL's dummy driver.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
