// SPDX-License-Identifier: MIT
// Timer mode with the host's real timer thread beside an emulation thread: the period
// boundaries (end of frame and the frame callback reading the video state) must not race
// with a program that writes the video processor all the time. Run under ThreadSanitizer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/machine/console_machine.h"
#include "host/files/image_file.h"
#include "host/timers/host_timer_services.h"
#include "tests/support/watchdog.h"

namespace {

// Enables the display and the NMI, then streams bytes into video memory forever.
const std::vector<uint8_t> kVideoWriter = {
    0x3E, 0xE0,  // 0000 LD A,E0h       register 1: display on, NMI on, 16K
    0xD3, 0xBF,  // 0002 OUT (BFh),A
    0x3E, 0x81,  // 0004 LD A,81h
    0xD3, 0xBF,  // 0006 OUT (BFh),A
    0xAF,        // 0008 XOR A          write address 0000h
    0xD3, 0xBF,  // 0009 OUT (BFh),A
    0x3E, 0x40,  // 000B LD A,40h
    0xD3, 0xBF,  // 000D OUT (BFh),A
    0x3C,        // 000F INC A
    0xD3, 0xBE,  // 0010 OUT (BEh),A
    0xDB, 0xBF,  // 0012 IN A,(BFh)     status read, as games do
    0x18, 0xF9,  // 0014 JR 000Fh
};

// The writer as the boot ROM, with an NMI handler that returns at once.
std::vector<uint8_t> WriterBios() {
  std::vector<uint8_t> rom(kVideoWriter);
  rom.resize(0x68, 0x00);
  rom[0x66] = 0xED;  // RETN
  rom[0x67] = 0x45;
  return rom;
}

struct FrameCounter {
  ConsoleMachine* machine;
  std::atomic<int> frames{0};
  std::vector<uint32_t> frame = std::vector<uint32_t>(kFrameWidth * kFrameHeight);
  PixelLayout layout = MakePixelLayout(32, 0xFF0000, 0x00FF00, 0x0000FF);
  uint32_t lastCycles = 0;
};

void OnFrame(void* context) {
  auto* counter = static_cast<FrameCounter*>(context);
  // What a presentation does on the timer's thread: render the video state the program is
  // writing.
  counter->machine->GetVideoProcessor().Render(counter->frame.data(), 32, kFrameWidth * 4,
                                               &counter->layout);
  counter->lastCycles = counter->machine->GetCpu().GetCycleCounter();
  counter->frames.fetch_add(1, std::memory_order_relaxed);
}

TEST(TimerThread, BoundariesOnTheTimerThreadDoNotRaceWithEmulation) {
  HostTimerServices services;
  ConsoleMachine machine(&services);
  ASSERT_EQ(machine.Initialize(), 1);
  const std::vector<uint8_t> bios = WriterBios();
  ASSERT_NE(machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())), 0u);

  FrameCounter counter{&machine};
  machine.SetFrameCallback(&OnFrame, &counter);
  ASSERT_EQ(machine.SetSpeedControl(NmiControlType::Timer, 60), 60u);

  std::atomic<bool> stop{false};
  std::thread emulation([&] {
    while (!stop.load()) machine.Run(35800);
  });
  // A few seconds of frames, on a loaded machine too: wait for frames, not for time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (counter.frames.load() < 120 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop.store(true);
  emulation.join();
  EXPECT_EQ(machine.SetSpeedControl(NmiControlType::Fixed, 60), 60u);
  const int frames = counter.frames.load();
  EXPECT_GE(frames, 120);
  // No tick arrives once the timer is killed.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(counter.frames.load(), frames);
  EXPECT_GT(counter.lastCycles, 0u);
  // The program kept writing video memory while the frames were drawn, and enabled the NMI.
  const auto& vram = machine.GetVideoProcessor().GetVram();
  EXPECT_TRUE(std::any_of(vram.begin(), vram.begin() + 256, [](uint8_t b) { return b != 0; }));
  EXPECT_TRUE(machine.GetVideoProcessor().IsNmiEnabled());
}

