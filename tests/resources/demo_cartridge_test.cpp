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
  ControllerDevice& Pads() { return machine.GetControllers(); }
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

struct Move {
  const char* name;
  int direction;
  int dx, dy;
};

class DemoJoystick : public Demo, public testing::WithParamInterface<Move> {};

TEST_P(DemoJoystick, MovesTheBallOnePixelPerFrame) {
  Pads().SetDirection(0, GetParam().direction);
  RunFrames(1);  // the first frame with the direction held
  const int x = BallX(), y = BallY();
  RunFrames(20);
  EXPECT_EQ(BallX(), x + 20 * GetParam().dx);
  EXPECT_EQ(BallY(), y + 20 * GetParam().dy);
  Pads().SetDirection(0, ControllerDevice::kCentred);
  RunFrames(1);
  const int stoppedX = BallX(), stoppedY = BallY();
  RunFrames(5);
  EXPECT_EQ(BallX(), stoppedX);
  EXPECT_EQ(BallY(), stoppedY);
}

INSTANTIATE_TEST_SUITE_P(DemoCartridge, DemoJoystick,
                         testing::Values(Move{"Up", ControllerDevice::kUp, 0, -1},
                                         Move{"Down", ControllerDevice::kDown, 0, 1},
                                         Move{"Left", ControllerDevice::kLeft, -1, 0},
                                         Move{"Right", ControllerDevice::kRight, 1, 0},
                                         Move{"UpLeft", ControllerDevice::kUpLeft, -1, -1},
                                         Move{"DownRight", ControllerDevice::kDownRight, 1, 1}),
                         [](const testing::TestParamInfo<Move>& info) { return info.param.name; });

TEST_F(Demo, BallStopsAtTheScreenEdges) {
  Pads().SetDirection(0, ControllerDevice::kUpLeft);
  RunFrames(120);
  EXPECT_EQ(BallX(), 0);
  EXPECT_EQ(BallY(), 0);
  Pads().SetDirection(0, ControllerDevice::kDownRight);
  RunFrames(260);
  EXPECT_EQ(BallX(), 248);  // 8 pixels wide: the last column is 255
  EXPECT_EQ(BallY(), 183);  // drawn from line 184 to the last line, 191
}

TEST_F(Demo, ShowsTheLastKeypadKey) {
  struct Key {
    int button;
    char shown;
  };
  const Key keys[] = {{1, '0'},
                      {2, '1'},
                      {3, '2'},
                      {4, '3'},
                      {5, '4'},
                      {6, '5'},
                      {7, '6'},
                      {8, '7'},
                      {9, '8'},
                      {10, '9'},
                      {ControllerDevice::kStarButton, '*'},
                      {ControllerDevice::kHashButton, '#'}};
  EXPECT_EQ(Vram(kKeyCell), '-');
  for (const Key& key : keys) {
    Pads().SetButton(0, key.button);
    RunFrames(2);
    EXPECT_EQ(Vram(kKeyCell), key.shown) << "button " << key.button;
    Pads().SetButton(0, ControllerDevice::kNoButton);
    RunFrames(2);
    EXPECT_EQ(Vram(kKeyCell), key.shown) << "kept after release, button " << key.button;
  }
  // Controller 2 is not read.
  Pads().SetButton(1, 1);
  RunFrames(2);
  EXPECT_EQ(Vram(kKeyCell), '#');
}

TEST_F(Demo, LeftFirePlaysA440HzToneAndRightFireNoise) {
  EXPECT_EQ(SoundDuring(5), std::vector<uint8_t>{});
  // The left button is the one read in joystick mode.
  Pads().SetButton(0, ControllerDevice::kJoystickFire);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0x8E, 0x0F, 0x90}));  // period 254, loud
  Pads().SetButton(0, ControllerDevice::kNoButton);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0x9F}));
  Pads().SetButton(0, ControllerDevice::kKeypadFire);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0xE4, 0xF0}));
  Pads().SetButton(0, ControllerDevice::kNoButton);
  EXPECT_EQ(SoundDuring(5), (std::vector<uint8_t>{0xFF}));
}

TEST_F(Demo, ShowsTheCollisionWhileTheBallTouchesTheBlock) {
  // The ball's widest rows reach its column 7: it first touches the block at X 121.
  Pads().SetDirection(0, ControllerDevice::kRight);
  for (int i = 0; i < 200 && BallX() < kBlockX - 8; ++i) RunFrames(1);
  Pads().SetDirection(0, ControllerDevice::kCentred);
  RunFrames(3);
  ASSERT_EQ(BallX(), kBlockX - 8);
  EXPECT_EQ(VramText(kCollisionCell, 9), "         ");
  Pads().SetDirection(0, ControllerDevice::kRight);
  RunFrames(1);
  Pads().SetDirection(0, ControllerDevice::kCentred);
  RunFrames(3);
  ASSERT_EQ(BallX(), kBlockX - 7);
  EXPECT_EQ(VramText(kCollisionCell, 9), "COLLISION");
  Pads().SetDirection(0, ControllerDevice::kUp);
  RunFrames(12);
  EXPECT_EQ(VramText(kCollisionCell, 9), "         ");
}

}  // namespace
