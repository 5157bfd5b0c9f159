#include "frontends/desktop/dialogs/open_cartridge_dialog.h"

#include <QFile>
#include <QFileDialog>

#include "frontends/desktop/main_window.h"
#include "resources/string_table.h"

namespace {

constexpr size_t kFilterCapacity = 64;
constexpr size_t kPathCapacity = 260;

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

void PrepareCartridgeDialog(QFileDialog& dialog, const std::string& previous) {
  dialog.setObjectName(QStringLiteral("openCartridgeDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(Text(StringTable::kOpenTitle));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(FilterEntry());
  QString extension = Text(StringTable::kOpenDefaultExtension);
  if (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
  dialog.setDefaultSuffix(extension);
  dialog.selectFile(previous.empty() ? Text(StringTable::kOpenDefaultName)
                                     : QFile::decodeName(QByteArray::fromStdString(previous)));
}

std::string AskCartridgePath(MainWindow& owner, const std::string& previous) {
  QFileDialog dialog(&owner);
  PrepareCartridgeDialog(dialog, previous);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : QFile::encodeName(files.first()).toStdString();
}
