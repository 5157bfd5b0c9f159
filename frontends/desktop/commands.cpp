// SPDX-License-Identifier: MIT
// The menu, the accelerators, the command handlers, the window modes and presentation.
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>

#include "frontends/desktop/debugger/debugger_window.h"
#include "frontends/desktop/dialogs/about_box.h"
#include "frontends/desktop/dialogs/properties_sheet.h"
#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/screenshots.h"
#include "frontends/desktop/slot_menu_style.h"
#include "frontends/desktop/state_slots.h"
#include "host/files/image_file.h"
#include "host/input/physical_keys.h"
#include "resources/string_table.h"

namespace {

// Turns a flat table into Qt menus and the program keys into shortcuts; both end in OnCommand,
// which picks the handler by command number. Each time a popup is about to open, its items get
// their key text, check mark and enabled state from the window's current state. Handlers that
// reset the machine or switch its sound do so under EmulationLock, and modal boxes raise
// modalDepth until FinishModal. Mode switches into and out of full screen and the presenting of
// frames share displayLock, so that surfaces are not rebuilt while a frame is drawn.
struct MenuItem {
  const char* text;  // null: separator
  int command;       // 0: a popup whose items follow, up to the matching end
};

// With a null text this closes the innermost open popup, while a null text with command 0 is a
// separator. Each popup entry in kMenu needs its own end, or the entries after it land in the
// wrong popup.
constexpr int kPopupEnd = -1;

// The menu bar and its popups, in order.
constexpr MenuItem kMenu[] = {
    {"&File", 0},
    {"&Open cartridge ROM...\tAlt+O", Command::kOpenCartridge},
    {"Save &screenshot\tF12", Command::kScreenshot},
    {nullptr, 0},
    {"E&xit\tAlt+X", Command::kExit},
    {nullptr, kPopupEnd},
    {"&Emulation", 0},
    {"&Reset\tAlt+R", Command::kReset},
    {"&Pause\tPause", Command::kPause},
    {nullptr, 0},
    {"Sa&ve state", 0},
    {"Slot &1\tShift+F1", Command::kSaveState + 0},
    {"Slot &2\tShift+F2", Command::kSaveState + 1},
    {"Slot &3\tShift+F3", Command::kSaveState + 2},
    {"Slot &4\tShift+F4", Command::kSaveState + 3},
    {"Slot &5\tShift+F5", Command::kSaveState + 4},
    {"Slot &6\tShift+F6", Command::kSaveState + 5},
    {"Slot &7\tShift+F7", Command::kSaveState + 6},
    {"Slot &8\tShift+F8", Command::kSaveState + 7},
    {"Slot &9\tShift+F9", Command::kSaveState + 8},
    {"Slot 1&0\tShift+F10", Command::kSaveState + 9},
    {nullptr, kPopupEnd},
    {"&Load state", 0},
    {"Slot &1\tF1", Command::kLoadState + 0},
    {"Slot &2\tF2", Command::kLoadState + 1},
    {"Slot &3\tF3", Command::kLoadState + 2},
    {"Slot &4\tF4", Command::kLoadState + 3},
    {"Slot &5\tF5", Command::kLoadState + 4},
    {"Slot &6\tF6", Command::kLoadState + 5},
    {"Slot &7\tF7", Command::kLoadState + 6},
    {"Slot &8\tF8", Command::kLoadState + 7},
    {"Slot &9\tF9", Command::kLoadState + 8},
    {"Slot 1&0\tF10", Command::kLoadState + 9},
    {nullptr, kPopupEnd},
    {"R&un-ahead", 0},
    {"&Off", Command::kRunAhead + 0},
    {"&1 frame", Command::kRunAhead + 1},
    {"&2 frames", Command::kRunAhead + 2},
    {nullptr, kPopupEnd},
    {nullptr, 0},
    {"&Display", 0},
    {"&Original size (1:1)\tAlt+1", Command::kNormalSize},
    {"&Double size (2:1)\tAlt+2", Command::kDoubleSize},
    {"&Custom size\tAlt+C", Command::kCustomSize},
    {"&Fullscreen mode\tAlt+Enter", Command::kFullScreen},
    {nullptr, 0},
    {"&Properties...", Command::kDisplayProperties},
    {nullptr, kPopupEnd},
    {"&Sound", 0},
    {"&Off", Command::kSoundOff},
    {"O&n", Command::kSoundOn},
    {nullptr, 0},
    {"&Properties...", Command::kSoundProperties},
    {nullptr, 0},
    {"&Record music (VGM)...", Command::kRecordMusic},
    {nullptr, kPopupEnd},
    {"&Input devices...", Command::kInputDevices},
    {nullptr, 0},
    {"&Properties...\tAlt+P", Command::kProperties},
    {nullptr, kPopupEnd},
    {"&Tools", 0},
    {"&Debugger...", Command::kDebugger},
    {nullptr, kPopupEnd},
    {"&Help", 0},
    {"&About...", Command::kAbout},
    {nullptr, kPopupEnd},
};

// The Qt key of a physical key, for its shortcut; Qt::Key_unknown for one that cannot be a
// shortcut (a modifier, a lock, the keypad's digits).
Qt::Key QtKeyFor(uint32_t xkbCode) {
  const PhysicalKey* key = FindKeyByXkbCode(xkbCode);
  if (key == nullptr) return Qt::Key_unknown;
  const int vk = key->virtualKey;
  // Letter and digit codes equal their ASCII characters and Qt numbers these keys in sequence, so
  // an offset is enough: 'C' gives Key_A + 2, which is Key_C.
  if (vk >= 'A' && vk <= 'Z') return Qt::Key(Qt::Key_A + (vk - 'A'));
  if (vk >= '0' && vk <= '9') return Qt::Key(Qt::Key_0 + (vk - '0'));
  // 0x70 to 0x7B are F1 to F12: 0x7B gives Key_F1 + 11, which is Key_F12.
  if (vk >= 0x70 && vk <= 0x7B) return Qt::Key(Qt::Key_F1 + (vk - 0x70));
  // The codes that follow no common offset to Qt's numbers, looked up one by one below.
  static constexpr std::pair<int, Qt::Key> kKeys[] = {
      {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},          {0x13, Qt::Key_Pause},
      {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},        {0x21, Qt::Key_PageUp},
      {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},          {0x24, Qt::Key_Home},
      {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},           {0x27, Qt::Key_Right},
      {0x28, Qt::Key_Down},      {0x2C, Qt::Key_Print},        {0x2D, Qt::Key_Insert},
      {0x2E, Qt::Key_Delete},    {0xBA, Qt::Key_Semicolon},    {0xBB, Qt::Key_Equal},
      {0xBC, Qt::Key_Comma},     {0xBD, Qt::Key_Minus},        {0xBE, Qt::Key_Period},
      {0xBF, Qt::Key_Slash},     {0xC0, Qt::Key_QuoteLeft},    {0xDB, Qt::Key_BracketLeft},
      {0xDC, Qt::Key_Backslash}, {0xDD, Qt::Key_BracketRight}, {0xDE, Qt::Key_Apostrophe},
  };
  // Both Enter keys share their code; the keypad's is another key here.
  if (vk == 0x0D) return key->extended ? Qt::Key_Enter : Qt::Key_Return;
  for (const auto& [code, qtKey] : kKeys) {
    if (code == vk) return qtKey;
  }
  // Callers must expect this result: SequencesFor turns it into an empty list.
  return Qt::Key_unknown;
}

// The shortcut's sequences: the key with its modifiers, and an Enter key with the other
// one, as the original's one Enter code reached both.
QList<QKeySequence> SequencesFor(const Hotkey& hotkey) {
  const Qt::Key key = QtKeyFor(hotkey.xkbCode);
  // A code of 0 is a program key left unset. The empty list leaves its QShortcut in place but with
  // nothing to react to, so a later SetProgramKeys can give it a key again.
  if (hotkey.xkbCode == 0 || key == Qt::Key_unknown) return {};
  Qt::KeyboardModifiers modifiers;
  if ((hotkey.modifiers & kHotkeyShift) != 0) modifiers |= Qt::ShiftModifier;
  if ((hotkey.modifiers & kHotkeyCtrl) != 0) modifiers |= Qt::ControlModifier;
  if ((hotkey.modifiers & kHotkeyAlt) != 0) modifiers |= Qt::AltModifier;
  QList<QKeySequence> keys{QKeySequence(QKeyCombination(modifiers, key))};
  // The main Enter key with Alt therefore yields two sequences, Alt+Return and Alt+Enter, and
  // either one fires the same shortcut.
  if (key == Qt::Key_Return) keys << QKeySequence(QKeyCombination(modifiers, Qt::Key_Enter));
  return keys;
}

}  // namespace

