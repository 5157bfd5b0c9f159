// SPDX-License-Identifier: MIT
// The chips' output levels in the mix, in the band-limited buffer's units (kUnitsPerSample
// to one step of a 16-bit sample), so that the chips stand to each other as the reference
// mixes them: a console chip's channel at attenuation 0 swings a quarter of full scale, the
// module chip's at volume 15 half of it (MAME's coleco driver: both at gain 1.0). The mix
// leaves headroom for all seven at once: their sum, with the band-limited steps' ringing
// and the DC blocker's swing below zero, stays under the 16-bit rails at any master level.
#pragma once

#include <cstdint>

namespace sound_levels {

inline constexpr int32_t kUnitsPerSample = 256;
// A console channel at attenuation 0, from silence to its peak, in 16-bit steps.
inline constexpr int32_t kConsoleChannelSamples = 2600;
inline constexpr int32_t kConsoleChannel = kConsoleChannelSamples * kUnitsPerSample;
// The module chip's channel at volume 15: twice the console's.
inline constexpr int32_t kModuleChannel = 2 * kConsoleChannel;
// Everything at full volume at once: four console channels and three of the module's.
inline constexpr int64_t kAllChannels = 4 * int64_t{kConsoleChannel} + 3 * int64_t{kModuleChannel};

}  // namespace sound_levels
