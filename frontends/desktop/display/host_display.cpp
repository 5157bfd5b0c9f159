// SPDX-License-Identifier: MIT
#include "frontends/desktop/display/host_display.h"

#include <QFont>
#include <QPainter>
#include <QWidget>
#include <cstring>

#include "frontends/desktop/dialogs/message_boxes.h"
#include "resources/string_table.h"

namespace {

QImage::Format FormatForDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 8: return QImage::Format_Indexed8;
    case 16: return QImage::Format_RGB16;
    default: return QImage::Format_RGB32;
  }
}

}  // namespace

int32_t HostDisplay::CreateDisplay(bool fullScreen, int bitsPerPixel) {
  if (!displayObject) {
    // The "driver" is the window the frames go to; without one there is nothing to drive.
    if (window == nullptr) {
      messages.ShowErrorId(StringTable::kMsgDisplayCreate);
      return kDisplayFailed;
    }
    displayObject = std::make_unique<DisplayObject>();
    displayObject->window = window;
  }
  const int32_t result = CreateSurfaces(fullScreen, bitsPerPixel);
  if (result != kDisplayOk) {
    displayObject.reset();
    return result;
  }
  return kDisplayOk;
}

int32_t HostDisplay::CreateSurfaces(bool fullScreen, int bitsPerPixel) {
  if (!displayObject || displayObject->window == nullptr) {
    messages.ShowErrorId(StringTable::kMsgCooperativeLevel);
    return kDisplayFailed;
  }
  displayObject->exclusive = fullScreen;
  if (!primarySurface) {
    const int depth = fullScreen ? 8 : bitsPerPixel;
    primarySurface =
        fullScreen
            ? std::make_unique<QImage>(kFullScreenWidth, kFullScreenHeight, QImage::Format_Indexed8)
            : std::make_unique<QImage>(int(kFrameWidth), int(kFrameHeight), FormatForDepth(depth));
    if (primarySurface->isNull()) {
      primarySurface.reset();
      messages.ShowErrorId(StringTable::kMsgPrimarySurface);
      return kDisplayFailed;
    }
    std::unique_ptr<QImage> frame = CreateFrameSurface(depth, kFrameWidth, kFrameHeight);
    if (!frame) {
      messages.ShowErrorId(StringTable::kMsgFrameSurface);
      return kDisplayFailed;
    }
    frameSurface = std::move(frame);
    ReadPixelLayout(frameSurface.get(), &surfaceLayout);
    ClearSurface(frameSurface.get());
    if (fullScreen) {
      backBuffer =
          std::make_shared<QImage>(kFullScreenWidth, kFullScreenHeight, QImage::Format_Indexed8);
      if (backBuffer->isNull()) {
        backBuffer.reset();
        messages.ShowErrorId(StringTable::kMsgBackBuffer);
        return kDisplayFailed;
      }
      ClearSurface(backBuffer.get());
    } else {
      backBuffer = frameSurface;
      if (window == nullptr) {
        messages.ShowErrorId(StringTable::kMsgClipperCreate);
        return kDisplayFailed;
      }
      clipper = std::make_unique<Clipper>();
      clipper->window = window;
    }
    if (!hostPalette.isEmpty()) AttachPalette();
  }
  if (fullScreen) ClearSurface(primarySurface.get());
  return kDisplayOk;
}

void HostDisplay::ReleaseSurfaces() {
  clipper.reset();
  if (frameSurface != backBuffer) frameSurface.reset();
  if (backBuffer) {
    backBuffer.reset();
    frameSurface.reset();
  }
  primarySurface.reset();
  if (displayObject) displayObject->exclusive = false;
}

int32_t HostDisplay::DestroyDisplay() {
  ReleaseSurfaces();
  displayObject.reset();
  return kDisplayOk;
}

int32_t HostDisplay::ClearSurface(QImage* surface) {
  if (surface == nullptr || surface->isNull()) return kDisplayFailed;
  std::memset(surface->bits(), 0, static_cast<size_t>(surface->sizeInBytes()));
  return kDisplayOk;
}

int HostDisplay::ReadPixelLayout(const QImage* surface, PixelLayout* layout) {
  if (surface == nullptr || surface->isNull() || layout == nullptr) return 1;
  *layout = PixelLayout{};
  switch (surface->format()) {
    case QImage::Format_RGB16: *layout = MakePixelLayout(16, 0xF800, 0x07E0, 0x001F); return 1;
    case QImage::Format_RGB32:
      *layout = MakePixelLayout(32, 0xFF0000, 0x00FF00, 0x0000FF);
      return 1;
    default: return 0;
  }
}

std::unique_ptr<QImage> HostDisplay::CreateFrameSurface(int bitsPerPixel, int width, int height) {
  auto surface = std::make_unique<QImage>(width, height, FormatForDepth(bitsPerPixel));
  if (surface->isNull()) return nullptr;
  return surface;
}

// Nothing to flush: no other program shares a palette with the window here.
int32_t HostDisplay::ResetSystemPalette() {
  return kDisplayOk;
}