// Walks kMenu once, with a stack of the popups still open: the innermost one receives the next
// item, and a popup met while the stack is empty goes on the menu bar. "Save state", met while
// "Emulation" is open, so becomes its submenu.
void MainWindow::BuildMenu() {
  // The debugger's stops come from the thread in Run.
  connect(this, &MainWindow::DebugStopPosted, this, &MainWindow::OnDebugStop, Qt::QueuedConnection);
  QMenuBar* bar = menuBar();
  std::vector<QMenu*> open;
  for (const MenuItem& item : kMenu) {
    if (item.text == nullptr) {
      if (item.command == kPopupEnd) {
        open.pop_back();
      } else {
        open.back()->addSeparator();
      }
      continue;
    }
    if (item.command == 0) {
      QMenu* popup = open.empty() ? bar->addMenu(QString::fromUtf8(item.text))
                                  : open.back()->addMenu(QString::fromUtf8(item.text));
      // Marks and key texts are not kept up to date while the menu is closed; this refresh before
      // each opening is what makes them right.
      connect(popup, &QMenu::aboutToShow, this, [this, popup] { OnInitMenuPopup(popup); });
      open.push_back(popup);
      continue;
    }
    // The shortcut after the tab is only shown: the accelerators are the six shortcuts.
    QAction* action = open.back()->addAction(QString::fromUtf8(item.text));
    // OnInitMenuPopup reads the number back from here to know which command it is updating.
    action->setData(item.command);
    action->setObjectName(QStringLiteral("command%1").arg(item.command));
    // Copied so that the lambda holds the number itself and not a reference to the loop's item.
    const int command = item.command;
    connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    actions.emplace_back(command, action);
    // The Load state items show the slots' pictures, at a size of their own.
    if (command == Command::kLoadState) {
      auto* style = new SlotMenuStyle;
      style->setParent(open.back());
      open.back()->setStyle(style);
    }
  }
}

