// SPDX-License-Identifier: MIT
// Sound > Record music: both chips' writes from the command on, into the VGM file the user
// names, written when the recording stops (the command again, or the program's end).
#include "frontends/desktop/music_commands.h"

#include <QFileDialog>
#include <QFileInfo>

#include "frontends/desktop/display/display_widget.h"
#include "frontends/desktop/main_window.h"
#include "host/files/image_file.h"
#include "resources/string_table.h"

// Runs the dialog modally inside exec() and hands back an empty string for a cancel, which
// OnRecordMusic tests before it treats a recording as begun.
std::string AskMusicPath(MainWindow& owner) {
  QFileDialog dialog(&owner,
                     QString::fromStdString(StringTable::Get(StringTable::kMusicDialogTitle)),
                     QString::fromStdString(owner.LastCartridgeDirectory),
                     QString::fromStdString(StringTable::Get(StringTable::kMusicFilter)));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setDefaultSuffix(QStringLiteral("vgm"));
  // The empty-list test comes first because first() needs at least one element.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first().toStdString();
}

// One command both starts and stops: a recording under way is ended and saved, and the dialog is
// not shown.
void MainWindow::OnRecordMusic() {
  if (music.IsRecording()) {
    StopMusicRecording();
    return;
  }
  std::string path;
  // Asking and starting share one held run. The path is captured by reference, so the code after
  // it can tell an answer from a cancel.
  RunWithEmulationHeld([this, &path] {
    // With no dialog function set, the path stays empty and the command does nothing.
    if (askMusicPath) path = askMusicPath(*this);
    if (!path.empty()) music.Start(machine);
  });
  if (path.empty()) return;
  // Kept until the stop, since StopMusicRecording writes the file and needs the name then.
  musicPath = path;
  if (displayWidget != nullptr) {
    displayWidget->ShowNote(QString::fromStdString(
        StringTable::Format(StringTable::kNoteMusicRecording,
                            QFileInfo(QString::fromStdString(path)).fileName().toStdString())));
  }
}

void MainWindow::StopMusicRecording() {
  if (!music.IsRecording()) return;
  // The lock covers just the stop. Save runs after the unlock, so a slow disk does not keep the
  // lock held.
  LockEmulation();
  music.Stop();
  UnlockEmulation();
  std::string problem;
  if (music.Save(musicPath, &problem)) {
    if (displayWidget != nullptr) {
      displayWidget->ShowNote(QString::fromStdString(StringTable::Format(
          StringTable::kNoteMusicSaved,
          QFileInfo(QString::fromStdString(musicPath)).fileName().toStdString())));
    }
    return;
  }
  std::string text = StringTable::Format(StringTable::kMsgMusicNotSaved, musicPath);
  text += ' ';
  text += ProblemSentence(problem);
  ++modalDepth;
  messages.ShowError(text);
  FinishModal();
}
