// SPDX-License-Identifier: MIT
#include "frontends/desktop/mouse_capture.h"

#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

// The watched widget is also the QObject parent, so Qt deletes this object along with it.
MouseCapture::MouseCapture(QWidget& watchedArea, std::function<bool()> wantedNow,
                           std::function<void(int, int)> moved)
    : QObject(&watchedArea),
      area(watchedArea),
      wanted(std::move(wantedNow)),
      motion(std::move(moved)) {
  area.installEventFilter(this);
}

// Returning true keeps the event from the widget; false lets the widget handle it as usual.
bool MouseCapture::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &area) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (held || !wanted()) return false;
      Take();
      return true;
    case QEvent::MouseMove: {
      if (!held) return false;
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      // With last at (100, 80) and the pointer now at (105, 78), motion gets 5 and -2.
      const QPoint delta = at - last;
      last = at;
      // Moving the pointer in Recentre can itself cause a move event; it lands on last, gives a
      // zero delta and ends here.
      if (!delta.isNull()) {
        motion(delta.x(), delta.y());
        Recentre();
      }
      return true;
    }
    case QEvent::Hide: Release(); return false;
    default: return false;
  }
}

void MouseCapture::Take() {
  held = true;
  area.setMouseTracking(true);
  area.grabMouse(QCursor(Qt::BlankCursor));
  // Set before Recentre, which changes last only if the pointer really moved.
  last = area.mapFromGlobal(QCursor::pos());
  Recentre();
}

// Back to the middle of the picture, so that the motion never runs into a screen edge.
void MouseCapture::Recentre() {
  const QPoint centre = area.rect().center();
  QCursor::setPos(area.mapToGlobal(centre));
  if (area.mapFromGlobal(QCursor::pos()) == centre) last = centre;
}

// Without a capture this returns early, so repeated calls do no harm.
void MouseCapture::Release() {
  if (!held) return;
  held = false;
  area.releaseMouse();
  area.setMouseTracking(false);
}
