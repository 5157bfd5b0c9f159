// SPDX-License-Identifier: MIT
#include "frontends/desktop/slot_menu_style.h"

#include <QApplication>

// A proxy of the application's style by name: a proxy of the style object itself would take
// it over and destroy it with the menu.
SlotMenuStyle::SlotMenuStyle() : QProxyStyle(QApplication::style()->name()) {}

int SlotMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                               const QWidget* widget) const {
  if (metric == PM_SmallIconSize) return kIconSize;
  return QProxyStyle::pixelMetric(metric, option, widget);
}
