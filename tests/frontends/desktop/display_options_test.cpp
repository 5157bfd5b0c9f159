// SPDX-License-Identifier: MIT
// The picture in the window (offscreen): the Display page's choices reach the widget and
// are stored; whole multiples in a Custom window leave black around the picture, each
// console pixel a square of screen pixels; the CPU's scanlines and shadow mask dim the
// screen pixels by their factors; the window's sizes keep their meaning.
#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>

#include "frontends/desktop/dialogs/display_page.h"
#include "frontends/desktop/dialogs/properties_sheet.h"
#include "frontends/desktop/display/display_widget.h"
#include "tests/frontends/desktop/dialog_test_support.h"

namespace {

class DisplayOptions : public DialogTest {
 protected:
  // The demo paused in a Custom window of 800 x 600 with `change` stored.
  MainWindow& StartPaused(const std::function<void(StoredSettings&)>& change) {
    Store([&](StoredSettings& s) {
      s.DisplayMode = 2;
      s.CustomSize = {800, 600};
      change(s);
    });
    MainWindow& window = Start({std::string(ZW_BIN_DIR) + "/demo.rom"});
    window.OnActivateApp(true);
    EXPECT_TRUE(WaitFor([&] { return window.FramesRun() > 30; }));
    window.OnCommand(Command::kPause);
    QTest::qWait(50);
    return window;
  }
  // What the widget paints, and the frame it paints, taken together.
  static std::pair<QImage, QImage> Painted(MainWindow& window) {
    window.LockEmulation();
    const QImage frame =
        window.Display().GetPrimarySurface()->convertToFormat(QImage::Format_RGB32);
    const QImage shown =
        window.GetDisplayWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    window.UnlockEmulation();
    return {shown, frame};
  }
  // Screen pixels inside `target` that are not frame pixel (x, y) / 2 times `factor`.
  static int Differing(const QImage& shown, const QImage& frame, QRect target,
                       const std::function<QRgb(int x, int y, QRgb)>& factor) {
    int differing = 0;
    for (int y = 0; y < target.height(); ++y) {
      for (int x = 0; x < target.width(); ++x) {
        const QRgb expected = factor(x, y, frame.pixel(x / 2, y / 2));
        if ((shown.pixel(target.x() + x, target.y() + y) & 0xFFFFFF) != (expected & 0xFFFFFF))
          ++differing;
      }
    }
    return differing;
  }
  static bool BlackOutside(const QImage& shown, QRect target) {
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); ++x) {
        if (!target.contains(x, y) && (shown.pixel(x, y) & 0xFFFFFF) != 0) return false;
      }
    }
    return true;
  }
};

TEST_F(DisplayOptions, WholeMultiplesInACustomWindowWithBlackAround) {
  MainWindow& window = StartPaused([](StoredSettings& s) { s.Scaling = 2; });
  ASSERT_EQ(window.ClientSize(), QSize(800, 600)) << "the Custom size stays the client area";
  const QRect target = window.GetDisplayWidget()->PictureRect();
  EXPECT_EQ(target, QRect(128, 92, 544, 416));
  const auto [shown, frame] = Painted(window);
  SaveScreenshot(window.GetDisplayWidget(), "whole_multiples.png");
  EXPECT_EQ(Differing(shown, frame, target, [](int, int, QRgb c) { return c; }), 0);
  EXPECT_TRUE(BlackOutside(shown, target));
}

TEST_F(DisplayOptions, ScanlinesAndTheShadowMaskDimByTheirFactors) {
  MainWindow& window = StartPaused([](StoredSettings& s) {
    s.Scaling = 2;
    s.CrtEffect = 2;
  });
  const QRect target = window.GetDisplayWidget()->PictureRect();
  const auto [shown, frame] = Painted(window);
  SaveScreenshot(window.GetDisplayWidget(), "crt_shadow_mask.png");
  // Twice the lines: every second row a gap; the columns red, green, blue in turn.
  const auto factor = [](int x, int y, QRgb c) {
    const int line = y % 2 == 1 ? kScanlineLevel : 255;
    const auto scale = [line](int channel, bool favoured) {
      return channel * (favoured ? 255 : kMaskLevel) / 255 * line / 255;
    };
    return qRgb(scale(qRed(c), x % 3 == 0), scale(qGreen(c), x % 3 == 1),
                scale(qBlue(c), x % 3 == 2));
  };
  // The multiply rounds its own way: within one step of the factors.
  int far = 0;
  for (int y = 0; y < target.height(); ++y) {
    for (int x = 0; x < target.width(); ++x) {
      const QRgb expected = factor(x, y, frame.pixel(x / 2, y / 2));
      const QRgb got = shown.pixel(target.x() + x, target.y() + y);
      if (std::abs(qRed(got) - qRed(expected)) > 1 ||
          std::abs(qGreen(got) - qGreen(expected)) > 1 ||
          std::abs(qBlue(got) - qBlue(expected)) > 1) {
        ++far;
      }
    }
  }
  EXPECT_EQ(far, 0);
  EXPECT_TRUE(BlackOutside(shown, target));
}

TEST_F(DisplayOptions, TheDisplayPageAppliesAndStoresItsChoices) {
  MainWindow& window = StartPaused([](StoredSettings&) {});
  EXPECT_EQ(window.GetDisplayWidget()->PictureRect(), QRect(0, 0, 800, 600)) << "stretched";
  const size_t handled =
      RunCommand(window, Command::kDisplayProperties, {[&](QWidget* modal) {
                   auto* sheet = qobject_cast<PropertiesSheet*>(modal);
                   ASSERT_NE(sheet, nullptr);
                   DisplayPage* page = sheet->GetDisplayPage();
                   ASSERT_EQ(sheet->Tabs()->currentWidget(), page);
                   SaveScreenshot(sheet, "sheet_display.png");
                   EXPECT_TRUE(page->findChild<QRadioButton*>("scalingStretch")->isChecked());
                   EXPECT_TRUE(page->findChild<QRadioButton*>("effectNone")->isChecked());
                   EXPECT_TRUE(page->findChild<QCheckBox*>("screenshotBorder")->isChecked());
                   Click(page->findChild<QRadioButton*>("scalingFit"));
                   Click(page->findChild<QCheckBox*>("pixelAspect"));
                   Click(page->findChild<QCheckBox*>("smoothScaling"));
                   Click(page->findChild<QRadioButton*>("effectScanlines"));
                   Click(page->findChild<QCheckBox*>("screenshotBorder"));
                   EXPECT_TRUE(sheet->ApplyButton()->isEnabled());
                   Click(sheet->OkButton());
                 }});
  EXPECT_EQ(handled, 1u);
  const PictureOptions expected{ScalingMode::Fit, true, true, CrtEffect::Scanlines};
  EXPECT_EQ(window.GetDisplayWidget()->GetPictureOptions(), expected);
  // 8:7 pixels in 800 x 600: as high as the window, 897 wide is too wide.
  EXPECT_EQ(window.GetDisplayWidget()->PictureRect(), QRect(0, 32, 800, 535));
  window.close();
  Application::Shutdown();
  const StoredSettings stored = Stored();
  EXPECT_EQ(stored.Scaling, 1u);
  EXPECT_EQ(stored.PixelAspect, 1u);
  EXPECT_EQ(stored.SmoothScaling, 1u);
  EXPECT_EQ(stored.CrtEffect, 1u);
  EXPECT_EQ(stored.ScreenshotBorder, 0u);
}

}  // namespace
