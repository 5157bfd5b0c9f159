// SPDX-License-Identifier: MIT
// The style of the Load state menu: the application's, with icons large enough to show
// each slot's picture (the frame's shape, kIconSize wide) beside its item.
//
// Threads: user-interface thread only.
#pragma once

#include <QProxyStyle>

class SlotMenuStyle : public QProxyStyle {
  Q_OBJECT

 public:
  static constexpr int kIconSize = 48;

  SlotMenuStyle();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};