// Slot actions and slot commands are both consecutive runs, so the offset carries over:
// kHotkeyLoadState + 2 gives kLoadState + 2, the item for slot 3. An action without a command
// gives 0, which is no command's number in the menu table either.
int MainWindow::HotkeyCommand(int action) {
  if (action >= kHotkeyLoadState && action < kHotkeyLoadState + StateSlots::kSlots)
    return Command::kLoadState + action - kHotkeyLoadState;
  if (action >= kHotkeySaveState && action < kHotkeySaveState + StateSlots::kSlots)
    return Command::kSaveState + action - kHotkeySaveState;
  switch (action) {
    case kHotkeyPause: return Command::kPause;
    case kHotkeyFullScreen: return Command::kFullScreen;
    case kHotkeyReset: return Command::kReset;
    case kHotkeyOpen: return Command::kOpenCartridge;
    case kHotkeyProperties: return Command::kProperties;
    case kHotkeyExit: return Command::kExit;
    case kHotkeyScreenshot: return Command::kScreenshot;
    default: return 0;
  }
}

// Creates one shortcut for each program key that is not a held one. It is meant to run once: a
// second call would append another set to shortcuts and the count at the end would no longer
// match.
bool MainWindow::BuildShortcuts() {
  for (int action = 0; action < kHotkeyCount; ++action) {
    if (IsHeldHotkey(action)) continue;
    auto* shortcut = new QShortcut(this);
    shortcut->setKeys(SequencesFor(programKeys[action]));
    // The keys work in the program's other windows too, not just while the main window is active.
    shortcut->setContext(Qt::ApplicationShortcut);
    const int command = HotkeyCommand(action);
    connect(shortcut, &QShortcut::activated, this, [this, command] { OnCommand(command); });
    shortcuts.push_back(shortcut);
    hotkeyShortcuts[action] = shortcut;
  }
  // The 2 stands for the held hotkeys skipped above, so it must change with their number. A
  // shortcut whose key is unset still counts.
  return shortcuts.size() == kHotkeyCount - 2;
}

