// SPDX-License-Identifier: MIT
#include "frontends/desktop/display/display_widget.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

#include "frontends/desktop/display/gl_picture_view.h"
#include "frontends/desktop/display/host_display.h"

// Turns repaint requests into paints of the display's primary surface, with the note on top.
// RequestRepaint queues a single RepaintNow, which flags the repaint as the widget's own and
// updates the widget and, when it is in use, the OpenGL view. Whichever of the two paints first
// settles through TakePaint whether an expose is being answered, then reads the surface under
// displayLock. PictureSource and PictureRect decide for both paths which part is drawn and where.
// The note stays until noteTimer clears it.
DisplayWidget::DisplayWidget(HostDisplay& display, std::recursive_mutex& displayLock,
                             QWidget* parent)
    : QWidget(parent), display(display), displayLock(displayLock) {
  // Qt then does not erase the widget before a paint, so paintEvent has to cover every pixel
  // itself; hence its black fills.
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
  // Starting a running timer restarts it, so a note that replaces another gets its full time.
  noteTimer->start(duration);
  RepaintNote();
}

// A repaint of our own, as RepaintNow's, leaving a queued one from another thread queued.
void DisplayWidget::RepaintNote() {
  ownRepaint = true;
  update();
  if (DrawsOnGpu()) glView->update();
}

void DisplayWidget::RequestRepaint() {
  // exchange returns the old value: the first caller sees false and emits, and later ones return
  // here until RepaintNow clears the flag.
  if (repaintPending.exchange(true)) return;
  Q_EMIT RepaintRequested();
}

void DisplayWidget::RepaintNow() {
  // Cleared before the update is asked for, so that a request arriving from now on queues a
  // repaint of its own and is not lost.
  repaintPending.store(false);
  ownRepaint = true;
  update();
  if (DrawsOnGpu()) glView->update();
}

void DisplayWidget::SetPictureOptions(const PictureOptions& options) {
  if (options == pictureOptions) return;
  pictureOptions = options;
  UpdateGlView();
  RepaintNote();
}

bool DisplayWidget::DrawsOnGpu() const {
  // isHidden tells whether the view itself was hidden, so a view whose window is not on the screen
  // yet still counts as the one that draws.
  return glView != nullptr && !glView->isHidden();
}

void DisplayWidget::UpdateGlView() {
  // The view is made on first need and afterwards only shown or hidden, which keeps its context
  // and texture for the next time an effect is chosen.
  const bool wanted = pictureOptions.effect != CrtEffect::None && GpuEffectAvailable();
  if (wanted && glView == nullptr) {
    glView = new GlPictureView(
        [this](GlPictureView::Frame& frame) {
          // Comes before the lock, so that onExpose does not run with displayLock taken here;
          // paintEvent keeps the same order.
          TakePaint();
          std::lock_guard lock(displayLock);
          const QImage* surface = display.GetPrimarySurface();
          if (surface == nullptr) return false;
          // A deep copy, because the view uploads the picture after this function has returned and
          // released the lock.
          frame.picture = surface->copy(PictureSource(*surface, &frame.lines))
                              .convertToFormat(QImage::Format_RGB32);
          frame.target = PictureRect();
          frame.options = pictureOptions;
          return true;
        },
        [this](QPainter& painter) {
          if (!note.isEmpty()) PaintNote(painter);
        },
        this);
    glView->setGeometry(rect());
  }
  if (glView != nullptr) glView->setVisible(wanted);
}

QRect DisplayWidget::PictureSource(const QImage& surface, int* lines) const {
  // Full screen, the frame lies doubled inside the 640 x 480 display: only the frame is
  // placed, unless the whole display is stretched.
  QRect source = surface.rect();
  if (display.IsFullScreenArrangement() && pictureOptions.scaling != ScalingMode::Stretch) {
    source = QRect(HostDisplay::kFullScreenLeft, HostDisplay::kFullScreenTop, 2 * int(kFrameWidth),
                   2 * int(kFrameHeight));
  }
  // The full-screen display has two rows a line, its margins whole lines.
  *lines = source.height() >= 2 * int(kFrameHeight) ? source.height() / 2 : source.height();
  return source;
}

