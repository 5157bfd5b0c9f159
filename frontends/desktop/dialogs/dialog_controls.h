// SPDX-License-Identifier: MIT
// What the pages share to build their controls: the names the controls go by (their
// resource numbers, which the tests find them by) and texts of the string table with
// their arguments filled in.
#pragma once

#include <QString>
#include <cstdio>
#include <string>

#include "resources/string_table.h"

// `widget` named "control<id>".
template <typename T>
T* Named(T* widget, int id) {
  widget->setObjectName(QStringLiteral("control%1").arg(id));
  return widget;
}

// The table's string `id` as a printf format for `args` (1 KB at most).
template <typename... Args>
std::string FormatText(int id, Args... args) {
  const std::string format = StringTable::Get(id);
  char text[1024];
  std::snprintf(text, sizeof text, format.c_str(), args...);
  return text;
}
