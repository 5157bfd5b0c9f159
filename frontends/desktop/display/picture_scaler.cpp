// SPDX-License-Identifier: MIT
#include "frontends/desktop/display/picture_scaler.h"

#include <algorithm>
#include <cmath>

namespace {

QRect Centred(QSize area, int width, int height) {
  return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

// Width over height of the picture as shown.
double Aspect(QSize picture, bool consoleAspect) {
  return double(picture.width()) / double(picture.height()) *
         (consoleAspect ? double(kConsolePixelWidth) / kConsolePixelHeight : 1.0);
}

}  // namespace

QRect PlacePicture(QSize area, QSize picture, ScalingMode scaling, bool consoleAspect) {
  if (area.isEmpty() || picture.isEmpty() || scaling == ScalingMode::Stretch) {
    return QRect(QPoint(0, 0), area);
  }
  const double aspect = Aspect(picture, consoleAspect);
  if (scaling == ScalingMode::Integer) {
    for (int times = area.height() / picture.height(); times >= 1; --times) {
      const int width = int(std::lround(times * picture.height() * aspect));
      if (width <= area.width()) return Centred(area, width, times * picture.height());
    }
  }
  // Fit: as high as the area, unless that makes it too wide.
  int height = area.height();
  int width = int(std::lround(height * aspect));
  if (width > area.width()) {
    width = area.width();
    height = std::clamp(int(std::lround(width / aspect)), 1, area.height());
  }
  return Centred(area, std::max(width, 1), height);
}
