// SPDX-License-Identifier: MIT
// The desktop program: zantorwin [CARTRIDGE]
#include <QApplication>
#include <string>
#include <vector>

#include "frontends/desktop/application.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zantorwin"));
  QGuiApplication::setDesktopFileName(QStringLiteral("zantorwin"));
  // Qt's own options are gone from argv by now.
  std::vector<std::string> arguments;
  const QStringList all = QApplication::arguments();
  for (qsizetype i = 1; i < all.size(); ++i) arguments.push_back(all[i].toStdString());
  if (!Application::Initialize(arguments)) {
    Application::Shutdown();
    return -1;
  }
  const int code = Application::Run();
  Application::Shutdown();
  return code;
}
