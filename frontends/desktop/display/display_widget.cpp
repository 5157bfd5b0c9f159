#include "frontends/desktop/display/display_widget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "frontends/desktop/display/host_display.h"

DisplayWidget::DisplayWidget(HostDisplay& display, std::recursive_mutex& displayLock,
                             QWidget* parent)
    : QWidget(parent), display(display), displayLock(displayLock) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  connect(this, &DisplayWidget::RepaintRequested, this, &DisplayWidget::RepaintNow,
          Qt::QueuedConnection);
}

void DisplayWidget::RequestRepaint() {
  if (repaintPending.exchange(true)) return;
  Q_EMIT RepaintRequested();
}

void DisplayWidget::RepaintNow() {
  repaintPending.store(false);
  ownRepaint = true;
  update();
}

void DisplayWidget::paintEvent(QPaintEvent*) {
  if (ownRepaint) {
    ownRepaint = false;
  } else if (onExpose) {
    onExpose();
  }
  QPainter painter(this);
  std::lock_guard lock(displayLock);
  const QImage* surface = display.GetPrimarySurface();
  if (surface == nullptr) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  if (!display.IsFullScreenArrangement()) {
    painter.drawImage(rect(), *surface);
    return;
  }
  // The 640 x 480 display scaled to the screen with its 4:3 aspect, black around it.
  QSize fitted = surface->size().scaled(size(), Qt::KeepAspectRatio);
  QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(target, *surface);
}

void DisplayWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onResize) onResize(event->size().width(), event->size().height());
}
