// SPDX-License-Identifier: MIT
// The effect drawn on the GPU (wherever OpenGL runs here, a software renderer taken too):
// the same screen pixels as the CPU's overlay gives, within a step of rounding. Skipped
// where no OpenGL context can be made (the offscreen platform without a display).
#include <QOpenGLWidget>

#include "frontends/desktop/display/crt_overlay.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/display/gl_picture_view.h"
#include "tests/frontends/desktop/shell_test_support.h"

namespace {

class GpuPicture : public ProgramTest {
 protected:
  // Before the first probe, which keeps its answer.
  ScopedEnv anyRenderer{"ZANTORWIN_OPENGL", "1"};
};

TEST_F(GpuPicture, TheShaderGivesTheCpuOverlaysPixels) {
  if (!GpuEffectAvailable()) GTEST_SKIP() << "no OpenGL context can be made here";
  Store([](StoredSettings& s) {
    s.DisplayMode = 2;
    s.CustomSize = {800, 600};
    s.Scaling = 2;
    s.CrtEffect = 2;
  });
  MainWindow& window = Start({std::string(ZW_BIN_DIR) + "/demo.rom"});
  window.OnActivateApp(true);
  ASSERT_TRUE(WaitFor([&] { return window.FramesRun() > 30; }));
  window.OnCommand(Command::kPause);
  QTest::qWait(50);
  DisplayWidget* widget = window.GetDisplayWidget();
  ASSERT_TRUE(widget->DrawsOnGpu());
  auto* view = widget->findChild<QOpenGLWidget*>(QStringLiteral("glPictureView"));
  ASSERT_NE(view, nullptr);
  window.LockEmulation();
  const QImage frame = window.Display().GetPrimarySurface()->convertToFormat(QImage::Format_RGB32);
  const QImage shown = view->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  window.UnlockEmulation();
  ASSERT_TRUE(static_cast<GlPictureView*>(view)->DrewPicture());
  ASSERT_EQ(shown.size(), QSize(800, 600));
  const QRect target = widget->PictureRect();
  ASSERT_EQ(target, QRect(128, 92, 544, 416));
  CrtOverlay overlay;
  const QImage factors = overlay.For(target.size(), 208, CrtEffect::ShadowMask);
  int far = 0;
  for (int y = 0; y < shown.height(); ++y) {
    for (int x = 0; x < shown.width(); ++x) {
      QRgb expected = 0;
      if (target.contains(x, y)) {
        const QRgb c = frame.pixel((x - target.x()) / 2, (y - target.y()) / 2);
        const QRgb f = factors.pixel(x - target.x(), y - target.y());
        expected =
            qRgb(qRed(c) * qRed(f) / 255, qGreen(c) * qGreen(f) / 255, qBlue(c) * qBlue(f) / 255);
      }
      const QRgb got = shown.pixel(x, y);
      if (std::abs(qRed(got) - qRed(expected)) > 2 ||
          std::abs(qGreen(got) - qGreen(expected)) > 2 ||
          std::abs(qBlue(got) - qBlue(expected)) > 2) {
        ++far;
      }
    }
  }
  EXPECT_EQ(far, 0);
}

}  // namespace
