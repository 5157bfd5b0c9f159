// SPDX-License-Identifier: MIT
// The demo cartridge on the open boot ROM: its screen, the ball on the joystick, the
// keypad key, the two fire sounds and the collision text. Addresses are the ones its
// source documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/resources/boot_machine.h"

namespace {

constexpr uint16_t kNameTable = 0x1800;
constexpr uint16_t kSpriteAttr = 0x1B00;
constexpr uint16_t kKeyCell = 0x1A8C;
constexpr uint16_t kCollisionCell = 0x1AC2;
constexpr int kBallX0 = 48;
constexpr int kBallY0 = 100;
constexpr int kBlockX = 128;

class Demo : public BootMachine {
 protected:
  void SetUp() override {
    BootMachine::SetUp();
    if (HasFatalFailure()) return;
    InsertFile(kDemoPath);
    RunFrames(20);
  }
  int BallY() { return Vram(kSpriteAttr); }
  int BallX() { return Vram(kSpriteAttr + 1); }
  // Controller 1 with `pressed` held (ControllerInput bits) and nothing else.
  void Hold(uint32_t pressed, int port = 0) { machine.GetControllers().SetInput(port, {pressed}); }
  // Sound writes made by the next `frames` frames.
  std::vector<uint8_t> SoundDuring(uint32_t frames) {
    sound.writes.clear();
    RunFrames(frames);
    return sound.writes;
  }
};

TEST_F(Demo, ShowsItsTitleAndLayoutAfterStartUp) {
  EXPECT_EQ(Video().GetScreenMode(), ScreenMode::Graphics1);
  EXPECT_TRUE(Video().IsDisplayEnabled());
  EXPECT_TRUE(Video().IsNmiEnabled());
  EXPECT_EQ(Video().GetNameTable(), kNameTable);
  EXPECT_EQ(Video().GetSpriteAttrTable(), kSpriteAttr);
  EXPECT_EQ(VramText(kNameTable + 32 + 5, 21), "ZANTOR DEMO CARTRIDGE");
  EXPECT_EQ(VramText(kKeyCell - 10, 11), "LAST KEY: -");
  EXPECT_EQ(VramText(kCollisionCell, 9), "         ");
  const std::vector<uint8_t> sprites = {kBallY0, kBallX0, 0, 11, kBallY0, kBlockX, 1, 8, 0xD0};
  for (size_t i = 0; i < sprites.size(); ++i) EXPECT_EQ(Vram(kSpriteAttr + i), sprites[i]) << i;
  // The title's letters use the boot ROM's font.
  const std::vector<uint8_t> rom = ReadFileBytes(kBiosPath);
  const uint16_t fontZero = rom[0x6C] | rom[0x6D] << 8;
  for (uint32_t row = 0; row < 8; ++row) {
    EXPECT_EQ(Vram(Video().GetPatternTable() + 'Z' * 8 + row),
              rom[fontZero + ('Z' - '0') * 8 + row]);
  }
}

using In = ControllerInput;

struct Move {
  const char* name;
  uint32_t direction;
  int dx, dy;
};

class DemoJoystick : public Demo, public testing::WithParamInterface<Move> {};

TEST_P(DemoJoystick, MovesTheBallOnePixelPerFrame) {
  Hold(GetParam().direction);
  RunFrames(1);  // the first frame with the direction held
  const int x = BallX(), y = BallY();
  RunFrames(20);
  EXPECT_EQ(BallX(), x + 20 * GetParam().dx);
  EXPECT_EQ(BallY(), y + 20 * GetParam().dy);
  Hold(0);
  RunFrames(1);
  const int stoppedX = BallX(), stoppedY = BallY();
  RunFrames(5);
  EXPECT_EQ(BallX(), stoppedX);
  EXPECT_EQ(BallY(), stoppedY);
}

INSTANTIATE_TEST_SUITE_P(DemoCartridge, DemoJoystick,
                         testing::Values(Move{"Up", In::kUp, 0, -1}, Move{"Down", In::kDown, 0, 1},
                                         Move{"Left", In::kLeft, -1, 0},
                                         Move{"Right", In::kRight, 1, 0},
                                         Move{"UpLeft", In::kUp | In::kLeft, -1, -1},
                                         Move{"DownRight", In::kDown | In::kRight, 1, 1}),
                         [](const testing::TestParamInfo<Move>& info) { return info.param.name; });

TEST_F(Demo, BallStopsAtTheScreenEdges) {
  Hold(In::kUp | In::kLeft);
  RunFrames(120);
  EXPECT_EQ(BallX(), 0);
  EXPECT_EQ(BallY(), 0);
  Hold(In::kDown | In::kRight);
  RunFrames(260);
  EXPECT_EQ(BallX(), 248);  // 8 pixels wide: the last column is 255
  EXPECT_EQ(BallY(), 183);  // drawn from line 184 to the last line, 191
}

TEST_F(Demo, ShowsTheLastKeypadKey) {
  struct Key {
    uint32_t key;
    char shown;
  };
  std::vector<Key> keys;
  for (int digit = 0; digit <= 9; ++digit) keys.push_back({In::Keypad(digit), char('0' + digit)});
  keys.push_back({In::kStar, '*'});
  keys.push_back({In::kHash, '#'});
  EXPECT_EQ(Vram(kKeyCell), '-');
  for (const Key& key : keys) {
    Hold(key.key);
    RunFrames(2);
    EXPECT_EQ(Vram(kKeyCell), key.shown) << "key " << key.shown;
    Hold(0);
    RunFrames(2);
    EXPECT_EQ(Vram(kKeyCell), key.shown) << "kept after release, key " << key.shown;
  }
  // Controller 2 is not read.
  Hold(In::Keypad(0), 1);
  RunFrames(2);
  EXPECT_EQ(Vram(kKeyCell), '#');
}

TEST_F(Demo, LeftFirePlaysA440HzToneAndRightFireNoise) {
  EXPECT_EQ(SoundDuring(5), std::vector<uint8_t>{});
  // The left button is the one read in joystick mode.
  Hold(In::kFireLeft);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0x8E, 0x0F, 0x90}));  // period 254, loud
  Hold(0);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0x9F}));
  Hold(In::kFireRight);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0xE4, 0xF0}));
  Hold(0);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0xFF}));
}

TEST_F(Demo, ShowsTheCollisionWhileTheBallTouchesTheBlock) {
  // The ball's widest rows reach its column 7: it first touches the block at X 121.
  Hold(In::kRight);
  for (int i = 0; i < 200 && BallX() < kBlockX - 8; ++i) RunFrames(1);
  Hold(0);
  RunFrames(3);
  ASSERT_EQ(BallX(), kBlockX - 8);
  EXPECT_EQ(VramText(kCollisionCell, 9), "         ");
  Hold(In::kRight);
  RunFrames(1);
  Hold(0);
  RunFrames(3);
  ASSERT_EQ(BallX(), kBlockX - 7);
  EXPECT_EQ(VramText(kCollisionCell, 9), "COLLISION");
  Hold(In::kUp);
  RunFrames(12);
  EXPECT_EQ(VramText(kCollisionCell, 9), "         ");
}

}  // namespace
