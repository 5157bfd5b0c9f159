// SPDX-License-Identifier: MIT
// The chooser of a zip archive that holds several cartridge images: their names in a list,
// the first chosen, OK (or a double click) runs the chosen one, Cancel none.
//
// Threads: user-interface thread only.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

class ArchiveEntryDialog : public QDialog {
  Q_OBJECT

 public:
  ArchiveEntryDialog(QWidget* owner, const std::string& archive,
                     const std::vector<std::string>& names);

  QListWidget* List() const { return list; }
  // The chosen name; empty when none is.
  std::string Chosen() const;

 private:
  QListWidget* list;
  std::vector<std::string> names;
};

// The chosen image's name, or empty when the user cancelled.
std::string AskArchiveEntry(QWidget* owner, const std::string& archive,
                            const std::vector<std::string>& names);