// A tick that stops its own timer and then another one: the second stop joins finished
// timer threads, and must not try to join the thread it runs on.
TEST(HostTimer, ATickMayStopItsOwnTimerAndThenAnother) {
  struct Context {
    HostTimerServices services;
    std::atomic<uint32_t> own{0};
    std::atomic<uint32_t> other{0};
    std::atomic<int> ticks{0};
    std::atomic<bool> done{false};
  } context;
  const TimerTick idle = [](void*) {};
  const TimerTick stopper = [](void* raw) {
    auto* c = static_cast<Context*>(raw);
    if (c->ticks.fetch_add(1) != 0) return;
    while (c->own.load() == 0 || c->other.load() == 0) std::this_thread::yield();
    c->services.KillTimer(c->own.load());
    c->services.KillTimer(c->other.load());
    c->done.store(true);
  };
  ExpectFinishes("a tick stopping two timers", [&] {
    context.other.store(context.services.StartPeriodicTimer(1000, idle, nullptr));
    context.own.store(context.services.StartPeriodicTimer(1, stopper, &context));
    ASSERT_NE(context.own.load(), 0u);
    while (!context.done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  EXPECT_EQ(context.ticks.load(), 1);
}

// The desktop program's pattern: the emulation thread runs slices under EmulationLock in
// Timer mode while the user-interface thread, taking the same lock, resets, loads a
// cartridge, switches modes and replaces the frame callback, over and over.
TEST(TimerThread, UserInterfaceCallsBetweenSlicesInEveryMode) {
  HostTimerServices services;
  ConsoleMachine machine(&services);
  ASSERT_EQ(machine.Initialize(), 1);
  const std::string cartridge =
      (std::filesystem::temp_directory_path() / ("zw-timer-" + std::to_string(getpid()) + ".rom"))
          .string();
  {
    std::vector<uint8_t> image(0x4000, 0x00);
    image[0] = 0x55;
    image[1] = 0xAA;
    std::copy(kVideoWriter.begin(), kVideoWriter.end(), image.begin() + 0x40);
    std::ofstream(cartridge, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  }
  const std::vector<uint8_t> bios = WriterBios();
  ASSERT_NE(machine.LoadBiosData(bios.data(), static_cast<uint32_t>(bios.size())), 0u);
  FrameCounter first{&machine};
  FrameCounter second{&machine};
  machine.SetFrameCallback(&OnFrame, &first);
  ASSERT_NE(machine.SetSpeedControl(NmiControlType::Timer, 60), 0u);

  // As in the desktop program, the emulation thread lets a waiting user-interface thread in
  // (the mutex is not fair).
  std::recursive_mutex emulationLock;
  std::atomic<int> waiting{0};
  std::atomic<bool> stop{false};
  std::thread emulation([&] {
    while (!stop.load()) {
      while (waiting.load() != 0) std::this_thread::yield();
      std::lock_guard lock(emulationLock);
      machine.Run(35800);
    }
  });
  ExpectFinishes("user-interface calls beside Timer mode", [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int round = 0; round < 60 || std::chrono::steady_clock::now() < end; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      waiting.fetch_add(1);
      std::lock_guard lock(emulationLock);
      waiting.fetch_sub(1);
      switch (round % 6) {
        case 0: machine.Reset(); break;
        case 1:
          EXPECT_NE(
              machine.LoadCartridge(ReadImageFile(cartridge, ConsoleMachine::kMaxCartridgeLength)),
              0u);
          break;
        case 2: machine.SetFrameCallback(&OnFrame, round % 12 == 2 ? &second : &first); break;
        case 3: machine.SetSpeedControl(NmiControlType::Fixed, 60); break;
        case 4: machine.SetSpeedControl(NmiControlType::Dynamic, 50); break;
        case 5: EXPECT_NE(machine.SetSpeedControl(NmiControlType::Timer, 60), 0u); break;
      }
    }
    stop.store(true);
    emulation.join();
  });
  std::filesystem::remove(cartridge);
  // The last round may have been any of the modes, at 50 or 60.
  EXPECT_NE(machine.SetSpeedControl(NmiControlType::Fixed, 60), 0u);
  EXPECT_GT(first.frames.load(), 0);
  EXPECT_GT(second.frames.load(), 0);
}

}  // namespace
