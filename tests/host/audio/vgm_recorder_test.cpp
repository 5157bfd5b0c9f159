// SPDX-License-Identifier: MIT
// Music recordings: the VGM file's header and commands as the format places them, and the
// round trip: a run's recording played back through our own chips (tests/support's player)
// sounds as the run's own recording (`--audio`). The two cannot be equal sample for sample:
// the file places each write on a 44,100 Hz sample, up to 81 CPU cycles from its cycle, so
// an output step moves by up to that much; what is compared is how little is left of the
// run's sound once the playback is taken from it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/session/emulation_session.h"
#include "frontends/headless/headless_runner.h"
#include "host/audio/vgm_recorder.h"
#include "host/files/file_images.h"
#include "tests/core/sound/audio_measures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/vgm_player.h"
#include "tests/support/wav_file.h"

namespace {

const std::string kBinDir = ZW_BIN_DIR;
const std::string kBothChips = ZW_BOTH_CHIPS_ROM;
const std::string kTestData = ZW_TESTDATA_DIR;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What is left of `run` once `played` is taken from it, as a share of its energy.
double Residual(const std::vector<int16_t>& run, const std::vector<int16_t>& played) {
  double signal = 0;
  double error = 0;
  const size_t count = std::min(run.size(), played.size());
  for (size_t i = 0; i < count; ++i) {
    const double a = run[i];
    const double d = a - played[i];
    signal += a * a;
    error += d * d;
  }
  return signal > 0 ? error / signal : 1.0;
}

// How far the loudness of `played` strays from the run's, window by window (10 ms), as a
// share of the run's: noise restarted a shift early or late plays other bits at the same
// level, which the residual counts whole and this does not.
double LoudnessDeviation(const std::vector<int16_t>& run, const std::vector<int16_t>& played) {
  constexpr size_t kWindow = 480;
  double total = 0;
  double deviation = 0;
  const size_t count = std::min(run.size(), played.size());
  for (size_t at = 0; at + kWindow <= count; at += kWindow) {
    const double a = Rms(run, at, at + kWindow);
    const double b = Rms(played, at, at + kWindow);
    total += a;
    deviation += std::fabs(a - b);
  }
  return total > 0 ? deviation / total : 1.0;
}

struct Recorded {
  std::vector<int16_t> audio;
  std::vector<uint8_t> vgm;
};

Recorded RunAndRecord(const std::string& cartridge, uint32_t frames, const TempDir& temp,
                      const std::string& load = {}) {
  HeadlessOptions options;
  options.cartridge = cartridge;
  options.bios = kBinDir + "/COLECO.ROM";
  options.frames = frames;
  options.audio = temp / "run.wav";
  options.vgm = temp / "run.vgm";
  options.loadState = load;
  HeadlessRunner runner(options);
  EXPECT_EQ(runner.Run(), kExitOk) << runner.Error();
  return {ReadWavSamples(options.audio), ReadBytes(options.vgm)};
}

TEST(VgmRecorder, RunnersRecordingPlaysBackAsTheRunSounded) {
  struct Case {
    std::string cartridge;
    uint32_t frames;
    bool module;  // the module's chip written to
    // Noise restarted across one of its shifts plays its bits a shift apart: at the same
    // loudness, but nothing like sample for sample.
    double residual;
  };
  const std::vector<Case> cases = {
      {kBothChips, 300, true, 0.15},
      {kTestData + "/roms/cvbasic_viboritas_sgm.rom", 600, true, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cartridge);
    TempDir temp{"zw-vgm"};
    const Recorded run = RunAndRecord(c.cartridge, c.frames, temp);
    const VgmPlayback played = PlayVgm(run.vgm, HeadlessRunner::kAudioRate);
    ASSERT_TRUE(played.problem.empty()) << played.problem;
    EXPECT_TRUE(played.ended);
    EXPECT_EQ(played.consoleClock, 3'579'545u);
    // The module's fourteen registers at the start, then the program's.
    EXPECT_EQ(played.moduleWrites > 14, c.module) << played.moduleWrites;
    EXPECT_EQ(played.moduleClock, 1'789'772u);
    EXPECT_EQ(played.waitedSamples, played.totalSamples);
    // The run's length in the format's samples.
    const double seconds = double(c.frames) * 59'736 / 3'579'545;
    EXPECT_NEAR(double(played.totalSamples), seconds * 44'100, 44'100 * 0.02);
    EXPECT_GT(Rms(run.audio), 100.0) << "the run is silent";
    EXPECT_NEAR(double(played.samples.size()), double(run.audio.size()), 48'000 * 0.02);
    EXPECT_LT(Residual(run.audio, played.samples), c.residual);
    EXPECT_LT(LoudnessDeviation(run.audio, played.samples), 0.02);
  }
}

// The same program from a state saved part-way: the recording starts with the registers
// the state holds.
TEST(VgmRecorder, RecordingFromAStateStartsWithItsRegisters) {
  TempDir temp{"zw-vgm"};
  HeadlessOptions options;
  options.cartridge = kBothChips;
  options.bios = kBinDir + "/COLECO.ROM";
  options.frames = 100;
  options.saveStates = {{100, temp / "at100.state"}};
  HeadlessRunner first(options);
  ASSERT_EQ(first.Run(), kExitOk) << first.Error();

  const Recorded run = RunAndRecord(kBothChips, 200, temp, temp / "at100.state");
  const VgmPlayback played = PlayVgm(run.vgm, HeadlessRunner::kAudioRate);
  ASSERT_TRUE(played.problem.empty()) << played.problem;
  // The first writes are the console chip's eight registers' (tone periods two bytes
  // each) and the module's fourteen, before any wait.
  const size_t data = 0x34 + VgmRead32(run.vgm, 0x34);
  ASSERT_GT(run.vgm.size(), data + 11 * 2 + 14 * 3);
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(run.vgm[data + 2 * i], 0x50) << i;
  for (size_t i = 0; i < 14; ++i) {
    EXPECT_EQ(run.vgm[data + 22 + 3 * i], 0xA0) << i;
    EXPECT_EQ(run.vgm[data + 22 + 3 * i + 1], i);
  }
  // Past the first frames, in which the state's noise and the replayed register's restart
  // differ.
  const size_t skip = 48'000 / 6;
  ASSERT_GT(run.audio.size(), skip);
  const std::vector<int16_t> heard(run.audio.begin() + skip, run.audio.end());
  const std::vector<int16_t> replayed(played.samples.begin() + skip, played.samples.end());
  EXPECT_LT(Residual(heard, replayed), 0.15);
  EXPECT_LT(LoudnessDeviation(heard, replayed), 0.02);
}

TEST(VgmRecorder, HeaderFieldsAndWaits) {
  FileImages images;
  EmulationSession session(&images);
  ASSERT_TRUE(session.Initialize());
  ConsoleMachine& machine = session.Machine();
  Z80Cpu& cpu = machine.GetCpu();
  VgmRecorder recorder;
  recorder.Start(machine);
  EXPECT_TRUE(recorder.IsRecording());
  // A write, then a frame's time (735 samples at 60 a second... of the console's own
  // 59.92: a whole frame is 59,736 cycles, 735.9 samples), then another write.
  const size_t start = recorder.ToFile().size();
  cpu.OutputPort(0xFF, 0x9A);
  const uint32_t from = cpu.GetCycleCounter();
  session.RunFrame();
  session.RunFrame();
  const uint32_t cycles = cpu.GetCycleCounter() - from;
  cpu.OutputPort(0x50, 8);
  cpu.OutputPort(0x51, 0x0C);
  recorder.Stop();
  EXPECT_FALSE(recorder.IsRecording());
  cpu.OutputPort(0xFF, 0x9F);  // not recorded
  const std::vector<uint8_t> file = recorder.ToFile();

  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "Vgm ");
  EXPECT_EQ(VgmRead32(file, 0x04), file.size() - 4);
  EXPECT_EQ(VgmRead32(file, 0x08), 0x151u);
  EXPECT_EQ(VgmRead32(file, 0x0C), 3'579'545u);
  EXPECT_EQ(VgmRead32(file, 0x14), 0u);  // no GD3 tag
  EXPECT_EQ(VgmRead32(file, 0x24), 60u);
  EXPECT_EQ(file[0x28] | file[0x29] << 8, 0x0003);
  EXPECT_EQ(file[0x2A], 15);
  EXPECT_EQ(file[0x2B], 0x05);
  EXPECT_EQ(VgmRead32(file, 0x34), 0x80u - 0x34);
  EXPECT_EQ(VgmRead32(file, 0x74), 1'789'772u);
  EXPECT_EQ(file[0x78], 0x00);
  EXPECT_EQ(file.back(), 0x66);

  const VgmPlayback played = PlayVgm(file, 48'000);
  ASSERT_TRUE(played.problem.empty()) << played.problem;
  EXPECT_EQ(played.waitedSamples, played.totalSamples);
  // The two writes of this test after the registers' (11 + 14 at the start).
  EXPECT_EQ(played.consoleWrites, 11u + 1);
  EXPECT_EQ(played.moduleWrites, 14u + 1);
  // 0x50 0x9A, the wait of the frames' 2 x 59,736 cycles in samples as one 0x61, then
  // 0xA0 8 12: the place of each as the cycles say.
  const size_t first = start - 1;  // the end command of the first file stood there
  ASSERT_EQ(file.size(), first + 9);
  EXPECT_EQ(file[first], 0x50);
  EXPECT_EQ(file[first + 1], 0x9A);
  EXPECT_EQ(file[first + 2], 0x61);
  const uint32_t waited = file[first + 3] | file[first + 4] << 8;
  EXPECT_NEAR(double(waited), double(cycles) * 44'100 / 3'579'545, 1.0);
  EXPECT_EQ(file[first + 5], 0xA0);
  EXPECT_EQ(file[first + 6], 8);
  EXPECT_EQ(file[first + 7], 0x0C);
  EXPECT_EQ(file[first + 8], 0x66);
}

// Paused (run-ahead's frames), nothing is recorded and no time passes; a state loaded while
// recording is followed by its registers, the time going on without a gap.
TEST(VgmRecorder, PausedFramesLeaveNoTraceAndALoadReplaysTheRegisters) {
  FileImages images;
  EmulationSession session(&images);
  ASSERT_TRUE(session.Initialize());
  ConsoleMachine& machine = session.Machine();
  VgmRecorder recorder;
  recorder.Start(machine);
  session.RunFrame();
  const std::vector<uint8_t> state = session.SaveState();
  const uint64_t before = recorder.GetSamples();
  const size_t size = recorder.ToFile().size();
  recorder.Pause();
  machine.GetCpu().OutputPort(0xFF, 0x90);
  session.RunFrame();
  session.RunFrame();
  ASSERT_TRUE(session.LoadState(state.data(), state.size()));
  recorder.Resume();
  EXPECT_EQ(recorder.GetSamples(), before);
  EXPECT_EQ(recorder.ToFile().size(), size);

  session.RunFrame();
  const uint64_t afterFrame = recorder.GetSamples();
  EXPECT_NEAR(double(afterFrame - before), 59'736.0 * 44'100 / 3'579'545, 1.0);
  ASSERT_TRUE(session.LoadState(state.data(), state.size()));
  EXPECT_EQ(recorder.GetSamples(), afterFrame);
  const VgmPlayback played = PlayVgm(recorder.ToFile(), 48'000);
  EXPECT_EQ(played.consoleWrites, 2u * 11);
  EXPECT_EQ(played.moduleWrites, 2u * 14);
}

TEST(VgmRecorder, AFileThatCannotBeWrittenSaysWhy) {
  FileImages images;
  EmulationSession session(&images);
  ASSERT_TRUE(session.Initialize());
  VgmRecorder recorder;
  recorder.Start(session.Machine());
  std::string problem;
  EXPECT_FALSE(recorder.Save("/nonexistent-dir/music.vgm", &problem));
  EXPECT_FALSE(problem.empty());
  TempDir temp{"zw-vgm"};
  EXPECT_TRUE(recorder.Save(temp / "music.vgm", &problem)) << problem;
  EXPECT_EQ(ReadBytes(temp / "music.vgm"), recorder.ToFile());
}

}  // namespace
