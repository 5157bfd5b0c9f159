// SPDX-License-Identifier: MIT
// Render time per frame for every mode and depth on a busy screen (every cell a different
// pattern and colour), Graphics2 with 32 overlapping 16 x 16 sprites as the machine makes a
// frame (drawn as the beam goes, then handed over; also with a change on every line), and a
// memset of the same 32-bit frame buffer for scale. Best batch of several.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "core/video/video_processor.h"
#include "core/z80/z80_cpu.h"

namespace {

constexpr int kControl = 0xBF;
constexpr int kData = 0xBE;

void SetRegister(VideoProcessor& vdp, int r, uint8_t value) {
  vdp.WritePort(kControl, value);
  vdp.WritePort(kControl, static_cast<uint8_t>(0x80 | r));
}

// Names 0x3800, colours 0x2000, patterns 0x0000, sprite attributes 0x3B00, sprite
// patterns 0x1800 (in Graphics2 the pattern table's third band; they share it here).
void LoadScreen(VideoProcessor& vdp, ScreenMode mode, int sprites) {
  vdp.Reset();
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  vdp.WritePort(kControl, 0x00);
  vdp.WritePort(kControl, 0x40);
  for (int i = 0; i < 0x4000; ++i) vdp.WritePort(kData, next());
  // Sprite table: overlapping 16 x 16 sprites over the whole picture, all bits set.
  vdp.WritePort(kControl, 0x00);
  vdp.WritePort(kControl, 0x40 | 0x3B);
  for (int k = 0; k < sprites; ++k) {
    vdp.WritePort(kData, static_cast<uint8_t>(5 * k));
    vdp.WritePort(kData, static_cast<uint8_t>(7 * k));
    vdp.WritePort(kData, static_cast<uint8_t>(4 * k));
    vdp.WritePort(kData, static_cast<uint8_t>(1 + k % 15));
  }
  if (sprites < 32) vdp.WritePort(kData, 0xD0);
  vdp.WritePort(kControl, 0x00);
  vdp.WritePort(kControl, 0x40 | 0x18);
  for (int i = 0; i < 32 * 32; ++i) vdp.WritePort(kData, 0xFF);

  const uint8_t modeBits[4][2] = {{0x00, 0x10}, {0x00, 0x00}, {0x02, 0x00}, {0x00, 0x08}};
  const auto& bits = modeBits[static_cast<int>(mode)];
  SetRegister(vdp, 0, bits[0]);
  SetRegister(vdp, 1, static_cast<uint8_t>(0x42 | bits[1]));  // display on, 16 x 16
  SetRegister(vdp, 2, 0x0E);
  SetRegister(vdp, 3, 0xFF);
  SetRegister(vdp, 4, 0x03);
  SetRegister(vdp, 5, 0x76);
  SetRegister(vdp, 6, 0x03);
  SetRegister(vdp, 7, 0xF4);
}

// Microseconds per call of each body, the best of many short batches; the bodies take
// turns, so that a busy host slows both alike.
std::vector<double> BestMicroseconds(const std::vector<std::function<void()>>& bodies) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> best(bodies.size(), 1e300);
  for (const auto& body : bodies) {
    for (int i = 0; i < 200; ++i) body();
  }
  for (int batch = 0; batch < 200; ++batch) {
    for (size_t b = 0; b < bodies.size(); ++b) {
      constexpr int kCalls = 20;
      const auto start = Clock::now();
      for (int i = 0; i < kCalls; ++i) bodies[b]();
      const std::chrono::duration<double, std::micro> elapsed = Clock::now() - start;
      if (elapsed.count() / kCalls < best[b]) best[b] = elapsed.count() / kCalls;
    }
  }
  return best;
}

// A frame buffer aligned like a host surface's.
struct FrameBuffer {
  static constexpr size_t kSize = 272 * 208 * 4;
  uint8_t* data() { return bytes.get(); }
  size_t size() const { return kSize; }
  struct Free {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{64}); }
  };
  std::unique_ptr<uint8_t[], Free> bytes{
      static_cast<uint8_t*>(::operator new[](kSize, std::align_val_t{64}))};
};

std::function<void()> RenderFrame(VideoProcessor& vdp, int depth, FrameBuffer& buffer) {
  const PixelLayout layout = depth == 16 ? MakePixelLayout(16, 0xF800, 0x07E0, 0x001F)
                                         : MakePixelLayout(32, 0xFF0000, 0x00FF00, 0x0000FF);
  const int32_t pitch = 272 * depth / 8;
  return [&vdp, &buffer, depth, layout, pitch] {
    vdp.Render(buffer.data(), static_cast<uint8_t>(depth), pitch, &layout);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  };
}

// A frame as the machine makes it: the chip's raster against a CPU counter, the frame ended
// (its lines drawn as the beam went, in one piece without changes) and handed to the host
// at 32 bits. With `changes`, the backdrop is written again on every picture line, so that
// each line is drawn on its own.
std::function<void()> RasterFrame(VideoProcessor& vdp, Z80Cpu& cpu, FrameBuffer& buffer,
                                  bool changes) {
  return [&vdp, &cpu, &buffer, changes] {
    if (changes) {
      const uint32_t start = vdp.GetFrameStart();
      for (uint32_t line = 0; line < 192; ++line) {
        cpu.cycles = start + (70 + line) * kLineCycles;
        SetRegister(vdp, 7, 0xF4);
      }
    }
    cpu.cycles = vdp.GetFrameEnd();
    vdp.EndFrame(cpu, vdp.GetFrameEnd());
    const PixelLayout layout = MakePixelLayout(32, 0xFF0000, 0x00FF00, 0x0000FF);
    vdp.Render(buffer.data(), 32, 272 * 4, &layout);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  };
}

}  // namespace

int main() {
  auto vdp = std::make_unique<VideoProcessor>();
  FrameBuffer buffer;
  std::memset(buffer.data(), 0, buffer.size());

  const struct {
    const char* name;
    ScreenMode mode;
  } modes[] = {{"g1", ScreenMode::Graphics1},
               {"g2", ScreenMode::Graphics2},
               {"text", ScreenMode::Text},
               {"mc", ScreenMode::Multicolor}};
  std::fprintf(stderr, "bench_video: render-MODE-DEPTH figures without sprites\n");
  for (const auto& m : modes) {
    LoadScreen(*vdp, m.mode, 0);
    for (int depth : {8, 16, 24, 32}) {
      std::printf("render-%s-%dbpp-us %.2f us\n", m.name, depth,
                  BestMicroseconds({RenderFrame(*vdp, depth, buffer)})[0]);
    }
  }

  LoadScreen(*vdp, ScreenMode::Graphics2, 32);
  Z80Cpu cpu;
  vdp->ConnectNmi(&cpu);
  vdp->StartRaster(0);
  const std::vector<double> best = BestMicroseconds({
      RasterFrame(*vdp, cpu, buffer, false),
      [&buffer] {
        std::memset(buffer.data(), 0x5A, buffer.size());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
      },
  });
  std::fprintf(stderr, "bench_video: memset of the 32-bit frame %.2f us\n", best[1]);
  std::printf("render-g2-sprites-32bpp-us %.2f us\n", best[0]);
  std::printf("render-vs-memset-ratio %.2f x\n", best[0] / best[1]);
  std::fprintf(stderr, "bench_video: the same frame with a register write on every line\n");
  std::printf("render-g2-sprites-every-line-32bpp-us %.2f us\n",
              BestMicroseconds({RasterFrame(*vdp, cpu, buffer, true)})[0]);
  return 0;
}
