// SPDX-License-Identifier: MIT
// Construction, the window handlers and the keyboard feed.
#include "frontends/desktop/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "frontends/desktop/debugger/debugger_window.h"
#include "frontends/desktop/dialogs/archive_entry_dialog.h"
#include "frontends/desktop/dialogs/open_cartridge_dialog.h"
#include "frontends/desktop/dialogs/properties_sheet.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/mouse_capture.h"
#include "frontends/desktop/music_commands.h"
#include "host/input/key_map.h"
#include "resources/string_table.h"

int32_t MainWindow::SavedDisplayMode = 0;

namespace {

constexpr size_t kMainWindowTextCapacity = 512;

QWidget* OwnerOf(void* context) {
  return static_cast<MainWindow*>(context);
}

}  // namespace

MainWindow::MainWindow()
    : messages(&OwnerOf, this, kMainWindowTextCapacity), display(messages, nullptr) {
  ResetKeyMap(0, input.keyMaps[0]);
  ResetKeyMap(1, input.keyMaps[1]);
  showPropertiesSheet = [](MainWindow& window, int page) { ShowPropertiesSheet(window, page); };
  askCartridgePath = &AskCartridgePath;
  askMusicPath = &AskMusicPath;
  askArchiveEntry = [](MainWindow& window, const std::string& archive,
                       const std::vector<std::string>& names) {
    return AskArchiveEntry(&window, archive, names);
  };
  setAttribute(Qt::WA_DeleteOnClose, false);
  setAcceptDrops(true);
}

MainWindow::~MainWindow() {
  if (created && !destroyed) OnDestroy();
  qApp->removeEventFilter(this);
}

bool MainWindow::Create(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
  displayWidget = new DisplayWidget(display, displayLock, this);
  display.SetWindow(displayWidget);
  displayWidget->onExpose = [this] { OnPaint(); };
  displayWidget->onResize = [this](int width, int height) { OnSize(width, height); };
  setCentralWidget(displayWidget);
  // The mouse turns controller 1's spinner (and the Roller Controller's Y on controller 2).
  mouseCapture = new MouseCapture(
      *displayWidget, [this] { return HasSpinner(input.controllerTypes[0]); },
      [this](int dx, int dy) { input.AddMouseMotion(dx, dy); });
  BuildMenu();
  // The client area is the display widget; the menu bar lies inside the window.
  displayWidget->resize(kNormalWidth, kNormalHeight);
  resize(kNormalWidth, kNormalHeight + menuBar()->sizeHint().height());
  qApp->installEventFilter(this);
  connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this](QScreen* screen) {
    if (screen != nullptr) OnDisplayChange(screen->depth());
  });
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          [this](Qt::ApplicationState state) { OnActivateApp(state == Qt::ApplicationActive); });
  created = true;
  if (!OnCreate()) {
    OnDestroy();
    return false;
  }
  return true;
}

bool MainWindow::OnCreate() {
  // The frame image's depth: 32 bits on a 24- or 32-bit screen, 16 on a 16-bit one. There
  // is no palettised windowed display here.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int depth = screen != nullptr ? screen->depth() : 24;
  BitsPerPixel = depth == 16 ? 16 : 32;
  PaletteDevice = 0;
  return StartEmulation();
}

void MainWindow::OnDestroy() {
  if (destroyed) return;
  destroyed = true;
  if (displayMode.load() == DisplayMode::FullScreen) {
    std::lock_guard lock(displayLock);
    SetFullScreen(false);
  }
  StopEmulation();
  qApp->removeEventFilter(this);
}

