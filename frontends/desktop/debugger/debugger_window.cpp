// SPDX-License-Identifier: MIT
#include "frontends/desktop/debugger/debugger_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDataStream>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cstring>

#include "core/debug/disassembler.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"
#include "host/files/image_file.h"
#include "host/state/state_file.h"

namespace {

// Builds the debugger window of an emulated Z80 machine, fills its views and turns the user's
// clicks and edits into changes of the machine. Data flows one way: Refresh copies the machine
// into a snapshot under the emulation lock, and UpdateViews draws the widgets from that copy after
// the lock is released. Edits go the other way, straight to the live machine under the same lock,
// followed by a Refresh that shows the result. The timer drives Refresh while the game runs; while
// it is stopped, ShowAtStop and the edit handlers do. Step commands first place their request with
// the session's debugger and then resume the emulation.
constexpr quint32 kLayoutMagic = 0x5A57444C;  // "ZWDL"
// Serves twice: in the file's header and as the version given to saveState and restoreState.
// Raising it makes files written with the former number be ignored, so the window opens with its
// built-in layout.
constexpr quint32 kLayoutVersion = 1;
// Upper limits handed to the file readers, so that a wrongly chosen or damaged file cannot demand
// unbounded memory: 1 MiB for a layout, 64 MiB for symbols.
constexpr uint32_t kMaxLayoutBytes = 1u << 20;
constexpr uint32_t kMaxSymbolBytes = 64u << 20;
// Shorter than a frame at 60 Hz (about 16.7 ms), so a new frame is noticed soon; ticks that find
// no new frame return early in OnTimer.
constexpr int kRefreshMs = 15;

// The register table's rows: name and where the value is.
struct RegisterRow {
  const char* name;
  // Used for the byte rows. The word rows are formatted with four digits whatever stands here, and
  // the flags row has 0 because it shows letters.
  int width;  // hex digits
};
// The order is a contract with Word, Byte and kFlagsRow, which know the rows by number: 0 to 11
// are words, 12 to 16 bytes, 17 the flags. Moving a row here alone would show, and on an edit
// change, a different register than its label says.
constexpr RegisterRow kRegisterRows[] = {
    {"AF", 4}, {"BC", 4}, {"DE", 4},  {"HL", 4},   {"IX", 4},   {"IY", 4},
    {"SP", 4}, {"PC", 4}, {"AF'", 4}, {"BC'", 4},  {"DE'", 4},  {"HL'", 4},
    {"I", 2},  {"R", 2},  {"IM", 1},  {"IFF1", 1}, {"IFF2", 1}, {"F", 0},
};
// Neither Word nor Byte answers for this row, which keeps it display-only; the flags are changed
// by editing AF.
constexpr int kFlagsRow = 17;

// Returns a pointer into the caller's registers, so one mapping serves both display, on a copy,
// and editing, on the live CPU. Null means that the row is not a 16-bit register. The pointer is
// good only as long as `r` is.
uint16_t* Word(Z80Registers& r, int row) {
  switch (row) {
    case 0: return &r.af.w;
    case 1: return &r.bc.w;
    case 2: return &r.de.w;
    case 3: return &r.hl.w;
    case 4: return &r.ix;
    case 5: return &r.iy;
    case 6: return &r.sp;
    case 7: return &r.pc;
    case 8: return &r.af2;
    case 9: return &r.bc2;
    case 10: return &r.de2;
    case 11: return &r.hl2;
    default: return nullptr;
  }
}
// The 8-bit counterpart of Word. No row is answered by both, so callers can try one after the
// other and act on whichever is not null.
uint8_t* Byte(Z80Registers& r, int row) {
  switch (row) {
    case 12: return &r.i;
    case 13: return &r.r;
    case 14: return &r.im;
    case 15: return &r.iff1;
    case 16: return &r.iff2;
    default: return nullptr;
  }
}

// The width is a minimum: 0x3F with width 4 gives "003F", while a value with more digits is not
// cut.
QString Hex(uint32_t value, int width) {
  return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

// Goes from bit 7 down to bit 0, with a dot for a clear bit. For example 0x41 has bits 6 and 0 set
// and gives ".Z.....C".
QString FlagText(uint8_t f) {
  const char* letters = "SZ5H3PNC";
  QString text;
  for (int bit = 0; bit < 8; ++bit)
    text += (f & (0x80 >> bit)) != 0 ? QChar(letters[bit]) : QChar('.');
  return text;
}

// The view has no parent yet; the layout or dock it is put into takes ownership. Wrapping is off
// so that the columns of a dump stay aligned.
QPlainTextEdit* MonospaceText() {
  auto* view = new QPlainTextEdit;
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  return view;
}

// Anchored at the top left, so a picture keeps its place when the dock around it grows.
QLabel* PictureLabel() {
  auto* label = new QLabel;
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Sets a view's text only when it changed, keeping where it was scrolled to.
void SetText(QPlainTextEdit* view, const QString& text) {
  // Running views are refreshed up to once per tick, and setPlainText rebuilds the document and
  // drops the user's selection. Equal text therefore leaves the view untouched.
  if (view->toPlainText() == text) return;
  // Has to be read before setPlainText, which moves the view back to the top.
  const int scroll = view->verticalScrollBar()->value();
  view->setPlainText(text);
  view->verticalScrollBar()->setValue(scroll);
}

// The result of a parsed edit line. The address may be any 16-bit value; a target smaller than 64
// KiB, such as VRAM, needs its own range check.
struct ByteEdit {
  uint16_t address = 0;
  uint8_t value = 0;
};

// "ADDRESS=BYTE" as the edit lines take it: the address a name of `names` or a number, the
// byte a number.
std::optional<ByteEdit> ParseByteEdit(const QString& text, const SymbolTable& names) {
  // Splits at the first equals sign. Without one there is no edit at all, and the callers then
  // leave the typed text in place.
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  if (equals < 0) return std::nullopt;
  const std::optional<uint16_t> address =
      names.ResolveAddress(text.left(equals).trimmed().toStdString());
  // An empty table is used here so that a loaded name cannot be taken for the byte. The result
  // still has 16 bits, hence the check below: 0x100 is refused instead of being cut to 0.
  const std::optional<uint16_t> byte =
      SymbolTable().ResolveAddress(text.mid(equals + 1).trimmed().toStdString());
  if (!address || !byte || *byte > 0xFF) return std::nullopt;
  return ByteEdit{*address, static_cast<uint8_t>(*byte)};
}

}  // namespace

// The order matters: restoreState finds toolbars and docks by object name, so they have to exist
// before RestoreLayout, and the timer starts when there are views to update. The timer is a child
// of the window and goes with it.
DebuggerWindow::DebuggerWindow(MainWindow& mainWindow) : main(mainWindow) {
  setWindowTitle(QStringLiteral("Debugger"));
  setObjectName(QStringLiteral("debugger"));
  BuildViews();
  RestoreLayout();
  timer = new QTimer(this);
  timer->setInterval(kRefreshMs);
  connect(timer, &QTimer::timeout, this, &DebuggerWindow::OnTimer);
  timer->start();
}

DebuggerWindow::~DebuggerWindow() = default;

// Places the layout beside the settings file. With no settings path the result is empty, and both
// RestoreLayout and SaveLayout then do nothing.
QString DebuggerWindow::LayoutPath() {
  const std::string settings = SettingsFilePath();
  if (settings.empty()) return {};
  return QFileInfo(QString::fromStdString(settings)).absolutePath() +
         QStringLiteral("/debugger-layout");
}

// Runs once, from the constructor. The update methods use the widget members set here without null
// checks, so a view they draw must be created here.
void DebuggerWindow::BuildViews() {
  QToolBar* tools = addToolBar(QStringLiteral("Run"));
  tools->setObjectName(QStringLiteral("runToolBar"));
  // Ties a button to a member function that takes no arguments. The toolbar owns the action.
  const auto add = [this, tools](const char* text, const char* name,
                                 void (DebuggerWindow::*slot)()) {
    QAction* action = tools->addAction(QString::fromUtf8(text));
    action->setObjectName(QString::fromUtf8(name));
    connect(action, &QAction::triggered, this, slot);
  };
  add("Continue", "continue", &DebuggerWindow::Continue);
  add("Break", "break", &DebuggerWindow::Break);
  add("Step", "stepInto", &DebuggerWindow::StepInto);
  add("Step over", "stepOver", &DebuggerWindow::StepOver);
  add("Step out", "stepOut", &DebuggerWindow::StepOut);
  add("Run to selection", "runTo", &DebuggerWindow::RunToSelection);
  add("Load symbols...", "loadSymbols", &DebuggerWindow::LoadSymbols);

  auto* centre = new QWidget;
  auto* column = new QVBoxLayout(centre);
  status = new QLabel;
  status->setObjectName(QStringLiteral("status"));
  status->setWordWrap(true);
  column->addWidget(status);
  disassemblyAt = new QLineEdit;
  disassemblyAt->setObjectName(QStringLiteral("disassemblyAt"));
  disassemblyAt->setPlaceholderText(QStringLiteral("show the disassembly at (address or name)"));
  // Text that does not resolve to an address is ignored and stays in the field for correction.
  connect(disassemblyAt, &QLineEdit::returnPressed, this, [this] {
    if (const auto address =
            symbols.ResolveAddress(disassemblyAt->text().trimmed().toStdString())) {
      ShowDisassemblyAt(*address);
    }
  });
  column->addWidget(disassemblyAt);
  // The number of rows is fixed; UpdateDisassembly refills them in place and keeps the address of
  // each row in rowAddresses.
  disassembly = new QTableWidget(kDisassemblyRows, 4);
  disassembly->setObjectName(QStringLiteral("disassembly"));
  disassembly->setHorizontalHeaderLabels({QString(), QStringLiteral("Address"),
                                          QStringLiteral("Bytes"), QStringLiteral("Instruction")});
  disassembly->verticalHeader()->hide();
  disassembly->setEditTriggers(QAbstractItemView::NoEditTriggers);
  disassembly->setSelectionBehavior(QAbstractItemView::SelectRows);
  disassembly->setSelectionMode(QAbstractItemView::SingleSelection);
  disassembly->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  disassembly->horizontalHeader()->setStretchLastSection(true);
  disassembly->setColumnWidth(0, 28);
  connect(disassembly, &QTableWidget::cellClicked, this, &DebuggerWindow::OnDisassemblyClicked);
  column->addWidget(disassembly);
  setCentralWidget(centre);

  // The object name is what saveState stores for a dock, so changing one loses that dock's place
  // in saved layouts. The dock takes ownership of the widget.
  const auto dock = [this](const QString& title, const char* name, QWidget* widget,
                           Qt::DockWidgetArea area) {
    auto* d = new QDockWidget(title, this);
    d->setObjectName(QString::fromUtf8(name));
    d->setWidget(widget);
    addDockWidget(area, d);
    return d;
  };

  registers = new QTableWidget(static_cast<int>(std::size(kRegisterRows)), 1);
  registers->setObjectName(QStringLiteral("registers"));
  registers->setHorizontalHeaderLabels({QStringLiteral("Value")});
  QStringList names;
  for (const RegisterRow& row : kRegisterRows) names << QString::fromUtf8(row.name);
  registers->setVerticalHeaderLabels(names);
  registers->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  registers->horizontalHeader()->setStretchLastSection(true);
  // cellChanged also fires when the code itself sets an item, not just for the user's edits. The
  // `updating` flag lets the handler tell them apart.
  connect(registers, &QTableWidget::cellChanged, this, &DebuggerWindow::OnRegisterEdited);
  dock(QStringLiteral("Registers"), "registersDock", registers, Qt::LeftDockWidgetArea);

  auto* breakpointPane = new QWidget;
  auto* breakpointColumn = new QVBoxLayout(breakpointPane);
  breakpointList = new QTableWidget(0, 5);
  breakpointList->setObjectName(QStringLiteral("breakpoints"));
  breakpointList->setHorizontalHeaderLabels({QStringLiteral("On"), QStringLiteral("Kind"),
                                             QStringLiteral("Range"), QStringLiteral("Bank"),
                                             QStringLiteral("Value")});
  breakpointList->verticalHeader()->hide();
  breakpointList->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Stops text editing in the cells. The check box in the first column still works, since it
  // depends on the item's flags and not on the edit triggers.
  breakpointList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  connect(breakpointList, &QTableWidget::cellChanged, this, &DebuggerWindow::OnBreakpointChanged);
  breakpointColumn->addWidget(breakpointList);
  auto* form = new QHBoxLayout;
  breakpointKind = new QComboBox;
  breakpointKind->setObjectName(QStringLiteral("breakpointKind"));
  // Items are added in the order of the enum values, so the index in the box equals the kind;
  // AddBreakpointFromForm casts it straight back. The loop takes InvalidInstruction as the last
  // kind, so a kind placed after it would not be offered.
  for (int kind = 0; kind <= static_cast<int>(BreakpointKind::InvalidInstruction); ++kind) {
    breakpointKind->addItem(
        QString::fromLatin1(BreakpointKindName(static_cast<BreakpointKind>(kind))));
  }
  breakpointRange = new QLineEdit;
  breakpointRange->setObjectName(QStringLiteral("breakpointRange"));
  breakpointRange->setPlaceholderText(QStringLiteral("address or first-last"));
  breakpointBank = new QLineEdit;
  breakpointBank->setPlaceholderText(QStringLiteral("bank"));
  breakpointValue = new QLineEdit;
  breakpointValue->setObjectName(QStringLiteral("breakpointValue"));
  breakpointValue->setPlaceholderText(QStringLiteral("= byte"));
  auto* addButton = new QPushButton(QStringLiteral("Add"));
  addButton->setObjectName(QStringLiteral("addBreakpoint"));
  auto* removeButton = new QPushButton(QStringLiteral("Remove"));
  connect(addButton, &QPushButton::clicked, this, &DebuggerWindow::AddBreakpointFromForm);
  connect(breakpointRange, &QLineEdit::returnPressed, this, &DebuggerWindow::AddBreakpointFromForm);
  connect(removeButton, &QPushButton::clicked, this, &DebuggerWindow::RemoveSelectedBreakpoint);
  for (QWidget* w : std::initializer_list<QWidget*>{breakpointKind, breakpointRange, breakpointBank,
                                                    breakpointValue, addButton, removeButton}) {
    form->addWidget(w);
  }
  breakpointColumn->addLayout(form);
  dock(QStringLiteral("Breakpoints"), "breakpointsDock", breakpointPane, Qt::BottomDockWidgetArea);

  auto* memoryPane = new QWidget;
  auto* memoryColumn = new QVBoxLayout(memoryPane);
  memoryBank = new QLabel;
  memoryView = MonospaceText();
  memoryView->setObjectName(QStringLiteral("memory"));
  memoryEdit = new QLineEdit;
  memoryEdit->setObjectName(QStringLiteral("memoryEdit"));
  memoryEdit->setPlaceholderText(QStringLiteral("ADDRESS=BYTE, while stopped"));
  connect(memoryEdit, &QLineEdit::returnPressed, this, &DebuggerWindow::EditMemoryFromForm);
  memoryColumn->addWidget(memoryBank);
  memoryColumn->addWidget(memoryView);
  memoryColumn->addWidget(memoryEdit);
  dock(QStringLiteral("Memory"), "memoryDock", memoryPane, Qt::RightDockWidgetArea);

  auto* vramPane = new QWidget;
  auto* vramColumn = new QVBoxLayout(vramPane);
  vramView = MonospaceText();
  vramView->setObjectName(QStringLiteral("vram"));
  vramEdit = new QLineEdit;
  vramEdit->setObjectName(QStringLiteral("vramEdit"));
  vramEdit->setPlaceholderText(QStringLiteral("ADDRESS=BYTE, while stopped"));
  connect(vramEdit, &QLineEdit::returnPressed, this, &DebuggerWindow::EditVramFromForm);
  vramColumn->addWidget(vramView);
  vramColumn->addWidget(vramEdit);
  dock(QStringLiteral("VRAM"), "vramDock", vramPane, Qt::RightDockWidgetArea);
  vdpView = MonospaceText();
  vdpView->setObjectName(QStringLiteral("vdp"));
  dock(QStringLiteral("Video chip"), "vdpDock", vdpView, Qt::LeftDockWidgetArea);
  patternView = PictureLabel();
  patternView->setObjectName(QStringLiteral("patterns"));
  dock(QStringLiteral("Patterns"), "patternsDock", patternView, Qt::RightDockWidgetArea);
  nameTableView = PictureLabel();
  nameTableView->setObjectName(QStringLiteral("nameTable"));
  dock(QStringLiteral("Name table"), "nameTableDock", nameTableView, Qt::RightDockWidgetArea);
  auto* spritePane = new QWidget;
  auto* spriteColumn = new QVBoxLayout(spritePane);
  spriteView = PictureLabel();
  spriteView->setObjectName(QStringLiteral("sprites"));
  spriteText = MonospaceText();
  spriteColumn->addWidget(spriteView);
  spriteColumn->addWidget(spriteText);
  dock(QStringLiteral("Sprites"), "spritesDock", spritePane, Qt::RightDockWidgetArea);
  soundView = MonospaceText();
  soundView->setObjectName(QStringLiteral("sound"));
  dock(QStringLiteral("Sound chips"), "soundDock", soundView, Qt::LeftDockWidgetArea);
}

// Every failure returns before anything is applied, which leaves the arrangement made by
// BuildViews.
void DebuggerWindow::RestoreLayout() {
  const QString path = LayoutPath();
  if (path.isEmpty()) return;
  const ImageData file = ReadImageFile(path.toStdString(), kMaxLayoutBytes);
  if (!file.data) return;
  const QByteArray bytes(reinterpret_cast<const char*>(file.data.get()),
                         static_cast<qsizetype>(file.length));
  QDataStream in(bytes);
  quint32 magic = 0;
  quint32 version = 0;
  QByteArray geometry;
  QByteArray state;
  in >> magic >> version >> geometry >> state;
  // The stream status catches a file that ends early, and the magic and version catch foreign or
  // differently numbered ones. Both saved blocks are opaque to this code, so these checks come
  // before Qt is given them.
  if (in.status() != QDataStream::Ok || magic != kLayoutMagic || version != kLayoutVersion) return;
  restoreGeometry(geometry);
  restoreState(state, static_cast<int>(kLayoutVersion));
}

// Writes magic, version, geometry and state in exactly the order RestoreLayout reads them.
// QDataStream is big-endian by default, so the file begins with the bytes 5A 57 44 4C.
void DebuggerWindow::SaveLayout() const {
  const QString path = LayoutPath();
  if (path.isEmpty()) return;
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << kLayoutMagic << kLayoutVersion << saveGeometry()
      << saveState(static_cast<int>(kLayoutVersion));
  // A layout that cannot be kept costs only the layout: the window still closes.
  std::string problem;
  WriteFileAtomically(path.toStdString(), reinterpret_cast<const uint8_t*>(bytes.constData()),
                      static_cast<size_t>(bytes.size()), &problem);
}

// The game does not stay stopped behind a closed window: it goes on, and the breakpoints
// stay (a stop opens the window again).
void DebuggerWindow::closeEvent(QCloseEvent* event) {
  SaveLayout();
  // Continue is used rather than Resume because it also cancels a pending step, which could
  // otherwise stop the game again right after the window closes.
  if (Stopped()) Continue();
  QMainWindow::closeEvent(event);
}

// Asks the main window afresh each time. This can differ from snapshot.stopped, which tells how
// things stood at the last capture.
bool DebuggerWindow::Stopped() const {
  return main.DebuggerStopped();
}

// Refreshes explicitly because OnTimer does nothing while the game is stopped; without that the
// views would keep showing an earlier frame.
void DebuggerWindow::ShowAtStop() {
  show();
  raise();
  activateWindow();
  Refresh();
  disassembly->setFocus();
}

// While stopped, a periodic refresh would replace the table items and with them a cell the user is
// editing. While running, comparing frame numbers limits the work to one refresh per new frame,
// however often the timer fires.
void DebuggerWindow::OnTimer() {
  if (!isVisible() || Stopped()) return;
  if (main.FramesRun() == snapshotFrame) return;
  Refresh();
}

// The lock is held just for the copy. Formatting dumps and pictures takes far longer and works on
// the snapshot, so it does not hold up the emulation. Callers release the lock before calling, as
// it is taken here.
void DebuggerWindow::Refresh() {
  main.LockEmulation();
  snapshot.Capture(main.Session(), symbols.Empty() ? nullptr : &symbols);
  main.UnlockEmulation();
  snapshotFrame = main.FramesRun();
  UpdateViews();
}

void DebuggerWindow::UpdateViews() {
  // Filling the tables fires cellChanged. Without this flag the handlers would take the new items
  // for user edits and call Refresh, which would fill the tables again, without end.
  updating = true;
  const bool stopped = Stopped();
  // The fallback text covers a main window that reports a stop the snapshot has not recorded.
  status->setText(stopped ? (snapshot.stopped ? snapshot.stopText : QStringLiteral("stopped"))
                          : QStringLiteral("running"));
  UpdateRegisters();
  UpdateDisassembly();
  UpdateBreakpoints();
  memoryBank->setText(
      snapshot.banked
          ? QStringLiteral("bank %1 of %2 at C000-FFFF").arg(snapshot.bank).arg(snapshot.banks)
          : QStringLiteral("no banks"));
  // The dump is costly, so a hidden view is skipped while the game runs. At a stop it is filled
  // even when hidden: no timer refresh follows, and a dock opened later would otherwise show old
  // contents.
  if (memoryView->isVisible() || stopped) {
    SetText(memoryView, snapshot_views::HexDump(snapshot.memory.data(), 0, Z80Cpu::kMemorySize));
  }
  if (vramView->isVisible() || stopped) {
    SetText(vramView, snapshot_views::HexDump(snapshot.vram.data(), 0, 0x4000));
  }
  SetText(vdpView, snapshot_views::VdpText(snapshot));
  SetText(spriteText, snapshot_views::SpriteText(snapshot));
  SetText(soundView, snapshot_views::SoundText(snapshot));
  patternView->setPixmap(QPixmap::fromImage(snapshot_views::PatternImage(snapshot)));
  nameTableView->setPixmap(QPixmap::fromImage(snapshot_views::NameTableImage(snapshot)));
  spriteView->setPixmap(QPixmap::fromImage(snapshot_views::SpriteImage(snapshot)));
  updating = false;
}

void DebuggerWindow::UpdateRegisters() {
  // Word and Byte hand out writable pointers; working on a copy keeps the snapshot as captured.
  Z80Registers r = snapshot.regs;
  const bool editable = Stopped();
  for (int row = 0; row < registers->rowCount(); ++row) {
    QString text;
    if (uint16_t* word = Word(r, row)) text = Hex(*word, 4);
    if (uint8_t* byte = Byte(r, row)) text = Hex(*byte, kRegisterRows[row].width);
    // The low byte of AF holds the flags.
    if (row == kFlagsRow) text = FlagText(r.af.b.l);
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Edits are possible only at a stop, since a running CPU would soon overwrite them and the
    // next refresh would replace the cell.
    if (editable && row != kFlagsRow) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    // The table takes ownership of the new item and deletes the one it replaces, so pointers to
    // items must not be kept across a refresh.
    registers->setItem(row, 0, item);
  }
}

// Gives -1 for a row that shows no instruction, including the -1 that Qt reports as the current
// row when there is none. Real addresses are 0 to 65535, so the two cannot be confused.
int DebuggerWindow::RowAddress(int row) const {
  return row >= 0 && row < disassemblyCount ? rowAddresses[row] : -1;
}

// Decides where the listing starts, then decodes forward from there. The first part reads
// rowAddresses as the previous call left them, so it has to come before the loop that overwrites
// them.
void DebuggerWindow::UpdateDisassembly() {
  const uint16_t pc = snapshot.regs.pc;
  // The view stays where it is while PC is in its first rows, so that steps do not scroll it.
  bool inView = disassemblyPinned && pinnedPc == pc;
  // The last four rows do not count as in view, so some following instructions stay visible. With
  // 20 rows, for instance, PC in rows 0 to 15 leaves the view alone, and in row 16 it makes PC the
  // new first row.
  for (int row = 0; row + 4 < disassemblyCount; ++row) inView |= rowAddresses[row] == pc;
  if (!inView) {
    disassemblyStart = pc;
    disassemblyPinned = false;
  }
  DisassemblyOptions options;
  options.symbols = symbols.Empty() ? nullptr : &symbols;
  const Disassembler disassembler(options);
  const MachineSnapshot& s = snapshot;
  uint16_t address = disassemblyStart;
  disassemblyCount = kDisassemblyRows;
  for (int row = 0; row < kDisassemblyRows; ++row) {
    const DisassembledInstruction instruction =
        disassembler.Disassemble(address, [&s](uint16_t at) { return s.Read(at); });
    rowAddresses[row] = address;
    bool marked = false;
    // A breakpoint may span a range, both ends included, so one breakpoint can mark several rows.
    // Disabled ones and other kinds leave no mark.
    for (const Breakpoint& b : snapshot.breakpoints) {
      marked |= b.kind == BreakpointKind::Instruction && b.enabled && b.first <= address &&
                address <= b.last;
    }
    QString bytes;
    for (int i = 0; i < instruction.length; ++i) bytes += Hex(instruction.bytes[i], 2) + ' ';
    QString label;
    if (!symbols.Empty()) {
      if (const std::string* name = symbols.NameAt(address))
        label = QString::fromStdString(*name) + ": ";
    }
    // Both signs can stand in one cell, when PC is at a breakpoint.
    const QString mark = QString(marked ? QStringLiteral("●") : QString()) +
                         (address == pc ? QStringLiteral("▶") : QString());
    const QString cells[4] = {mark, Hex(address, 4), bytes.trimmed(),
                              label + QString::fromStdString(instruction.text)};
    for (int column = 0; column < 4; ++column) {
      auto* item = new QTableWidgetItem(cells[column]);
      if (address == pc) item->setBackground(QColor(255, 240, 160));
      disassembly->setItem(row, column, item);
    }
    // The cast wraps at the end of memory: three bytes at FFFE lead on to 0001. Advancing by at
    // least one keeps a zero length from repeating the same address in the remaining rows.
    address = static_cast<uint16_t>(address + std::max<int>(instruction.length, 1));
  }
}

void DebuggerWindow::UpdateBreakpoints() {
  breakpointList->setRowCount(static_cast<int>(snapshot.breakpoints.size()));
  int row = 0;
  for (const Breakpoint& b : snapshot.breakpoints) {
    auto* on = new QTableWidgetItem;
    on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    on->setCheckState(b.enabled ? Qt::Checked : Qt::Unchecked);
    // The id ties the row to its breakpoint. Handlers use it instead of the row number, which may
    // no longer match the debugger's list.
    on->setData(Qt::UserRole, b.id);
    breakpointList->setItem(row, 0, on);
    // These two kinds are not tied to an address, so their range cell stays empty.
    const bool ranged =
        b.kind != BreakpointKind::LostVramAccess && b.kind != BreakpointKind::InvalidInstruction;
    const QString range = !ranged             ? QString()
                          : b.first == b.last ? Hex(b.first, 4)
                                              : Hex(b.first, 4) + '-' + Hex(b.last, 4);
    // A negative bank or value means that the breakpoint does not test it, and is shown as an
    // empty cell.
    const QString cells[4] = {QString::fromLatin1(BreakpointKindName(b.kind)), range,
                              b.bank >= 0 ? QString::number(b.bank) : QString(),
                              b.value >= 0 ? Hex(static_cast<uint32_t>(b.value), 2) : QString()};
    for (int column = 0; column < 4; ++column) {
      breakpointList->setItem(row, column + 1, new QTableWidgetItem(cells[column]));
    }
    ++row;
  }
}

// Writes the typed hexadecimal number to the live CPU, not to the snapshot. Extra high digits are
// dropped by the cast: 12345 typed for BC stores 2345.
void DebuggerWindow::OnRegisterEdited(int row, int column) {
  if (updating || column != 0 || !Stopped()) return;
  bool ok = false;
  const uint32_t value = registers->item(row, 0)->text().toUInt(&ok, 16);
  if (ok) {
    main.LockEmulation();
    Z80Registers& r = main.Machine().GetCpu().regs;
    if (uint16_t* word = Word(r, row)) *word = static_cast<uint16_t>(value);
    if (uint8_t* byte = Byte(r, row)) *byte = static_cast<uint8_t>(value);
    main.UnlockEmulation();
  }
  // Runs also when the text was not a number, which puts the register's real value back into the
  // cell.
  Refresh();
}

void DebuggerWindow::OnDisassemblyClicked(int row, int column) {
  // The first column holds the breakpoint marks; clicks in the others merely select the row, for
  // example for RunToSelection.
  if (column != 0 || RowAddress(row) < 0) return;
  ToggleBreakpoint(static_cast<uint16_t>(RowAddress(row)));
}

// Redraws from the existing snapshot without capturing a new one. Remembering the present PC lets
// UpdateDisassembly hold this place until the program moves.
void DebuggerWindow::ShowDisassemblyAt(uint16_t address) {
  disassemblyStart = address;
  disassemblyPinned = true;
  pinnedPc = snapshot.regs.pc;
  updating = true;
  UpdateDisassembly();
  updating = false;
}

// Looks for a breakpoint on exactly this address, enabled or not. A range that merely covers the
// address is left alone, and a single-address breakpoint is added beside it. An id of 0 stands for
// none found.
void DebuggerWindow::ToggleBreakpoint(uint16_t address) {
  main.LockEmulation();
  MachineDebugger& debugger = main.Session().Debugger();
  int found = 0;
  for (const Breakpoint& b : debugger.GetBreakpoints()) {
    if (b.kind == BreakpointKind::Instruction && b.first == address && b.last == address)
      found = b.id;
  }
  if (found != 0) {
    debugger.Remove(found);
  } else {
    // In the banked window one address means different code in each bank, so the new breakpoint is
    // bound to the bank shown in the snapshot. Elsewhere, or without banks, -1 leaves the bank
    // open.
    const int32_t bank = address >= MachineDebugger::kBankedWindow && snapshot.banked
                             ? static_cast<int32_t>(snapshot.bank)
                             : -1;
    debugger.Add({BreakpointKind::Instruction, address, address, bank});
  }
  main.UnlockEmulation();
  Refresh();
}

// Needs no stop: the lock is enough to switch a breakpoint while the game runs.
void DebuggerWindow::OnBreakpointChanged(int row, int column) {
  if (updating || column != 0) return;
  QTableWidgetItem* item = breakpointList->item(row, 0);
  main.LockEmulation();
  main.Session().Debugger().SetEnabled(item->data(Qt::UserRole).toInt(),
                                       item->checkState() == Qt::Checked);
  main.UnlockEmulation();
  Refresh();
}

// Checks all fields before taking the lock, so bad input adds nothing and leaves the form as
// typed.
void DebuggerWindow::AddBreakpointFromForm() {
  Breakpoint b;
  b.kind = static_cast<BreakpointKind>(breakpointKind->currentIndex());
  const QString text = breakpointRange->text().trimmed();
  // The search starts at index 1, so a leading dash is not taken as the separator. "C000-C0FF"
  // splits into C000 and C0FF; without a dash both ends come from the same text, giving a single
  // address.
  const qsizetype dash = text.indexOf(QLatin1Char('-'), 1);
  const std::string first = (dash > 0 ? text.left(dash) : text).toStdString();
  const std::string last = (dash > 0 ? text.mid(dash + 1) : text).toStdString();
  const bool ranged =
      b.kind != BreakpointKind::LostVramAccess && b.kind != BreakpointKind::InvalidInstruction;
  if (ranged) {
    const std::optional<uint16_t> from = symbols.ResolveAddress(first);
    const std::optional<uint16_t> to = symbols.ResolveAddress(last);
    if (!from || !to) {
      status->setText(QStringLiteral("not an address: ") + text);
      return;
    }
    b.first = *from;
    b.last = *to;
  }
  bool ok = true;
  // The bank is read as decimal, matching how the list shows it. An empty field leaves the
  // breakpoint's default.
  if (!breakpointBank->text().trimmed().isEmpty()) b.bank = breakpointBank->text().toInt(&ok);
  QString value = breakpointValue->text().trimmed();
  if (value.startsWith(QLatin1Char('='))) value = value.mid(1).trimmed();
  if (ok && !value.isEmpty()) {
    // As in ParseByteEdit, the empty table keeps names out and the limit refuses anything above
    // FF. The equals sign in front is optional.
    const std::optional<uint16_t> byte = SymbolTable().ResolveAddress(value.toStdString());
    ok = byte && *byte <= 0xFF;
    if (ok) b.value = static_cast<int16_t>(*byte);
  }
  if (!ok) {
    status->setText(QStringLiteral("not a bank or a byte"));
    return;
  }
  main.LockEmulation();
  main.Session().Debugger().Add(b);
  main.UnlockEmulation();
  // Kind, bank and value stay, so several similar breakpoints can be entered in a row.
  breakpointRange->clear();
  Refresh();
}

void DebuggerWindow::RemoveSelectedBreakpoint() {
  const int row = breakpointList->currentRow();
  // There is no current row when nothing has been selected or the list is empty.
  if (row < 0 || breakpointList->item(row, 0) == nullptr) return;
  main.LockEmulation();
  main.Session().Debugger().Remove(breakpointList->item(row, 0)->data(Qt::UserRole).toInt());
  main.UnlockEmulation();
  Refresh();
}

// A refused edit, whether malformed or made while the game runs, leaves the text in the field;
// clearing it is the sign that the byte was written.
void DebuggerWindow::EditMemoryFromForm() {
  const std::optional<ByteEdit> edit = ParseByteEdit(memoryEdit->text(), symbols);
  if (!Stopped() || !edit) return;
  main.LockEmulation();
  main.Machine().GetCpu().WriteMemory(edit->address, edit->value);
  main.UnlockEmulation();
  memoryEdit->clear();
  Refresh();
}

void DebuggerWindow::EditVramFromForm() {
  // The program's names are CPU addresses: VRAM takes numbers only.
  const std::optional<ByteEdit> edit = ParseByteEdit(vramEdit->text(), SymbolTable());
  // VRAM is smaller than the 16-bit range the parser accepts, so the address is checked before the
  // write.
  if (!Stopped() || !edit || edit->address >= VideoProcessor::kVramSize) return;
  main.LockEmulation();
  main.Machine().GetVideoProcessor().PokeVram(edit->address, edit->value);
  main.UnlockEmulation();
  vramEdit->clear();
  Refresh();
}

// Adds to the names already loaded, so symbols from several files can be used together. A file
// with a parse problem contributes nothing, as the check comes before the first Add.
void DebuggerWindow::LoadSymbols() {
  const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load symbols"));
  if (path.isEmpty()) return;
  const ImageData file = ReadTextFile(path.toStdString(), kMaxSymbolBytes);
  if (!file.data) {
    status->setText(
        QStringLiteral("cannot read %1: %2").arg(path, QString::fromStdString(file.problem)));
    return;
  }
  const SymbolFile parsed = ParseSymbolFile(
      std::string_view(reinterpret_cast<const char*>(file.data.get()), file.length));
  if (!parsed.problem.empty()) {
    status->setText(QStringLiteral("%1: %2").arg(path, QString::fromStdString(parsed.problem)));
    return;
  }
  for (const Symbol& symbol : parsed.symbols.All()) symbols.Add(symbol.address, symbol.name);
  Refresh();
}

// Sets the text itself because the views are not redrawn until another frame has run.
void DebuggerWindow::Resume() {
  main.ResumeFromDebugger();
  status->setText(QStringLiteral("running"));
}

void DebuggerWindow::Continue() {
  main.LockEmulation();
  main.Session().Debugger().CancelStep();
  main.UnlockEmulation();
  Resume();
}

// Uses the same request as StepInto, but without Resume, since the game is already running and
// stops by itself when the step is done. When already stopped it returns, so no step is left
// waiting for the next Continue.
void DebuggerWindow::Break() {
  if (Stopped()) return;
  main.LockEmulation();
  main.Session().Debugger().StepInto();
  main.UnlockEmulation();
}

// The request is placed before Resume; the other way round the game could run on past the
// instruction. StepOver, StepOut and RunToSelection keep the same order.
void DebuggerWindow::StepInto() {
  main.LockEmulation();
  main.Session().Debugger().StepInto();
  main.UnlockEmulation();
  Resume();
}

void DebuggerWindow::StepOver() {
  main.LockEmulation();
  main.Session().Debugger().StepOver();
  main.UnlockEmulation();
  Resume();
}

void DebuggerWindow::StepOut() {
  main.LockEmulation();
  main.Session().Debugger().StepOut();
  main.UnlockEmulation();
  Resume();
}

// Takes the address from the selected row of the listing. With no row selected it does nothing,
// and the game stays as it was.
void DebuggerWindow::RunToSelection() {
  const int address = RowAddress(disassembly->currentRow());
  if (address < 0) return;
  main.LockEmulation();
  main.Session().Debugger().RunTo(static_cast<uint16_t>(address));
  main.UnlockEmulation();
  Resume();
}
