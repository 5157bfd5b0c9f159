// SPDX-License-Identifier: MIT
// Input latency of the desktop program at real speed on the offscreen platform, with
// run-ahead off, of one frame and of two: our cartridge that sets the border white in the
// frame it reads controller 1's joystick held (key_border.rom, beside the programs), a key
// event for its Right sent to the window at a random moment, and the pictures presented
// from that event up to and including the first with the white border, averaged over the
// presses. The key goes up, and the border back to black, before the next press.
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "bench/desktop/bench_home.h"
#include "frontends/desktop/application.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"

namespace {

constexpr uint32_t kRightKey = 114;  // xkb code of the cursor key: controller 1's Right
constexpr int kPresses = 40;

void Key(MainWindow& window, bool down) {
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                  kRightKey, 0, 0);
  QApplication::sendEvent(window.GetDisplayWidget(), &event);
}

// The border of the picture shown, read where the worker presents it: under EmulationLock.
bool BorderWhite(MainWindow& window) {
  window.LockEmulation();
  const bool white = qGray(window.Display().GetFrameSurface()->pixel(0, 0)) > 128;
  window.UnlockEmulation();
  return white;
}

bool WaitFor(const std::function<bool()>& done) {
  for (int waited = 0; waited < 2000; ++waited) {
    if (done()) return true;
    QTest::qWait(1);
  }
  return false;
}

// Frames per press, on average; negative when the border never turned.
double MeanLatency(MainWindow& window, std::mt19937& random) {
  std::uniform_int_distribution<int> pause(20, 60);
  uint64_t total = 0;
  for (int press = 0; press < kPresses; ++press) {
    QTest::qWait(pause(random));
    window.LockEmulation();
    Key(window, true);
    const uint64_t from = window.FramesPresented();
    window.UnlockEmulation();
    uint64_t frames = 0;
    const bool turned = WaitFor([&] {
      window.LockEmulation();
      const bool white = qGray(window.Display().GetFrameSurface()->pixel(0, 0)) > 128;
      frames = window.FramesPresented() - from;
      window.UnlockEmulation();
      return white;
    });
    Key(window, false);
    if (!turned || !WaitFor([&] { return !BorderWhite(window); })) return -1;
    total += frames;
  }
  return double(total) / kPresses;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string home = MakeBenchHome();
  if (home.empty()) return 1;

  QApplication app(argc, argv);
  CartridgePath() = ZW_BIN_DIR "/key_border.rom";
  if (!Application::Initialize({})) return 1;
  MainWindow& window = *Application::GetMainWindow();
  window.OnActivateApp(true);
  QTest::qWait(500);
  std::mt19937 random(35);
  double latency[3] = {};
  for (int ahead = 0; ahead <= RunAhead::kMaxFrames; ++ahead) {
    window.OnCommand(Command::kRunAhead + ahead);
    QTest::qWait(100);
    latency[ahead] = MeanLatency(window, random);
  }
  window.close();
  Application::Shutdown();
  std::filesystem::remove_all(home);
  std::printf("input-latency-frames %.2f frames\n", latency[0]);
  std::printf("input-latency-frames-runahead-1 %.2f frames\n", latency[1]);
  std::printf("input-latency-frames-runahead-2 %.2f frames\n", latency[2]);
  return latency[0] < 0 || latency[1] < 0 || latency[2] < 0 ? 1 : 0;
}
