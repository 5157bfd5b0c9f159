// SPDX-License-Identifier: MIT
// The host display without a window system: the surfaces of the windowed and full-screen
// arrangements at the screen's depths, the layout the renderer is given, the palette, the
// doubled full-screen frame and the failures' messages.
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "frontends/desktop/dialogs/message_boxes.h"
#include "frontends/desktop/display/host_display.h"
#include "resources/string_table.h"
#include "tests/frontends/desktop/scripted_presenter.h"

namespace {

// Records what it is asked to render and fills the frame with a pattern of pixel values.
class PatternDisplay : public VideoDisplay {
 public:
  bool SetColorMapEntry(int8_t, uint8_t) override { return true; }
  bool GetFrameInfo(FrameInfo*) const override { return false; }
  bool Render(void* frame, uint8_t depth, int32_t pitch, const PixelLayout* layout) override {
    depths.push_back(depth);
    if (layout != nullptr) lastLayout = *layout;
    auto* rows = static_cast<uint8_t*>(frame);
    for (uint32_t y = 0; y < kFrameHeight; ++y) {
      for (uint32_t x = 0; x < kFrameWidth; ++x) {
        const uint32_t value = Value(x, y);
        uint8_t* at = rows + y * pitch + x * (depth / 8);
        for (int byte = 0; byte < depth / 8; ++byte) at[byte] = uint8_t(value >> (8 * byte));
      }
    }
    return true;
  }
  // A console colour's host index (10-25) at 8 bits; any value above.
  static uint32_t Value(uint32_t x, uint32_t y) { return 10 + (x / 17 + y / 13) % 16; }

