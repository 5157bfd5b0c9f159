// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/open_cartridge_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

#include "frontends/desktop/dialogs/dialog_units.h"
#include "frontends/desktop/main_window.h"
#include "resources/string_table.h"

namespace {

constexpr size_t kFilterCapacity = 64;
constexpr size_t kPathCapacity = 260;
// The dialog's first size, in dialog units: room for a long name and the other columns.
constexpr int kWidth = 380;
constexpr int kHeight = 220;

QString Text(int id, size_t capacity = kPathCapacity) {
  return QString::fromStdString(StringTable::Load(id, capacity));
}

// Qt reads the patterns from the parentheses at the end of the entry; the description
// already ends with its pattern, so it is used as it stands unless it does not.
QString FilterEntry() {
  const QString description = Text(StringTable::kOpenFilterName, kFilterCapacity);
  const QString pattern = Text(StringTable::kOpenFilterPattern, kFilterCapacity);
  if (description.endsWith(QStringLiteral("(%1)").arg(pattern))) return description;
  return QStringLiteral("%1 (%2)").arg(description, pattern);
}

}  // namespace

void PrepareCartridgeDialog(QFileDialog& dialog, const std::string& directory,
                            const std::string& previous) {
  dialog.setObjectName(QStringLiteral("openCartridgeDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(Text(StringTable::kOpenTitle));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setViewMode(QFileDialog::Detail);
  // Cartridges and the zip archives they are kept in first, the cartridges alone second.
  dialog.setNameFilters(
      {Text(StringTable::kOpenFilterWithArchives, kFilterCapacity), FilterEntry()});
  QString extension = Text(StringTable::kOpenDefaultExtension);
  if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
  dialog.setDefaultSuffix(extension);
  const QString start = QFile::decodeName(QByteArray::fromStdString(directory));
  if (!start.isEmpty() && QFileInfo(start).isDir()) dialog.setDirectory(start);
  if (!previous.empty()) dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(previous)));
  // The name takes what is left; the other columns are as wide as what they show.
  if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  const DialogUnits units(dialog);
  dialog.resize(units.X(kWidth), units.Y(kHeight));
}

std::string AskCartridgePath(MainWindow& owner, const std::string& previous) {
  QFileDialog dialog(&owner);
  PrepareCartridgeDialog(dialog, owner.LastCartridgeDirectory, previous);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : QFile::encodeName(files.first()).toStdString();
}
