// SPDX-License-Identifier: MIT
// The debugger's window (Tools > Debugger...): a window of its own with docks for the
// registers and flags (editable while stopped), the disassembly around PC with the
// breakpoints' marks (a click in the mark column sets or clears one), the breakpoint list
// with its conditions, the memory as the CPU sees it (with the bank) and VRAM as hex, the
// video chip's registers decoded, the pattern table, the name table and the sprites drawn
// as the chip would, the sprites' attributes with the fifth-sprite and collision flags, and
// the sound chips' registers; the toolbar continues, breaks and steps.
//
// The views show a MachineSnapshot: while the emulation runs, copied under EmulationLock at
// most once a frame (a timer looks whether a frame has passed), so that the emulation is
// held only for the copy; while stopped, after each command. The dock layout and the
// window's place are kept in a file beside the settings file (LayoutPath), read when the
// window is made and written when it closes; a file that cannot be read or is not a layout
// leaves the default layout.
//
// Threads: the user-interface thread only.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>

#include "core/debug/symbols.h"
#include "frontends/desktop/debugger/machine_snapshot.h"

class MainWindow;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;
class QTimer;

class DebuggerWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Rows of the disassembly view.
  static constexpr int kDisassemblyRows = 32;

  explicit DebuggerWindow(MainWindow& main);
  ~DebuggerWindow() override;

  // <settings directory>/debugger-layout; empty without a configuration directory.
  static QString LayoutPath();

  // Shown and raised, the views at the stop.
  void ShowAtStop();
  // A fresh snapshot now (under EmulationLock) and the views redrawn.
  void Refresh();

  // The commands (the toolbar's): on from the stop; a step from where it stands.
  void Continue();
  void Break();
  void StepInto();
  void StepOver();
  void StepOut();
  void RunToSelection();
  // Sets or clears the instruction breakpoint at `address`.
  void ToggleBreakpoint(uint16_t address);
  // The disassembly from `address` on (until PC leaves the rows shown).
  void ShowDisassemblyAt(uint16_t address);

  const MachineSnapshot& Snapshot() const { return snapshot; }
  QTableWidget* Registers() const { return registers; }
  QTableWidget* Disassembly() const { return disassembly; }
  QTableWidget* BreakpointList() const { return breakpointList; }
  QLabel* PatternView() const { return patternView; }
  QLabel* NameTableView() const { return nameTableView; }
  QLabel* SpriteView() const { return spriteView; }
  QPlainTextEdit* VdpView() const { return vdpView; }
  QPlainTextEdit* MemoryView() const { return memoryView; }
  QPlainTextEdit* VramView() const { return vramView; }
  QLineEdit* MemoryEdit() const { return memoryEdit; }
  QLineEdit* VramEdit() const { return vramEdit; }
  // The address of the disassembly view's row (-1 past the rows).
  int RowAddress(int row) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildViews();
  void RestoreLayout();
  void SaveLayout() const;
  void OnTimer();
  void UpdateViews();
  void UpdateRegisters();
  void UpdateDisassembly();
  void UpdateBreakpoints();
  void OnRegisterEdited(int row, int column);
  void OnDisassemblyClicked(int row, int column);
  void OnBreakpointChanged(int row, int column);
  void AddBreakpointFromForm();
  void RemoveSelectedBreakpoint();
  void EditMemoryFromForm();
  void EditVramFromForm();
  void LoadSymbols();
  // Lets the emulation go on after a debugger command set under EmulationLock.
  void Resume();
  bool Stopped() const;

  MainWindow& main;
  SymbolTable symbols;
  MachineSnapshot snapshot;
  uint64_t snapshotFrame = ~uint64_t{0};
  uint16_t disassemblyStart = 0;
  int disassemblyCount = 0;
  uint16_t rowAddresses[kDisassemblyRows] = {};
  QTimer* timer = nullptr;
  QLabel* status = nullptr;
  QTableWidget* registers = nullptr;
  QTableWidget* disassembly = nullptr;
  QTableWidget* breakpointList = nullptr;
  QComboBox* breakpointKind = nullptr;
  QLineEdit* breakpointRange = nullptr;
  QLineEdit* breakpointBank = nullptr;
  QLineEdit* breakpointValue = nullptr;
  QPlainTextEdit* memoryView = nullptr;
  QLabel* memoryBank = nullptr;
  QLineEdit* memoryEdit = nullptr;
  QLineEdit* disassemblyAt = nullptr;
  QPlainTextEdit* vramView = nullptr;
  QLineEdit* vramEdit = nullptr;
  QPlainTextEdit* vdpView = nullptr;
  QPlainTextEdit* spriteText = nullptr;
  QPlainTextEdit* soundView = nullptr;
  QLabel* patternView = nullptr;
  QLabel* nameTableView = nullptr;
  QLabel* spriteView = nullptr;
  bool updating = false;
  // The disassembly stays at an address asked for until PC moves.
  bool disassemblyPinned = false;
  uint16_t pinnedPc = 0;
};