  std::vector<int> depths;
  PixelLayout lastLayout{};
};

class HostDisplayTest : public testing::Test {
 protected:
  ScriptedPresenter presenter;
  MessageBoxes messages{nullptr, nullptr, 512};
  QWidget widget;
  HostDisplay display{messages, &widget};
  PatternDisplay video;
};

struct DepthCase {
  int bitsPerPixel;
  QImage::Format format;
  PixelLayout layout;
};

class WindowedDepth : public HostDisplayTest, public testing::WithParamInterface<DepthCase> {};

// Windowed, the frame surface takes the screen's depth and the renderer its channel layout;
// the frame is what the window shows.
TEST_P(WindowedDepth, FrameSurfaceAndLayoutFollowTheScreen) {
  ASSERT_EQ(display.CreateDisplay(false, GetParam().bitsPerPixel), kDisplayOk);
  ASSERT_TRUE(display.CanPresent());
  EXPECT_FALSE(display.IsFullScreenArrangement());
  const QImage* frame = display.GetFrameSurface();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->size(), QSize(272, 208));
  EXPECT_EQ(frame->format(), GetParam().format);
  display.RenderFrame(video, false, GetParam().bitsPerPixel, false, "");
  EXPECT_EQ(video.depths, std::vector<int>{GetParam().bitsPerPixel});
  const PixelLayout& want = GetParam().layout;
  const PixelLayout& got = video.lastLayout;
  EXPECT_EQ(std::vector<int>({got.redShift, got.greenShift, got.blueShift, got.redLoss,
                              got.greenLoss, got.blueLoss}),
            std::vector<int>({want.redShift, want.greenShift, want.blueShift, want.redLoss,
                              want.greenLoss, want.blueLoss}));
  display.PresentWindowed();
  const QImage* shown = display.GetPrimarySurface();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(*shown, *frame);
  // A frame rendered at another depth than the surface's (a rebuild on its way) is skipped.
  display.RenderFrame(video, false, GetParam().bitsPerPixel == 16 ? 32 : 16, false, "");
  EXPECT_EQ(video.depths.size(), 1u);
  EXPECT_TRUE(presenter.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Depths, WindowedDepth,
    testing::Values(DepthCase{16, QImage::Format_RGB16, {31, 63, 31, 0, 5, 11, 3, 2, 3}},
                    DepthCase{32, QImage::Format_RGB32, {255, 255, 255, 0, 8, 16, 2, 2, 2}}),
    [](const auto& info) { return std::to_string(info.param.bitsPerPixel) + "Bits"; });

// Console colour i at entry 10 + i; the other entries are the system palette's, black on a
// true-colour desktop. A count past the 246 free entries or no output is refused.
TEST_F(HostDisplayTest, PaletteHoldsTheConsoleColoursAtTenToTwentyFive) {
  ASSERT_EQ(display.CreateDisplay(false, 32), kDisplayOk);
  QVector<QRgb> host;
  QVector<QRgb> gdi;
  ASSERT_EQ(display.CreateHostPalette(kPalette.data(), kPaletteCount, &host, &gdi), kDisplayOk);
  ASSERT_EQ(host.size(), 256);
  EXPECT_EQ(gdi, host);
  for (int i = 0; i < 256; ++i) {
    const bool console = i >= 10 && i < 26;
    EXPECT_EQ(host[i], console ? 0xFF000000u | kPalette[i - 10] : qRgb(0, 0, 0)) << i;
  }
  EXPECT_EQ(display.CreateHostPalette(kPalette.data(), 247, &host, nullptr), kDisplayFailed);
  EXPECT_EQ(display.CreateHostPalette(kPalette.data(), kPaletteCount, nullptr, &gdi),
            kDisplayFailed);
}

// Full screen: an 8-bit frame with the palette, doubled to (48, 32)-(592, 448) on the
// 640 x 480 display with pixel value 0 around it; leaving it rebuilds the windowed surfaces.
TEST_F(HostDisplayTest, FullScreenDoublesTheFrameIntoTheMiddleOfTheDisplay) {
  ASSERT_EQ(display.CreateDisplay(false, 32), kDisplayOk);
  QVector<QRgb> host;
  ASSERT_EQ(display.CreateHostPalette(kPalette.data(), kPaletteCount, &host, nullptr), kDisplayOk);
  display.ReleaseSurfaces();
  ASSERT_EQ(display.CreateSurfaces(true, 32), kDisplayOk);
  EXPECT_TRUE(display.IsFullScreenArrangement());
  const QImage* frame = display.GetFrameSurface();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->format(), QImage::Format_Indexed8);
  EXPECT_EQ(frame->colorTable(), host);
  display.RenderFrame(video, true, 32, false, "");
  EXPECT_EQ(video.depths, std::vector<int>{8});
  display.PresentFullScreen();
  const QImage* shown = display.GetPrimarySurface();
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->size(), QSize(640, 480));
  EXPECT_EQ(shown->format(), QImage::Format_Indexed8);
  EXPECT_EQ(shown->colorTable(), host);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool inside = x >= 48 && x < 592 && y >= 32 && y < 448;
      const uint32_t want = inside ? PatternDisplay::Value((x - 48) / 2, (y - 32) / 2) : 0;
      wrong += shown->pixelIndex(x, y) != int(want);
    }
  }
  EXPECT_EQ(wrong, 0);

  display.ReleaseSurfaces();
  EXPECT_FALSE(display.CanPresent());
  ASSERT_EQ(display.CreateSurfaces(false, 16), kDisplayOk);
  EXPECT_FALSE(display.IsFullScreenArrangement());
  EXPECT_EQ(display.GetFrameSurface()->format(), QImage::Format_RGB16);
  EXPECT_TRUE(presenter.shown.empty());
}

// No window to show frames on: kMsgDisplayCreate, and nothing to present; surfaces asked
// for without a display object: kMsgCooperativeLevel.
TEST_F(HostDisplayTest, FailuresShowTheirMessageAndLeaveNothingToPresent) {
  HostDisplay windowless(messages, nullptr);
  EXPECT_EQ(windowless.CreateDisplay(false, 32), kDisplayFailed);
  EXPECT_FALSE(windowless.CanPresent());
  EXPECT_EQ(windowless.CreateSurfaces(false, 32), kDisplayFailed);
  EXPECT_FALSE(windowless.CanPresent());
  windowless.PresentWindowed();
  windowless.PresentFullScreen();
  EXPECT_EQ(windowless.GetPrimarySurface(), nullptr);
  ASSERT_EQ(presenter.shown.size(), 2u);
  EXPECT_EQ(presenter.shown[0].text, StringTable::Get(StringTable::kMsgDisplayCreate));
  EXPECT_EQ(presenter.shown[1].text, StringTable::Get(StringTable::kMsgCooperativeLevel));
  for (const ShownBox& box : presenter.shown) EXPECT_EQ(box.kind, MessageKind::Error);
}

}  // namespace
