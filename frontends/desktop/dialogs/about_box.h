// SPDX-License-Identifier: MIT
// The about box: the program's title line (control 1000, set to the window
// caption when the box opens), the two program icons, the version and the credits. Only OK (control
// 1) ends it; like the template's dialog procedure, Escape and the close box do not.
//
// Threads: user-interface thread only.
#pragma once

#include <QDialog>

class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* owner);

 public Q_SLOTS:
  void reject() override {}
};

// Shows the box modally over `owner`; returns when OK closed it.
void ShowAboutBox(QWidget* owner);