// Gives the existing shortcuts new keys in place, so their connections to OnCommand stay as they
// are. Entries without a shortcut, such as the held hotkeys, are passed over.
void MainWindow::SetProgramKeys(const Hotkeys& keys) {
  programKeys = keys;
  for (int action = 0; action < kHotkeyCount; ++action) {
    if (hotkeyShortcuts[action] != nullptr)
      hotkeyShortcuts[action]->setKeys(SequencesFor(programKeys[action]));
  }
}

// The text after the tab: the program key of the item's command, as it is now.
void MainWindow::ShowHotkeyOf(QAction* item, int command) {
  // Looks for the program key backwards, from the command to the action. An item whose command has
  // no program key leaves the loop with its text unchanged.
  for (int action = 0; action < kHotkeyCount; ++action) {
    if (IsHeldHotkey(action) || HotkeyCommand(action) != command) continue;
    QString text = item->text();
    // The old key text is cut off first, or each opening of the menu would append another one.
    // With the key unset, nothing follows the item's name.
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) text.truncate(tab);
    if (programKeys[action].xkbCode != 0) {
      text += QLatin1Char('\t') + QString::fromStdString(HotkeyName(programKeys[action]));
    }
    item->setText(text);
    return;
  }
}

// Returns null for a number that no menu item carries, so callers have to check.
QAction* MainWindow::FindAction(int command) const {
  for (const auto& [number, action] : actions) {
    if (number == command) return action;
  }
  return nullptr;
}

void MainWindow::OnInitMenuPopup(QMenu* popup) {
  for (QAction* action : popup->actions()) {
    // Submenus and separators carry no command number; a submenu's own items are refreshed when it
    // opens itself.
    if (action->menu() != nullptr || action->isSeparator()) continue;
    UpdateMenuItem(action, action->data().toInt());
  }
}

bool MainWindow::SoundAvailable() {
  return machine.GetSoundControl().IsSoundAvailable() != 0;
}

void MainWindow::UpdateMenuItem(QAction* item, int command) {
  ShowHotkeyOf(item, command);
  const DisplayMode mode = displayMode.load();
  // Qt flips the mark of a checkable action when it is clicked. Setting it from the real state at
  // each opening corrects that, for instance after choosing the mode that is already on.
  const auto mark = [item](bool on) {
    item->setCheckable(true);
    item->setChecked(on);
  };
  switch (command) {
    case Command::kPause: mark(Paused.load() != 0); break;
    case Command::kNormalSize: mark(mode == DisplayMode::Normal); break;
    case Command::kDoubleSize: mark(mode == DisplayMode::Double); break;
    case Command::kCustomSize: mark(mode == DisplayMode::Custom); break;
    case Command::kFullScreen: mark(mode == DisplayMode::FullScreen); break;
    case Command::kSoundOff: mark(SoundEnabled == 0); break;
    case Command::kSoundOn:
      if (SoundAvailable()) {
        mark(SoundEnabled != 0);
      } else {
        item->setEnabled(false);
      }
      break;
    case Command::kSoundProperties:
      if (!SoundAvailable()) item->setEnabled(false);
      break;
    case Command::kRecordMusic: mark(RecordingMusic()); break;
    case Command::kRunAhead + 0:
    case Command::kRunAhead + 1:
    // The offset from kRunAhead is the number of frames, so the mark sits on kRunAhead + 2 when
    // GetFrames returns 2.
    case Command::kRunAhead + 2: mark(runAhead.GetFrames() == command - Command::kRunAhead); break;
    // Items without a mark, such as Exit, arrive here as well as the slots, so UpdateStateItem has
    // to tell them apart by the command number.
    default: UpdateStateItem(item, command); break;
  }
}

