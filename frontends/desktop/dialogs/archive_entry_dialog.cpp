// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/archive_entry_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "resources/string_table.h"

ArchiveEntryDialog::ArchiveEntryDialog(QWidget* owner, const std::string& archive,
                                       const std::vector<std::string>& names)
    : QDialog(owner), names(names) {
  setObjectName(QStringLiteral("archiveEntryDialog"));
  setWindowTitle(QString::fromStdString(StringTable::Get(StringTable::kArchiveChooserTitle)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  const QString file = QFileInfo(QFile::decodeName(QByteArray::fromStdString(archive))).fileName();
  auto* prompt =
      new QLabel(QString::fromStdString(StringTable::Get(StringTable::kArchiveChooserPrompt))
                     .replace(QStringLiteral("%s"), file),
                 this);
  prompt->setWordWrap(true);
  list = new QListWidget(this);
  list->setObjectName(QStringLiteral("archiveEntries"));
  for (const std::string& name : names) list->addItem(QString::fromStdString(name));
  list->setCurrentRow(0);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(list, &QListWidget::itemActivated, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(list);
  layout->addWidget(buttons);
}

std::string ArchiveEntryDialog::Chosen() const {
  const int row = list->currentRow();
  return row >= 0 && row < int(names.size()) ? names[size_t(row)] : std::string();
}

std::string AskArchiveEntry(QWidget* owner, const std::string& archive,
                            const std::vector<std::string>& names) {
  ArchiveEntryDialog dialog(owner, archive, names);
  return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : std::string();
}
