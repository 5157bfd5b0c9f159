// The main window's client area: paints the host display's primary surface, stretched to
// the whole widget (windowed) or scaled to fit with its aspect kept (full screen).
//
// Threads: RequestRepaint may be called from any thread (the presenting one, usually); it
// queues one repaint however often it is called before the repaint runs. Everything else
// runs on the user-interface thread. The surface is read under the display lock.
#pragma once

#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>

class HostDisplay;

class DisplayWidget : public QWidget {
  Q_OBJECT

 public:
  DisplayWidget(HostDisplay& display, std::recursive_mutex& displayLock, QWidget* parent);

  void RequestRepaint();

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

  void RepaintNow();
};
