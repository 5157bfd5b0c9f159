// SPDX-License-Identifier: MIT
// The main window's client area: paints the host display's primary surface as the picture
// options place and draw it (picture_scaler.h; by default stretched to the whole widget,
// windowed, or the 640 x 480 display scaled to fit with its aspect kept, full screen), and
// a short note over it for a while ("State saved to slot 3"). The note is the widget's own,
// drawn as it paints, never into the frame: pictures, screenshots and states leave it out.
// The scanline and shadow-mask effect is drawn on the GPU by an OpenGL view over the widget
// where there is one (gl_picture_view.h), else on the CPU (crt_overlay.h).
//
// Threads: RequestRepaint may be called from any thread (the presenting one, usually); it
// queues one repaint however often it is called before the repaint runs. Everything else
// runs on the user-interface thread. The surface is read under the display lock.
#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

#include "frontends/desktop/display/crt_overlay.h"
#include "frontends/desktop/display/picture_scaler.h"

class GlPictureView;
class HostDisplay;
class QPainter;
class QTimer;

class DisplayWidget : public QWidget {
  Q_OBJECT

 public:
  DisplayWidget(HostDisplay& display, std::recursive_mutex& displayLock, QWidget* parent);

  static constexpr std::chrono::milliseconds kNoteTime{2000};
  // The note's text and box, exact colours (drawn without antialiasing), so that a test can
  // find it on the screen.
  static constexpr QRgb kNoteText = 0xFFFFFF00;
  static constexpr QRgb kNoteBox = 0xFF303030;

  void RequestRepaint();
  // Shows `text` over the picture for `duration`, in place of a note still shown.
  void ShowNote(const QString& text, std::chrono::milliseconds duration = kNoteTime);
  // The note shown now; empty when there is none.
  const QString& Note() const { return note; }
  // How the picture is placed and drawn from the next paint on.
  void SetPictureOptions(const PictureOptions& options);
  const PictureOptions& GetPictureOptions() const { return pictureOptions; }
  // Where the picture is drawn now (the frame, without the full-screen display's margins,
  // unless it is stretched).
  QRect PictureRect() const;
  // Whether the OpenGL view draws the picture now (the effect on, a GPU there).
  bool DrawsOnGpu() const;

  // A paint the window system asked for (an expose); not called for RequestRepaint's own.
  std::function<void()> onExpose;
  std::function<void(int width, int height)> onResize;

 Q_SIGNALS:
  // Emitted by RequestRepaint on any thread; a queued connection made on the user-interface
  // thread serves it, so that no object of ours crosses threads inside Qt's event queue
  // (which the thread checker cannot see).
  void RepaintRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  HostDisplay& display;
  std::recursive_mutex& displayLock;
  std::atomic<bool> repaintPending{false};
  bool ownRepaint = false;
  QString note;
  QTimer* noteTimer;
  PictureOptions pictureOptions;
  CrtOverlay crtOverlay;
  QImage effectBuffer;  // the scaled picture the CPU's effect is applied to
  GlPictureView* glView = nullptr;

  void RepaintNow();
  void RepaintNote();
  // The expose a paint answers, unless the repaint was our own.
  void TakePaint();
  // The part of the primary surface that is the picture, and the console lines it spans.
  QRect PictureSource(const QImage& surface, int* lines) const;
  void UpdateGlView();
  void PaintNote(QPainter& painter);
};
