// SPDX-License-Identifier: MIT
// What the dialog tests share: a driver that handles modal windows as they open (a modal
// exec() does not return until its window closes, so the test acts from the event loop
// the dialog runs), and the program started on the offscreen platform.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <functional>
#include <vector>

#include "frontends/desktop/application.h"
#include "frontends/desktop/main_window.h"
#include "frontends/desktop/settings_file.h"
#include "tests/frontends/desktop/shell_test_support.h"

// The n-th modal window to open gets the n-th step, also one opened inside another's step
// (the driver polls from whichever event loop runs). A window its step leaves open is
// closed (rejected), so a failed step never leaves the test waiting; a window with no step
// left is a failure and is closed too.
class ModalDriver {
 public:
  using Step = std::function<void(QWidget*)>;

  explicit ModalDriver(std::vector<Step> script) : steps(std::move(script)) { Schedule(); }
  ModalDriver(const ModalDriver&) = delete;
  ModalDriver& operator=(const ModalDriver&) = delete;

  size_t Handled() const { return next; }

 private:
  void Schedule() {
    QTimer::singleShot(5, &guard, [this] { Poll(); });
  }
  void Poll() {
    Schedule();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal->property("zwDriven").toBool()) return;
    modal->setProperty("zwDriven", true);
    QPointer<QWidget> window = modal;
    if (next < steps.size()) {
      steps[next++](modal);
    } else {
      ADD_FAILURE() << "unexpected modal window " << modal->objectName().toStdString();
    }
    if (window != nullptr && window->isVisible()) {
      if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
        dialog->done(QDialog::Rejected);
      } else {
        window->close();
      }
    }
  }

  QObject guard;
  std::vector<Step> steps;
  size_t next = 0;
};

template <typename T>
T* Control(QWidget* parent, int id) {
  T* control = parent->findChild<T*>(QStringLiteral("control%1").arg(id));
  EXPECT_NE(control, nullptr) << "control " << id;
  return control;
}

// On the indicator of a check box or radio button: a short label does not reach the
// middle of a wide one.
inline void Click(QAbstractButton* button) {
  ASSERT_NE(button, nullptr);
  const bool indicator = qobject_cast<QPushButton*>(button) == nullptr;
  QTest::mouseClick(button, Qt::LeftButton, {},
                    indicator ? QPoint(8, button->height() / 2) : button->rect().center());
}

// Saves a picture of `widget` when ZW_SCREENSHOT_DIR names a directory.
inline void SaveScreenshot(QWidget* widget, const char* name) {
  const char* directory = std::getenv("ZW_SCREENSHOT_DIR");
  if (directory == nullptr) return;
  widget->grab().save(QDir(QString::fromUtf8(directory)).filePath(QString::fromUtf8(name)));
}

class DialogTest : public ProgramTest {
 protected:
  MainWindow& Start(const std::vector<std::string>& arguments = {}) {
    MainWindow& window = ProgramTest::Start(arguments);
    // The first run's file-association question is answered; later boxes are the test's.
    presenter.shown.clear();
    return window;
  }
  // Runs `command` with `steps` handling the modal windows it opens; returns how many
  // were handled.
  size_t RunCommand(MainWindow& window, int command, std::vector<ModalDriver::Step> steps) {
    ModalDriver driver(std::move(steps));
    window.OnCommand(command);
    return driver.Handled();
  }
};
