// SPDX-License-Identifier: MIT
// The host display: the surfaces through which the console's picture reaches the window,
// the 8-bit palette with the console colours at indices 10-25, and the two arrangements.
//
// Windowed: the frame surface (272 x 208, the screen's pixel format) is also the back
// buffer; presenting copies it to the primary surface, which the display widget paints
// stretched to its whole area (the widget is the clip region). Full screen: the frame
// surface is 8-bit with the palette, the 640 x 480 x 8 back buffer gets the frame doubled
// at (48, 32)-(592, 448) and is flipped to the primary surface, which the widget paints
// scaled to the screen with its aspect kept. Surfaces are never lost here.
//
// Threads: every operation runs under the owner's DisplayLock. The creation and release
// operations run on the user-interface thread; the presenting ones on whichever thread
// presents a frame. The widget reads the primary surface only under the same lock.
#pragma once

#include <QImage>
#include <QVector>
#include <cstdint>
#include <memory>

#include "core/video/video_display.h"

class QWidget;
class MessageBoxes;

// Result codes of the display operations.
inline constexpr int32_t kDisplayOk = 0;
inline constexpr int32_t kDisplayFailed = static_cast<int32_t>(0x80004005);  // E_FAIL

class HostDisplay {
 public:
  static constexpr int kFullScreenWidth = 640;
  static constexpr int kFullScreenHeight = 480;
  static constexpr int kPaletteBase = 10;
  // The frame doubled and centred on the full-screen display.
  static constexpr int kFullScreenLeft = (kFullScreenWidth - 2 * int(kFrameWidth)) / 2;   // 48
  static constexpr int kFullScreenTop = (kFullScreenHeight - 2 * int(kFrameHeight)) / 2;  // 32

  // The object that stands for the display driver.
  struct DisplayObject {
    QWidget* window = nullptr;
    bool exclusive = false;
  };
  struct Clipper {
    QWidget* window = nullptr;
  };

  // `messages` shows the creation failures; `window` is the widget frames are shown on.
  HostDisplay(MessageBoxes& messages, QWidget* window) : messages(messages), window(window) {}
  void SetWindow(QWidget* widget) { window = widget; }

  int32_t CreateDisplay(bool fullScreen, int bitsPerPixel);
  int32_t CreateSurfaces(bool fullScreen, int bitsPerPixel);
  void ReleaseSurfaces();
  int32_t DestroyDisplay();
  int32_t RestoreSurfaces() { return kDisplayOk; }
  static int32_t ClearSurface(QImage* surface);
  // 1 with the layout filled from the surface's format; 0 (layout zeroed) below 16 bits.
  static int ReadPixelLayout(const QImage* surface, PixelLayout* layout);
  static std::unique_ptr<QImage> CreateFrameSurface(int bitsPerPixel, int width, int height);
  int32_t ResetSystemPalette();
  // Entries 10 + i get colour i; the rest keep the system palette's (black here).
  int32_t CreateHostPalette(const uint32_t* colors, uint32_t count, QVector<QRgb>* hostPalette,
                            QVector<QRgb>* gdiPalette);
  void AttachPalette();

  // Presentation (the owner counts the calls and holds DisplayLock).
  bool SurfacesReady() const { return true; }
  bool CanPresent() const { return displayObject && primarySurface && frameSurface; }
  void RenderFrame(VideoDisplay& video, bool fullScreen, int bitsPerPixel, bool caption,
                   const std::string& pausedText);
  void PresentWindowed();
  void PresentFullScreen();

  // What the widget paints: the primary surface, or null when there is none.
  const QImage* GetPrimarySurface() const { return primarySurface.get(); }
  bool IsFullScreenArrangement() const { return backBuffer && backBuffer != frameSurface; }
  QImage* GetFrameSurface() { return frameSurface.get(); }

 private:
  void DrawCaption(const std::string& text);

  MessageBoxes& messages;
  QWidget* window;
  std::unique_ptr<DisplayObject> displayObject;
  std::unique_ptr<QImage> primarySurface;
  std::shared_ptr<QImage> backBuffer;
  std::shared_ptr<QImage> frameSurface;
  std::unique_ptr<Clipper> clipper;
  QVector<QRgb> hostPalette;
  PixelLayout surfaceLayout{};
};