// The common end of menu items and shortcuts, so a command behaves the same from either. The
// result is 0 whatever the command did.
int MainWindow::OnCommand(int command) {
  switch (command) {
    case Command::kOpenCartridge: OnOpenCartridge(); break;
    case Command::kExit: OnExit(); break;
    case Command::kAbout: OnAbout(); break;
    case Command::kReset: OnReset(); break;
    case Command::kPause: OnPause(); break;
    case Command::kNormalSize: OnNormalSize(); break;
    case Command::kDoubleSize: OnDoubleSize(); break;
    case Command::kCustomSize: OnCustomSize(); break;
    // The argument is the page the sheet opens on; the sound and input commands below use the same
    // sheet with pages 1 and 2.
    case Command::kProperties: OnProperties(0); break;
    case Command::kFullScreen: OnFullScreen(); break;
    case Command::kSoundOff: OnSoundOff(); break;
    case Command::kSoundOn: OnSoundOn(); break;
    case Command::kSoundProperties: OnProperties(1); break;
    case Command::kInputDevices: OnProperties(2); break;
    case Command::kRecordMusic: OnRecordMusic(); break;
    case Command::kRunAhead + 0:
    case Command::kRunAhead + 1:
    case Command::kRunAhead + 2: OnRunAhead(command - Command::kRunAhead); break;
    case Command::kScreenshot: OnScreenshot(); break;
    case Command::kDisplayProperties: OnProperties(kDisplayPage); break;
    case Command::kDebugger: OnDebugger(); break;
    default:
      // Handlers count slots from 1 and commands from 0: kSaveState + 9 saves to slot 10.
      if (IsSlotCommand(command, Command::kSaveState))
        OnSaveState(command - Command::kSaveState + 1);
      if (IsSlotCommand(command, Command::kLoadState))
        OnLoadState(command - Command::kLoadState + 1);
      break;
  }
  return 0;
}

void MainWindow::OnRunAhead(int frames) {
  runAhead.SetFrames(frames);
}

void MainWindow::OnDebugger() {
  // Made on first use and then kept, so later calls bring back the same window.
  if (!debuggerWindow) debuggerWindow = std::make_unique<DebuggerWindow>(*this);
  debuggerWindow->ShowAtStop();
}

void MainWindow::OnDebugStop() {
  // The signal is queued, so the debugger may have resumed between the stop and this call; the
  // window is then not brought up.
  if (!DebuggerStopped()) return;
  OnDebugger();
}

void MainWindow::OnExit() {
  // Goes through the window's close event, so leaving by the menu and closing the window take the
  // same path.
  close();
}

void MainWindow::OnReset() {
  LockEmulation();
  machine.Reset();
  UnlockEmulation();
}

void MainWindow::OnPause() {
  Paused.store(Paused.load() != 0 ? 0 : 1);
  LockEmulation();
  if (Paused.load() != 0) {
    machine.EnableSound(0);
  } else if (SoundEnabled != 0) {
    machine.EnableSound(1);
  }
  UnlockEmulation();
  UpdateMute();
}

void MainWindow::OnSoundOff() {
  LockEmulation();
  machine.EnableSound(0);
  UnlockEmulation();
  // SoundEnabled records the user's choice. Pausing and modal dialogs silence the machine without
  // touching it, which is how they know whether to restore the sound.
  SoundEnabled = 0;
}

void MainWindow::OnSoundOn() {
  LockEmulation();
  machine.EnableSound(1);
  UnlockEmulation();
  SoundEnabled = 1;
}

// A modal dialog with the emulation standing still: EmulationLock held and the sound off
// throughout; the sound comes back unless paused or switched off. A close request that
// comes meanwhile waits for the dialog.
void MainWindow::RunWithEmulationHeld(const std::function<void()>& dialog) {
  // The dialog runs on the calling thread with the lock already held, so it may work on the
  // machine directly, as OnOpenCartridge does with its Reset.
  ++modalDepth;
  LockEmulation();
  machine.EnableSound(0);
  emulationHeld = true;
  UpdateMute();
  dialog();
  emulationHeld = false;
  UpdateMute();
  // Paused and SoundEnabled are read after the dialog, so a change made inside it decides whether
  // the sound returns.
  if (Paused.load() == 0 && SoundEnabled != 0) machine.EnableSound(1);
  UnlockEmulation();
  // Comes last, once the lock is free again, since a close request that waited for the dialog may
  // be taken up now.
  FinishModal();
}

void MainWindow::OnProperties(int startPage) {
  RunWithEmulationHeld([this, startPage] {
    if (showPropertiesSheet) showPropertiesSheet(*this, startPage);
  });
}

