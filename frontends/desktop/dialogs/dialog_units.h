// SPDX-License-Identifier: MIT
// Dialog units to pixels for the widget's font, the way dialog templates scale: a
// horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height. Layouts given in units then grow with the desktop's font.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QWidget>

class DialogUnits {
 public:
  explicit DialogUnits(const QWidget& widget) {
    const QFontMetrics metrics(widget.font());
    // The average over the letters, as the template scaling measures it.
    static const QString kLetters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    baseX = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    baseY = metrics.height();
  }

  int X(int units) const { return (units * baseX + 2) / 4; }
  int Y(int units) const { return (units * baseY + 4) / 8; }
  QRect Rect(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
  }

 private:
  int baseX = 6;
  int baseY = 13;
};