void MainWindow::OnProcessExit() {
  if (!created || destroyed) return;
  destroyed = true;
  // Leaving full screen would end in Normal; the window itself is left as it is.
  if (displayMode.load() == DisplayMode::FullScreen) displayMode.store(DisplayMode::Normal);
  StopEmulation();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A dialog holding EmulationLock runs in a nested loop: close once it has returned.
  if (modalDepth > 0) {
    closeRequested = true;
    event->ignore();
    return;
  }
  event->accept();
  OnDestroy();
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void MainWindow::FinishModal() {
  if (--modalDepth == 0 && closeRequested) {
    closeRequested = false;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
  }
}

QSize MainWindow::ClientSize() const {
  return displayWidget != nullptr ? displayWidget->size() : QSize();
}

void MainWindow::OnSize(int width, int height) {
  // Leaving full screen while the window is destroyed ends in Normal, whatever size the
  // window gets back.
  if (destroyed || displayMode.load() == DisplayMode::FullScreen) return;
  // A minimised window reports nothing useful; keep the last size.
  if (isMinimized() || width <= 0 || height <= 0) return;
  if (width == kNormalWidth && height == kNormalHeight) {
    displayMode.store(DisplayMode::Normal);
  } else if (width == 2 * kNormalWidth && height == 2 * kNormalHeight) {
    displayMode.store(DisplayMode::Double);
  } else {
    displayMode.store(DisplayMode::Custom);
    CustomSize = {width, height};
  }
}

void MainWindow::OnPaint() {
  PresentFrame(false);
}

void MainWindow::OnActivateApp(bool active) {
  AppActive.store(active ? 1 : 0);
  if (!active) {
    if (mouseCapture != nullptr) mouseCapture->Release();
    keyboard.ReleaseAll();
    // Their releases go to the other window.
    timeControls.SetFastForwardHeld(false);
    timeControls.SetRewindHeld(false);
  }
  UpdateMute();
}

void MainWindow::OnDisplayChange(int bitsPerPixel) {
  BitsPerPixel = bitsPerPixel == 16 ? 16 : 32;
  if (IgnoreDisplayChange != 0) {
    IgnoreDisplayChange = 0;
    return;
  }
  std::lock_guard lock(displayLock);
  display.ReleaseSurfaces();
  display.CreateSurfaces(displayMode.load() == DisplayMode::FullScreen, BitsPerPixel);
}

bool MainWindow::OnKeyDown(int key) {
  if (key == Qt::Key_Escape && displayMode.load() == DisplayMode::FullScreen) {
    OnFullScreen();
    return true;
  }
  return false;
}

// Every key event of the program feeds the console's keyboard, also the ones that trigger
// an accelerator (they arrive as a shortcut override first).
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool pressed = type != QEvent::KeyRelease;
    if (type != QEvent::KeyRelease || !key->isAutoRepeat()) {
      keyboard.OnKeyEvent(key->nativeScanCode(), pressed);
      if (pressed && key->nativeScanCode() == MouseCapture::kReleaseKey &&
          mouseCapture != nullptr) {
        mouseCapture->Release();
      }
      // Fast-forward and rewind are held in the main window only; let go anywhere.
      const bool here = watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == this;
      if (!pressed || here) OnTimeKey(key->nativeScanCode(), pressed);
    }
    if (type == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
      if (OnKeyDown(key->key())) return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls() && event->mimeData()->urls().size() == 1 &&
      event->mimeData()->urls().first().isLocalFile()) {
    event->acceptProposedAction();
  }
}

void MainWindow::dropEvent(QDropEvent* event) {
  if (OnDropFiles(event->mimeData()->urls())) event->acceptProposedAction();
}

bool MainWindow::OnDropFiles(const QList<QUrl>& urls) {
  if (urls.size() != 1 || !urls.first().isLocalFile()) return false;
  const std::string path = QFile::encodeName(urls.first().toLocalFile()).toStdString();
  QMetaObject::invokeMethod(
      this, [this, path] { LoadDroppedFile(path); }, Qt::QueuedConnection);
  return true;
}

// A dropped file loads as the Open command loads the chosen one: once the drop is over, the
// emulation held and silent meanwhile. Not from the event loop of a box or dialog (the
// queued call may come there): the box's answer may be what the emulation waits for.
void MainWindow::LoadDroppedFile(const std::string& path) {
  if (destroyed) return;
  if (modalDepth > 0 || QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(20, this, [this, path] { LoadDroppedFile(path); });
    return;
  }
  RunWithEmulationHeld([this, &path] {
    if (LoadCartridgeFile(path)) machine.Reset();
  });
}