void DisplayWidget::TakePaint() {
  if (ownRepaint) {
    // The flag serves one paint. Left set, it would make the next real expose look like a repaint
    // of our own, and onExpose would not be called.
    ownRepaint = false;
  } else if (onExpose) {
    onExpose();
  }
}

QRect DisplayWidget::PictureRect() const {
  const bool fullScreen = display.IsFullScreenArrangement();
  if (pictureOptions.scaling == ScalingMode::Stretch) {
    if (!fullScreen) return rect();
    // The 640 x 480 display scaled to the screen with its 4:3 aspect.
    const QSize fitted = QSize(HostDisplay::kFullScreenWidth, HostDisplay::kFullScreenHeight)
                             .scaled(size(), Qt::KeepAspectRatio);
    // Centres the fitted rectangle: a 1920 x 1080 widget gives 1440 x 1080 at x = 240, y = 0.
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
  }
  return PlacePicture(size(), QSize(int(kFrameWidth), int(kFrameHeight)), pictureOptions.scaling,
                      pictureOptions.consoleAspect);
}

void DisplayWidget::paintEvent(QPaintEvent*) {
  if (DrawsOnGpu()) return;  // the view over the widget paints
  TakePaint();
  QPainter painter(this);
  std::lock_guard lock(displayLock);
  const QImage* surface = display.GetPrimarySurface();
  if (surface == nullptr) {
    painter.fillRect(rect(), Qt::black);
  } else {
    const QRect target = PictureRect();
    int lines = 0;
    const QRect source = PictureSource(*surface, &lines);
    if (target != rect()) painter.fillRect(rect(), Qt::black);
    // With no effect the overlay is null, and the surface is drawn straight to the widget.
    const QImage& overlay = crtOverlay.For(target.size(), lines, pictureOptions.effect);
    if (overlay.isNull()) {
      painter.setRenderHint(QPainter::SmoothPixmapTransform, pictureOptions.smooth);
      painter.drawImage(target, *surface, source);
    } else {
      // Scaled into a buffer of our own, the factors multiplied in, then copied as it is.
      if (effectBuffer.size() != target.size()) {
        effectBuffer = QImage(target.size(), QImage::Format_RGB32);
      }
      QPainter scaler(&effectBuffer);
      // Source mode replaces the pixels the reused buffer still holds from the last frame instead
      // of blending with them.
      scaler.setCompositionMode(QPainter::CompositionMode_Source);
      scaler.setRenderHint(QPainter::SmoothPixmapTransform, pictureOptions.smooth);
      scaler.drawImage(effectBuffer.rect(), *surface, source);
      // The painter must be finished before Apply writes to the buffer's bytes directly.
      scaler.end();
      // Applied after scaling, because the gaps and mask columns are counted in screen pixels;
      // scaling them along with the picture would blur or widen them.
      crtOverlay.Apply(effectBuffer);
      painter.drawImage(target.topLeft(), effectBuffer);
    }
  }
  if (!note.isEmpty()) PaintNote(painter);
}

// One line in a box at the top left, its type growing with the widget so that it reads
// alike in a small window and in full screen.
void DisplayWidget::PaintNote(QPainter& painter) {
  QFont font = painter.font();
  font.setStyleStrategy(QFont::NoAntialias);
  font.setBold(true);
  // A widget 480 pixels high gets 26-pixel type and, below, a margin of 8; small widgets stop at
  // 11 and 3.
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
  // The view is in no layout, so it has to be resized by hand to keep covering the widget.
  if (glView != nullptr) glView->setGeometry(rect());
  if (onResize) onResize(event->size().width(), event->size().height());
}
