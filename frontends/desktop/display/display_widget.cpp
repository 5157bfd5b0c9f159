// SPDX-License-Identifier: MIT
#include "frontends/desktop/display/display_widget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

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
  noteTimer = new QTimer(this);
  noteTimer->setSingleShot(true);
  connect(noteTimer, &QTimer::timeout, this, [this] {
    note.clear();
    RepaintNote();
  });
}

void DisplayWidget::ShowNote(const QString& text, std::chrono::milliseconds duration) {
  note = text;
  noteTimer->start(duration);
  RepaintNote();
}

// A repaint of our own, as RepaintNow's, leaving a queued one from another thread queued.
void DisplayWidget::RepaintNote() {
  ownRepaint = true;
  update();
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
  } else if (!display.IsFullScreenArrangement()) {
    painter.drawImage(rect(), *surface);
  } else {
    // The 640 x 480 display scaled to the screen with its 4:3 aspect, black around it.
    QSize fitted = surface->size().scaled(size(), Qt::KeepAspectRatio);
    QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.fillRect(rect(), Qt::black);
    painter.drawImage(target, *surface);
  }
  if (!note.isEmpty()) PaintNote(painter);
}

// One line in a box at the top left, its type growing with the widget so that it reads
// alike in a small window and in full screen.
void DisplayWidget::PaintNote(QPainter& painter) {
  QFont font = painter.font();
  font.setStyleStrategy(QFont::NoAntialias);
  font.setBold(true);
  font.setPixelSize(std::max(11, height() / 18));
  painter.setFont(font);
  const int margin = std::max(3, height() / 60);
  const QFontMetrics metrics(font);
  const QRect box(margin, margin, metrics.horizontalAdvance(note) + 2 * margin,
                  metrics.height() + margin);
  painter.fillRect(box, QColor::fromRgb(kNoteBox));
  painter.setPen(QColor::fromRgb(kNoteText));
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, note);
}

void DisplayWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onResize) onResize(event->size().width(), event->size().height());
}
