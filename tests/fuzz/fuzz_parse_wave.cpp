// libFuzzer entry: ParseWave on arbitrary bytes, every combination of requested outputs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/sound/sound_generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t length) {
  // An exact-size copy, so reading one byte too far is an error.
  std::unique_ptr<uint8_t[]> image(new uint8_t[length == 0 ? 1 : length]);
  if (length > 0) std::memcpy(image.get(), bytes, length);
  for (int mask = 0; mask < 8; ++mask) {
    const uint8_t* format = nullptr;
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    uint32_t formatSize = 0;
    const bool ok = SoundGenerator::ParseWave(image.get(), length, mask & 1 ? &format : nullptr,
                                              mask & 2 ? &data : nullptr,
                                              mask & 4 ? &size : nullptr, &formatSize);
    if (!ok) continue;
    const uint8_t* end = image.get() + length;
    if (format != nullptr && (formatSize < 14 || format + formatSize > end)) std::abort();
    if (data != nullptr && (data > end || ((mask & 4) && size > end - data))) std::abort();
  }
  return 0;
}
