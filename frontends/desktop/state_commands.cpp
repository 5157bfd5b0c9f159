// SPDX-License-Identifier: MIT
// Save state and Load state: the slot commands, their menu items, and the window's side of
// fast-forward and rewind (the held keys, the muting, the steps back).
#include <QAction>
#include <QIcon>
#include <QPixmap>

#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/state_slots.h"
#include "host/files/image_file.h"
#include "resources/string_table.h"

namespace {

constexpr size_t kStateTextCapacity = 512;

// "Slot &3   2024-12-25 14:03:07\tShift+F3"; slot 10's mnemonic is its 0.
QString SlotText(int slot, const StateSlots::Info& info, bool save) {
  QString text = slot == 10 ? QStringLiteral("Slot 1&0") : QStringLiteral("Slot &%1").arg(slot);
  text += QStringLiteral("   ");
  text += info.used ? info.saved.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                    : QStringLiteral("(empty)");
  text += save ? QStringLiteral("\tShift+F%1").arg(slot) : QStringLiteral("\tF%1").arg(slot);
  return text;
}

}  // namespace

bool MainWindow::CartridgeDigestOf(CartridgeDigest* digest) const {
  if (session.HasCartridge() && digest != nullptr) *digest = session.GetCartridgeDigest();
  return session.HasCartridge();
}

void MainWindow::UpdateStateItem(QAction* item, int command) {
  const bool save = IsSlotCommand(command, Command::kSaveState);
  if (!save && !IsSlotCommand(command, Command::kLoadState)) return;
  const int slot = command - (save ? Command::kSaveState : Command::kLoadState) + 1;
  const StateSlots::Info info = session.HasCartridge()
                                    ? StateSlots::Read(session.GetCartridgeDigest(), slot)
                                    : StateSlots::Info{};
  item->setText(SlotText(slot, info, save));
  // Without a cartridge there is nothing to keep; an empty slot has nothing to load.
  item->setEnabled(session.HasCartridge() && (save || info.used));
  // A load shows the moment it goes back to.
  if (!save) {
    const QImage picture =
        info.used ? StateSlots::ReadPicture(session.GetCartridgeDigest(), slot) : QImage();
    item->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
  }
}

void MainWindow::ShowStateNote(int note, int slot) {
  if (displayWidget == nullptr) return;
  displayWidget->ShowNote(QString::fromStdString(StringTable::Format(note, std::to_string(slot))));
}

void MainWindow::ShowStateProblem(int message, int slot, const std::string& problem) {
  std::string text = StringTable::Format(message, std::to_string(slot));
  if (text.size() >= kStateTextCapacity) text.resize(kStateTextCapacity - 1);
  text += ' ';
  text += ProblemSentence(problem);
  ++modalDepth;
  messages.ShowError(text);
  FinishModal();
}

void MainWindow::OnSaveState(int slot) {
  if (!session.HasCartridge()) return;
  std::string problem;
  LockEmulation();
  const bool saved = StateSlots::Save(machine, session.GetCartridgeDigest(), slot, &problem);
  UnlockEmulation();
  if (saved) {
    ShowStateNote(StringTable::kNoteStateSaved, slot);
  } else {
    ShowStateProblem(StringTable::kMsgStateNotSaved, slot, problem);
  }
}

// An empty slot is no failure (its menu item is grey): a note says so, not an error box.
void MainWindow::OnLoadState(int slot) {
  if (!session.HasCartridge()) return;
  if (!StateSlots::Read(session.GetCartridgeDigest(), slot).used) {
    ShowStateNote(StringTable::kNoteSlotEmpty, slot);
    return;
  }
  std::string problem;
  LockEmulation();
  const bool loaded = StateSlots::Load(machine, session.GetCartridgeDigest(), slot, &problem);
  // Paused, the worker only repaints: the loaded picture is drawn here.
  if (loaded) PresentNow();
  UnlockEmulation();
  if (loaded) {
    ShowStateNote(StringTable::kNoteStateLoaded, slot);
  } else {
    ShowStateProblem(StringTable::kMsgStateNotLoaded, slot, problem);
  }
}

void MainWindow::PresentNow() {
  FrameCountdown.store(1);
  PresentFrame(true);
}

void MainWindow::UpdateMute() {
  audio.SetMuted(AppActive.load() == 0 || timeControls.FastForwarding() ||
                 timeControls.RewindHeld() || Paused.load() != 0 || emulationHeld);
}

bool MainWindow::OnTimeKey(uint32_t xkbCode, bool pressed) {
  if (xkbCode == TimeControls::kFastForwardKey) {
    timeControls.SetFastForwardHeld(pressed);
  } else if (xkbCode == TimeControls::kRewindKey) {
    timeControls.SetRewindHeld(pressed);
  } else {
    return false;
  }
  UpdateMute();
  return true;
}

bool MainWindow::Rewinding() {
  return timeControls.RewindHeld();
}

// Each step shows the state it loads; an empty ring shows the oldest state until the key is
// let go. The steps keep real time on the worker, and in idle passes with the speed locked.
bool MainWindow::RewindStep() {
  if (timeControls.StepBack(machine)) PresentNow();
  return LockCPUSpeed != 0;
}
