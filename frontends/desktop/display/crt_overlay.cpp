// SPDX-License-Identifier: MIT
#include "frontends/desktop/display/crt_overlay.h"

#include <vector>

bool CrtOverlay::ScanlineGap(int row, int height, int lines) {
  if (lines <= 0 || height < 2 * lines) return false;
  // The row's centre within its line, in thirds of a line: integers only, so that the GPU's
  // shader can match it exactly.
  const int64_t centre =
      (2 * int64_t(row) + 1) * lines;  // twice the row's centre, in lines x height
  const int64_t within = centre % (2 * int64_t(height));  // twice its place in its line
  return 3 * within >= 4 * int64_t(height);               // at or past two thirds
}

const QImage& CrtOverlay::For(QSize target, int lines, CrtEffect effect) {
  if (effect == CrtEffect::None || target.isEmpty()) {
    if (!overlay.isNull()) overlay = QImage();
    size = QSize();
    return overlay;
  }
  if (target == size && lines == madeLines && effect == madeEffect && !overlay.isNull()) {
    return overlay;
  }
  overlay = QImage(target, QImage::Format_RGB32);
  size = target;
  madeLines = lines;
  madeEffect = effect;
  // One row of column factors, then each row that row scaled by its scanline factor.
  std::vector<uint32_t> columns(size_t(target.width()));
  for (int x = 0; x < target.width(); ++x) {
    int red = 255, green = 255, blue = 255;
    if (effect == CrtEffect::ShadowMask) {
      red = x % 3 == 0 ? 255 : kMaskLevel;
      green = x % 3 == 1 ? 255 : kMaskLevel;
      blue = x % 3 == 2 ? 255 : kMaskLevel;
    }
    columns[size_t(x)] = qRgb(red, green, blue);
  }
  std::vector<uint32_t> dimmed(columns.size());
  for (size_t x = 0; x < columns.size(); ++x) {
    const QRgb c = columns[x];
    dimmed[x] = qRgb(qRed(c) * kScanlineLevel / 255, qGreen(c) * kScanlineLevel / 255,
                     qBlue(c) * kScanlineLevel / 255);
  }
  for (int y = 0; y < target.height(); ++y) {
    const std::vector<uint32_t>& row = ScanlineGap(y, target.height(), lines) ? dimmed : columns;
    std::copy(row.begin(), row.end(), reinterpret_cast<uint32_t*>(overlay.scanLine(y)));
  }
  return overlay;
}

void CrtOverlay::Apply(QImage& picture) const {
  if (overlay.isNull() || picture.size() != overlay.size() ||
      picture.format() != QImage::Format_RGB32) {
    return;
  }
  const size_t bytes = size_t(picture.width()) * 4;
  for (int y = 0; y < picture.height(); ++y) {
    uint8_t* out = picture.scanLine(y);
    const uint8_t* factor = overlay.constScanLine(y);
    for (size_t i = 0; i < bytes; ++i) {
      out[i] = static_cast<uint8_t>((uint32_t(out[i]) * factor[i] + 255) >> 8);
    }
  }
}
