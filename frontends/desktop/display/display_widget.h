// SPDX-License-Identifier: MIT
// The main window's client area: paints the host display's primary surface, stretched to
// the whole widget (windowed) or scaled to fit with its aspect kept (full screen), and a
// short note over it for a while ("State saved to slot 3"). The note is the widget's own,
// drawn as it paints, never into the frame: pictures, screenshots and states leave it out.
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

  void RepaintNow();
  void RepaintNote();
  void PaintNote(QPainter& painter);
};
