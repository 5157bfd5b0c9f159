// SPDX-License-Identifier: MIT
// The mouse held by the window for the spinners: while a controller with a spinner is
// plugged (`wanted`), a click on the picture takes the mouse; its relative motion then
// turns the spinners (`motion`, in pixels, y down) while the pointer is hidden and kept in
// the picture. Right Ctrl lets it go (a key in neither controller's default map), as does
// the window losing the keyboard.
//
// Where the window system does not let a program move the pointer (Wayland), the motion is
// still followed, from wherever the pointer is.
//
// Threads: user-interface thread.
#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <functional>

class QWidget;

class MouseCapture : public QObject {
  Q_OBJECT

 public:
  // The native scan code (evdev code + 8) of the key that lets the mouse go.
  static constexpr uint32_t kReleaseKey = 105;

  MouseCapture(QWidget& area, std::function<bool()> wanted,
               std::function<void(int dx, int dy)> motion);

  bool IsHeld() const { return held; }
  void Release();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Take();
  void Recentre();

  QWidget& area;
  std::function<bool()> wanted;
  std::function<void(int, int)> motion;
  bool held = false;
  QPoint last;
};