void MainWindow::OnOpenCartridge() {
  const bool wasFullScreen = displayMode.load() == DisplayMode::FullScreen;
  // OnFullScreen is a toggle: this call leaves full screen, where the window stays on top of
  // others, and the one at the end goes back.
  if (wasFullScreen) OnFullScreen();
  RunWithEmulationHeld([this] {
    std::string previous;
    // Asks again after a file that would not load, handing the refused path back to the dialog. An
    // empty path means no choice and keeps the current cartridge running without a reset.
    while (askCartridgePath) {
      const std::string path = askCartridgePath(*this, previous);
      if (path.empty()) break;
      if (LoadCartridgeFile(path)) {
        machine.Reset();
        break;
      }
      previous = path;
    }
  });
  if (wasFullScreen) OnFullScreen();
}

// The picture is taken under EmulationLock, between slices: a whole frame. Saving it waits
// for nothing the emulation needs.
void MainWindow::OnScreenshot() {
  LockEmulation();
  const QImage picture = Screenshots::Picture(machine.GetVideoProcessor(), ScreenshotBorder != 0);
  UnlockEmulation();
  const std::string directory = Screenshots::Directory();
  std::string problem;
  const std::string path =
      Screenshots::Save(picture, directory,
                        Screenshots::FileName(session.HasCartridge() ? cartridgeName : "",
                                              QDateTime::currentDateTime()),
                        &problem);
  // An empty path means that nothing was saved, and problem then holds the reason shown below.
  if (!path.empty()) {
    if (displayWidget != nullptr) {
      const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
      displayWidget->ShowNote(
          QString::fromStdString(StringTable::Get(StringTable::kNoteScreenshotSaved))
              .replace(QStringLiteral("%s"), name));
    }
    return;
  }
  std::string text = StringTable::Format(StringTable::kMsgScreenshotNotSaved,
                                         directory.empty() ? std::string("~/Pictures") : directory);
  text += ' ';
  text += ProblemSentence(problem);
  // Counted as modal but without holding the emulation, which goes on running behind this box.
  ++modalDepth;
  messages.ShowError(text);
  FinishModal();
}

void MainWindow::OnAbout() {
  ShowAboutBox(this);
}

void MainWindow::ResizeClient(int width, int height) {
  // The client area is the central widget; the frame and the menu bar come on top of it.
  const QSize extra = size() - ClientSize();
  resize(QSize(width, height) + extra);
  // The layout may not have followed the new window size yet, as with a window not shown; the
  // display is then sized directly.
  if (displayWidget != nullptr && displayWidget->size() != QSize(width, height)) {
    displayWidget->resize(width, height);
  }
}

// The three windowed modes: each leaves full screen first; Normal and Double keep the size
// a Custom window had.
void MainWindow::EnterWindowedMode(DisplayMode mode, int width, int height) {
  // SetFullScreen needs displayLock. The inner scope releases it before the window is resized.
  if (displayMode.load() == DisplayMode::FullScreen) {
    std::lock_guard lock(displayLock);
    SetFullScreen(false);
  }
  // SetFullScreen(false) has already set the mode to Normal, so the size of a full-screen window
  // is never taken for the custom one here.
  if (mode != DisplayMode::Custom && displayMode.load() == DisplayMode::Custom) {
    CustomSize = {ClientSize().width(), ClientSize().height()};
  }
  displayMode.store(mode);
  ResizeClient(width, height);
}

void MainWindow::OnNormalSize() {
  EnterWindowedMode(DisplayMode::Normal, kNormalWidth, kNormalHeight);
}

void MainWindow::OnDoubleSize() {
  EnterWindowedMode(DisplayMode::Double, 2 * kNormalWidth, 2 * kNormalHeight);
}

void MainWindow::OnCustomSize() {
  EnterWindowedMode(DisplayMode::Custom, CustomSize[0], CustomSize[1]);
}

void MainWindow::OnFullScreen() {
  const DisplayMode mode = displayMode.load();
  // Saved now because the way back through OnCustomSize restores the window from CustomSize.
  if (mode == DisplayMode::Custom) CustomSize = {ClientSize().width(), ClientSize().height()};
  if (mode == DisplayMode::FullScreen) {
    // These are DisplayMode values stored as numbers on the way in, so Double and Custom must keep
    // the values 1 and 2. Any other number returns to the normal size.
    switch (SavedDisplayMode) {
      case 1: OnDoubleSize(); break;
      case 2: OnCustomSize(); break;
      default: OnNormalSize(); break;
    }
    return;
  }
  // Taken only on the way in; on the way out EnterWindowedMode takes it itself.
  std::lock_guard lock(displayLock);
  SavedDisplayMode = static_cast<int32_t>(mode);
  SetFullScreen(true);
  displayMode.store(DisplayMode::FullScreen);
}