int32_t HostDisplay::CreateHostPalette(const uint32_t* colors, uint32_t count, QVector<QRgb>* host,
                                       QVector<QRgb>* gdi) {
  if (!displayObject || host == nullptr || colors == nullptr || count > 246) {
    return kDisplayFailed;
  }
  // The system palette of a true-colour desktop: every entry black.
  QVector<QRgb> entries(256, qRgb(0, 0, 0));
  for (uint32_t i = 0; i < count; ++i) entries[kPaletteBase + i] = 0xFF000000u | colors[i];
  if (gdi != nullptr) *gdi = entries;
  *host = entries;
  hostPalette = entries;
  AttachPalette();
  return kDisplayOk;
}

void HostDisplay::AttachPalette() {
  for (QImage* surface : {primarySurface.get(), backBuffer.get(), frameSurface.get()}) {
    if (surface != nullptr && surface->format() == QImage::Format_Indexed8) {
      surface->setColorTable(hostPalette);
    }
  }
}

void HostDisplay::RenderFrame(VideoDisplay& video, bool fullScreen, int bitsPerPixel, bool caption,
                              const std::string& pausedText) {
  if (!frameSurface) return;
  const uint8_t depth = static_cast<uint8_t>(fullScreen ? 8 : bitsPerPixel);
  if (depth != frameSurface->depth()) return;  // a rebuild is on its way
  video.Render(frameSurface->bits(), depth, static_cast<int32_t>(frameSurface->bytesPerLine()),
               &surfaceLayout);
  if (caption) DrawCaption(pausedText);
}

// Pure green on an opaque black box, one line centred in the frame, in the default font
// without antialiasing, so that the text stays the one colour.
void HostDisplay::DrawCaption(const std::string& text) {
  if (text.empty()) return;
  const QString line = QString::fromStdString(text);
  const auto draw = [&line](QImage& target) {
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    QPainter painter(&target);
    painter.setFont(font);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::black);
    painter.setPen(QColor(0, 255, 0));
    painter.drawText(target.rect(), Qt::AlignCenter | Qt::TextSingleLine, line);
  };
  if (frameSurface->format() != QImage::Format_Indexed8) {
    draw(*frameSurface);
    return;
  }
  // 8 bits: draw into a mask, then use the palette entries nearest to green and black.
  QImage mask(frameSurface->size(), QImage::Format_ARGB32);
  mask.fill(Qt::transparent);
  draw(mask);
  const QVector<QRgb> table = frameSurface->colorTable();
  const auto nearest = [&table](int r, int g, int b) {
    int best = 0;
    int bestDistance = 1 << 30;
    for (int i = 0; i < table.size(); ++i) {
      const int dr = qRed(table[i]) - r, dg = qGreen(table[i]) - g, db = qBlue(table[i]) - b;
      const int distance = dr * dr + dg * dg + db * db;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = i;
      }
    }
    return static_cast<uint8_t>(best);
  };
  const uint8_t green = nearest(0, 255, 0);
  const uint8_t black = nearest(0, 0, 0);
  for (int y = 0; y < mask.height(); ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
    uint8_t* out = frameSurface->scanLine(y);
    for (int x = 0; x < mask.width(); ++x) {
      if (qAlpha(in[x]) == 0) continue;
      out[x] = qGreen(in[x]) > 127 ? green : black;
    }
  }
}

void HostDisplay::PresentWindowed() {
  if (!primarySurface || !frameSurface) return;
  if (primarySurface->format() != frameSurface->format() ||
      primarySurface->size() != frameSurface->size()) {
    return;
  }
  if (frameSurface->format() != QImage::Format_RGB32) {
    std::memcpy(primarySurface->bits(), frameSurface->constBits(),
                static_cast<size_t>(frameSurface->sizeInBytes()));
    return;
  }
  // The renderer leaves the top byte 0, which Qt's RGB32 holds as 0xFF: the widget's
  // compositions (the CRT effect's multiply) read it as the picture's opacity.
  for (int y = 0; y < frameSurface->height(); ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(frameSurface->constScanLine(y));
    auto* out = reinterpret_cast<uint32_t*>(primarySurface->scanLine(y));
    for (int x = 0; x < frameSurface->width(); ++x) out[x] = in[x] | 0xFF000000u;
  }
}

void HostDisplay::PresentFullScreen() {
  if (!primarySurface || !backBuffer || !frameSurface) return;
  if (frameSurface->format() != QImage::Format_Indexed8) return;
  if (ClearSurface(backBuffer.get()) != kDisplayOk) return;
  for (int y = 0; y < int(kFrameHeight); ++y) {
    const uint8_t* in = frameSurface->constScanLine(y);
    uint8_t* top = backBuffer->scanLine(kFullScreenTop + 2 * y) + kFullScreenLeft;
    uint8_t* bottom = backBuffer->scanLine(kFullScreenTop + 2 * y + 1) + kFullScreenLeft;
    for (int x = 0; x < int(kFrameWidth); ++x) {
      top[2 * x] = top[2 * x + 1] = in[x];
    }
    std::memcpy(bottom, top, 2 * kFrameWidth);
  }
  // The flip: the back buffer becomes visible, the old front is drawn into next time.
  std::swap(*primarySurface, *backBuffer);
}