// Under DisplayLock. The geometry is set to the screen itself: a bare X server has no
// window manager to honour a full-screen request. Leaving it also serves a window that
// never entered it (a stored mode 3 at start): no rectangle to go back to, not shown yet.
int32_t MainWindow::SetFullScreen(bool on) {
  if (on) {
    savedWindowRect = geometry();
    // isHidden is true only for a menu hidden on purpose, so this also works before the window is
    // shown. A menu already hidden is not remembered and stays hidden on leaving.
    if (menuWidget() != nullptr && !menuWidget()->isHidden()) {
      savedMenu = menuWidget();
      savedMenu->hide();
    }
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The surfaces are rebuilt only on a real change of mode, and the old ones are released before
    // the new ones are created.
    if (displayMode.load() != DisplayMode::FullScreen) {
      IgnoreDisplayChange = 1;
      display.ReleaseSurfaces();
      display.CreateSurfaces(true, BitsPerPixel.load());
      displayMode.store(DisplayMode::FullScreen);
    }
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) setGeometry(screen->geometry());
    if (displayWidget != nullptr) displayWidget->setCursor(Qt::BlankCursor);
    ShowAgain();
  } else {
    // Read before the flags change, since changing them hides the window and would lose the
    // answer.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, false);
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    if (displayMode.load() == DisplayMode::FullScreen) {
      IgnoreDisplayChange = 1;
      display.ReleaseSurfaces();
      display.CreateSurfaces(false, BitsPerPixel.load());
      // A provisional mode; EnterWindowedMode stores the wanted one afterwards.
      displayMode.store(DisplayMode::Normal);
    }
    if (savedMenu != nullptr) {
      savedMenu->show();
      savedMenu = nullptr;
    }
    if (displayWidget != nullptr) displayWidget->unsetCursor();
    if (savedWindowRect.isValid()) setGeometry(savedWindowRect);
    if (shown) ShowAgain();
  }
  // Surfaces are rebuilt here, not by the window system: nothing else to absorb.
  IgnoreDisplayChange = 0;
  return 0;
}

// Changing the window's flags hides it; shown again it must get the keyboard back, which a
// window manager would give it and a bare X server does not.
void MainWindow::ShowAgain() {
  const bool wasActive = AppActive.load() != 0;
  show();
  // A window that was in the background is shown again without taking the keyboard from another
  // program.
  if (wasActive) {
    raise();
    activateWindow();
  }
}

// Presents one out of every VideoRefreshRate calls. At a rate of 3 the countdown goes 3, 2, 1, and
// the call that finds 1 draws and sets it back to 3. With render false the surfaces are presented
// without drawing a new picture or asking for a repaint.
void MainWindow::PresentFrame(bool render) {
  // Decrement and reload in one step: several threads count the same calls.
  int32_t count = FrameCountdown.load();
  bool due = false;
  int32_t next = 0;
  // When another thread changed the countdown first, the failed exchange puts the new value in
  // count and the decision is made afresh, so two threads cannot both claim the same due frame.
  do {
    due = count <= 1;
    // A rate of 0 or less is raised to 1, which makes each call due.
    next = due ? std::max<int32_t>(1, VideoRefreshRate.load()) : count - 1;
  } while (!FrameCountdown.compare_exchange_weak(count, next));
  if (!due) return;
  std::lock_guard lock(displayLock);
  // Checked under the lock, since a mode switch may have released the surfaces. The countdown is
  // already reloaded, so a frame dropped here is not made up for by the next call.
  if (!display.CanPresent() || !display.SurfacesReady()) return;
  const bool fullScreen = displayMode.load() == DisplayMode::FullScreen;
  if (render) {
    display.RenderFrame(machine.GetVideoProcessor(), fullScreen, BitsPerPixel.load(),
                        Paused.load() != 0 || AppActive.load() == 0, PausedText);
  }
  if (fullScreen) {
    display.PresentFullScreen();
  } else {
    display.PresentWindowed();
  }
  framesPresented.fetch_add(1);
  if (render && displayWidget != nullptr) displayWidget->RequestRepaint();
}
