// SPDX-License-Identifier: MIT
// The main window: owns the emulation session, the emulation thread that runs it, every
// setting, the host input and the display, and handles the menu commands and window modes.
//
// Threads:
// - User-interface thread: every handler (On...), the commands, the settings, the display
//   creation and mode switches, the dialogs. It takes EmulationLock (through
//   LockEmulation, which announces the wait and serves a pending invalid-instruction box)
//   for Reset, Pause's sound part, the sound commands, saving and loading a slot, taking a
//   screenshot's picture, the Open dialog (and an archive's chooser) and the properties
//   sheet; DisplayLock for the full-screen switches. It sets the
//   fast-forward and rewind keys held (TimeControls' atomics) from the key events.
// - The emulation thread (EmulationThread: the worker, or the idle passes) calls the pass
//   operations of EmulationThread::Client under EmulationLock: the input poll, the slice's
//   pacing, the rewind ring and its steps back, the still picture. OnFrame and
//   OnInvalidInstruction run on the thread in Run; the box is handed to the user-interface
//   thread when that is the worker.
// - Nothing that can run from the event loop of a box or dialog takes EmulationLock while
//   one is open: commands are blocked by the modal window, a drop waits until it closes.
// - PresentFrame: the thread in Run (through OnFrame), the idling worker and the
//   user-interface thread (paints); it takes DisplayLock. The fields it reads on other
//   threads (DisplayMode, VideoRefreshRate, Paused, AppActive) are atomic.
// Lock order: EmulationLock before DisplayLock; nothing takes EmulationLock while holding
// DisplayLock.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/machine/state_image.h"
#include "core/session/emulation_session.h"
#include "frontends/desktop/dialogs/message_boxes.h"
#include "frontends/desktop/display/host_display.h"
#include "frontends/desktop/eeprom_keeper.h"
#include "frontends/desktop/emulation_thread.h"
#include "frontends/desktop/hotkeys.h"
#include "frontends/desktop/run_ahead.h"
#include "frontends/desktop/time_controls.h"
#include "host/audio/sdl_audio_output.h"
#include "host/audio/vgm_recorder.h"
#include "host/files/file_images.h"
#include "host/input/host_input.h"
#include "host/input/keyboard_state.h"
#include "host/input/sdl_joysticks.h"
#include "host/timers/host_timer_services.h"

class DebuggerWindow;
class DisplayWidget;
class MouseCapture;
class QAction;
class QMenu;
class QShortcut;

enum class DisplayMode : int32_t { Normal = 0, Double = 1, Custom = 2, FullScreen = 3 };

// Command numbers of the menu items and the accelerators.
namespace Command {
inline constexpr int kOpenCartridge = 57601;
inline constexpr int kExit = 40036;
inline constexpr int kAbout = 40037;
inline constexpr int kReset = 40038;
inline constexpr int kPause = 40039;
inline constexpr int kNormalSize = 40040;
inline constexpr int kDoubleSize = 40041;
inline constexpr int kCustomSize = 40042;
inline constexpr int kProperties = 40044;
inline constexpr int kFullScreen = 40049;
inline constexpr int kSoundOff = 40050;
inline constexpr int kSoundOn = 40051;
inline constexpr int kSoundProperties = 40052;
inline constexpr int kInputDevices = 40060;
inline constexpr int kScreenshot = 40070;
inline constexpr int kDisplayProperties = 40071;
inline constexpr int kDebugger = 40080;
inline constexpr int kRecordMusic = 40090;
// Run-ahead off, of 1 frame, of 2 frames.
inline constexpr int kRunAhead = 40095;
// Save state and Load state, slots 1-10: the first slot's number, the others follow.
inline constexpr int kSaveState = 40100;
inline constexpr int kLoadState = 40110;
}  // namespace Command

// Whether `command` is one of the ten slot commands that start at `first`.
constexpr bool IsSlotCommand(int command, int first) {
  return command >= first && command < first + 10;
}

class MainWindow : public QMainWindow, private EmulationThread::Client {
  Q_OBJECT

 public:
  static constexpr int kNormalWidth = 272;
  static constexpr int kNormalHeight = 208;
  static constexpr uint32_t kLockedSliceCycles = 35800;
  static constexpr uint32_t kFreeSliceCycles = 23866;

  MainWindow();
  ~MainWindow() override;

  // Builds the window (menu, client area) and runs OnCreate; false when it refused.
  bool Create(const std::string& caption);

  // Start-up and shutdown of the emulation.
  bool StartEmulation();
  bool StopEmulation();
  static void OnFrame(void* context);
  static int OnInvalidInstruction(uint32_t address, uint32_t opcode, uint32_t length,
                                  void* context);
  bool LoadCartridgeFile(const std::string& path);

  // Window handlers.
  bool OnCreate();
  void OnDestroy();
  // The process ends without the main loop returning (exit() inside Qt when the display is
  // lost): the emulation stops and the settings are saved; no widget is touched.
  void OnProcessExit();
  void OnSize(int width, int height);
  void OnPaint();
  void OnActivateApp(bool active);
  void OnDisplayChange(int bitsPerPixel);
  bool OnKeyDown(int key);
  void OnInitMenuPopup(QMenu* popup);
  // One local file dropped on the window: true when it will be loaded.
  bool OnDropFiles(const QList<QUrl>& urls);

  // Commands and window modes.
  int OnCommand(int command);
  void UpdateMenuItem(QAction* item, int command);
  void OnOpenCartridge();
  void OnExit();
  void OnAbout();
  void OnReset();
  void OnPause();
  void OnNormalSize();
  void OnDoubleSize();
  void OnCustomSize();
  void OnFullScreen();
  void OnSoundOff();
  void OnSoundOn();
  void OnProperties(int startPage);
  // Tools > Debugger...: the debugger's window, made the first time.
  void OnDebugger();
  // A stop of the debugger reached the user-interface thread: the window at the stop.
  void OnDebugStop();
  // Slots 1-10 of the cartridge (state_commands.cpp). A save or load says so in a note
  // over the picture, as does a load of an empty slot; a load while paused stays paused and
  // shows the loaded picture; a refusal says why in a box and changes nothing.
  void OnSaveState(int slot);
  void OnLoadState(int slot);
  // The picture now as a PNG in the screenshots' directory (screenshots.h), with a note
  // naming the file; a failure says why in a box.
  void OnScreenshot();
  // A slot item of the two submenus: its date or "empty", greyed where it cannot act; a
  // Load state item shows the slot's picture as its icon.
  void UpdateStateItem(QAction* item, int command);

  // Sound > Record music (music_commands.cpp): asks for a file and records both chips'
  // writes from now; again, stops and writes the VGM file (also when the program ends), a
  // note saying so or a box saying why not.
  void OnRecordMusic();
  // Emulation > Run-ahead: 0 (off), 1 or 2 frames, from the next frame shown.
  void OnRunAhead(int frames);
  RunAhead& RunAheadFrames() { return runAhead; }
  bool RecordingMusic() const { return music.IsRecording(); }
  void StopMusicRecording();

  // Display (the window's side of the host display).
  int32_t SetFullScreen(bool on);
  void PresentFrame(bool render = true);

  // The program's keys (hotkeys.h) but the held ones, as application shortcuts; false when
  // they could not be made.
  bool BuildShortcuts();
  // The program's keys: the shortcuts and the held keys follow at once.
  const Hotkeys& ProgramKeys() const { return programKeys; }
  void SetProgramKeys(const Hotkeys& keys);
  // The command a program key stands for.
  static int HotkeyCommand(int action);

  // Hands VolumeLevel (doubled: the machine counts 0-28), SoundChannelEnable and
  // ModuleSoundEnable to the machine's sound.
  void ApplySoundLevels();

  // Scaling, PixelAspect, SmoothScaling and CrtEffect to the display widget.
  void ApplyDisplayOptions();

  // Settings.
  int LoadSettings();
  int SaveSettings();

  // The properties sheet and the Open dialog; replaced by tests.
  using SheetFunction = std::function<void(MainWindow&, int startPage)>;
  SheetFunction showPropertiesSheet;
  using OpenFunction = std::function<std::string(MainWindow&, const std::string& previous)>;
  OpenFunction askCartridgePath;
  // The image to run from an archive that holds several; empty: none.
  using ArchiveFunction = std::function<std::string(MainWindow&, const std::string& archive,
                                                    const std::vector<std::string>& names)>;
  ArchiveFunction askArchiveEntry;
  // The VGM file to record into (empty: cancelled); replaced by tests.
  using SaveFunction = std::function<std::string(MainWindow&)>;
  SaveFunction askMusicPath;

  // EmulationLock on the user-interface thread (EmulationThread::LockEmulation).
  void LockEmulation() { emulation.LockEmulation(); }
  void UnlockEmulation() { emulation.UnlockEmulation(); }

  MessageBoxes& Messages() { return messages; }
  EmulationSession& Session() { return session; }
  ConsoleMachine& Machine() { return machine; }
  // The settings' machine options (module, sprite limit, speed control, NMI frequency) to
  // the session: the sprite limit and the speed control at once, the module at the next
  // reset. Fast-forward follows the speed control.
  void ApplyMachineOptions();
  HostInput& Input() { return input; }
  KeyboardState& Keyboard() { return keyboard; }
  JoystickHost& Joysticks() { return joysticks; }
  HostDisplay& Display() { return display; }
  DisplayWidget* GetDisplayWidget() { return displayWidget; }
  MouseCapture* GetMouseCapture() { return mouseCapture; }
  // Where the cartridge's EEPROM is kept; empty without one.
  const std::string& EepromPath() const { return eeprom.GetPath(); }
  // The EEPROM's bytes, when they changed, to its file; not from a box's or dialog's event
  // loop.
  void StoreEeprom();
  QSize ClientSize() const;
  bool SoundAvailable();
  // EmulationThread's counters.
  uint64_t SlicesRun() const { return emulation.SlicesRun(); }
  uint64_t SlicesBehind() const { return emulation.SlicesBehind(); }
  uint64_t FramesPresented() const { return framesPresented.load(); }
  // Frames (NMI periods) the machine completed since the start; run backwards by rewinding
  // they are not taken off.
  uint64_t FramesRun() const { return framesRun.load(); }
  TimeControls& Time() { return timeControls; }
  // The sound silenced now: the window inactive, fast-forwarding or rewinding.
  bool SoundMuted() { return audio.IsMuted(); }
  SdlAudioOutput& Audio() { return audio; }
  // The loaded cartridge's digest, which names its slots' directory; false without one.
  bool CartridgeDigestOf(CartridgeDigest* digest) const;
  bool WorkerStarted() const { return emulation.WorkerStarted(); }
  QAction* FindAction(int command) const;
  // The debugger stopped the emulation: no slices run until ResumeFromDebugger. Any thread.
  bool DebuggerStopped() const { return debugStopped.load() != 0; }
  // User-interface thread: slices run again (the next one goes on from the stop).
  void ResumeFromDebugger() { debugStopped.store(0); }
  // Null until Tools > Debugger... or a stop made it.
  DebuggerWindow* GetDebuggerWindow() const { return debuggerWindow.get(); }

  // Fields (names as the settings store them).
  std::string PausedText;
  std::atomic<uint32_t> Paused{0};
  std::atomic<uint32_t> AppActive{0};
  uint32_t MultiThreaded = 1;
  uint32_t IgnoreDisplayChange = 0;
  std::atomic<DisplayMode> displayMode{DisplayMode::Normal};
  std::array<int32_t, 2> CustomSize{kNormalWidth, kNormalHeight};
  std::atomic<int32_t> BitsPerPixel{8};
  uint32_t PaletteDevice = 1;
  uint32_t TrapInvalidOps = 1;
  uint32_t LockCPUSpeed = 1;
  uint32_t NMIControlType = 0;
  uint32_t NMIFrequency = 60;
  std::atomic<int32_t> FrameCountdown{1};
  std::atomic<int32_t> VideoRefreshRate{1};
  uint32_t SoundEnabled = 1;
  uint8_t SoundChannelEnable = 15;
  uint8_t ModuleSoundEnable = 3;  // bit 0 the module chip's tones, bit 1 its noise
  uint32_t VolumeLevel = 0;
  uint32_t SpriteLimit = 0;  // the video processor's, applied by LoadSettings and Apply
  uint32_t SuperGameModule = 1;
  uint32_t Rewind = 1;  // the rewind ring kept (TimeControls), applied by LoadSettings and Apply
  // The directory of the cartridge loaded last, absolute: where the Open dialog starts.
  std::string LastCartridgeDirectory;
  uint32_t VramTiming = 1;  // the video processor's access windows
  uint32_t Region = 0;      // 1: the PAL console, from the next reset
  // The picture in the window (settings_file.h), applied by ApplyDisplayOptions.
  uint32_t Scaling = 0;
  uint32_t PixelAspect = 0;
  uint32_t SmoothScaling = 0;
  uint32_t CrtEffect = 0;
  uint32_t ScreenshotBorder = 1;  // screenshots with the border
  // The first VRAM access lost to the video chip's timing has gone to standard error.
  bool vramLossReported = false;
  uint32_t LockedSliceCycles = 0;
  uint32_t FreeSliceCycles = kFreeSliceCycles;

  // Process-wide state of the window modes.
  static int32_t SavedDisplayMode;

 Q_SIGNALS:
  // Emitted on the thread in Run when the debugger stopped a slice; served through a queued
  // connection made on the user-interface thread (OnDebugStop).
  void DebugStopPosted();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildMenu();
  void ResizeClient(int width, int height);
  void EnterWindowedMode(DisplayMode mode, int width, int height);
  void RunWithEmulationHeld(const std::function<void()>& dialog);
  void LoadDroppedFile(const std::string& path);
  void ApplyStoredWindowMode();
  SessionOptions MachineOptions() const;
  void ShowAgain();
  void ShowHotkeyOf(QAction* item, int command);
  void FinishModal();

  // What an emulation pass does with the window's state (main_window_emulation.cpp; the
  // step back in state_commands.cpp).
  bool EmulationRunning() override;
  void RepaintStill() override;
  Slice PrepareSlice() override;
  void AfterSlice() override;
  bool Rewinding() override;
  bool RewindStep() override;
  int ShowTrapBox(const std::string& text) override;
  bool InModalLoop() override;
  void SaveBeforeExit() override;

  // Renders and shows the picture now, whatever VideoRefreshRate counts.
  void PresentNow();
  // The output is silent while the window is inactive, fast-forwarding or rewinding,
  // paused or held by a dialog.
  void UpdateMute();
  // The fast-forward key acts under the speed control the machine runs, Fixed, only.
  void OfferFastForward();
  // A key of the two held ones (the event's native scan code); true when it was one.
  bool OnTimeKey(uint32_t xkbCode, bool pressed);
  void ShowStateProblem(int message, int slot, const std::string& problem);
  // The note (a text with the slot number for its "%s") over the picture.
  void ShowStateNote(int note, int slot);

  FileImages images;
  // The loaded image's file name without its extension (an archive's: its image's), which
  // names its screenshots; empty without a cartridge.
  std::string cartridgeName;
  EmulationSession session{&images, &HostTimerServices::Instance()};
  ConsoleMachine& machine = session.Machine();
  SdlAudioOutput audio;
  // A slice's samples on their way to the output (the thread in Run only).
  std::vector<int16_t> sliceSamples;
  KeyboardState keyboard;
  SdlJoysticks joysticks;
  HostInput input{&keyboard, &joysticks};
  MessageBoxes messages;
  HostDisplay display;
  DisplayWidget* displayWidget = nullptr;
  MouseCapture* mouseCapture = nullptr;
  EepromKeeper eeprom;
  bool eepromProblemShown = false;

  std::recursive_mutex displayLock;

  QWidget* savedMenu = nullptr;
  QRect savedWindowRect;
  std::vector<std::pair<int, QAction*>> actions;
  std::vector<QShortcut*> shortcuts;
  Hotkeys programKeys = DefaultHotkeys();
  std::array<QShortcut*, kHotkeyCount> hotkeyShortcuts{};
  int modalDepth = 0;
  // A dialog holds the emulation (RunWithEmulationHeld): the output is muted meanwhile.
  bool emulationHeld = false;
  bool closeRequested = false;
  bool destroyed = false;
  bool created = false;

  std::atomic<uint64_t> framesPresented{0};
  std::atomic<uint64_t> framesRun{0};

  TimeControls timeControls;
  VgmRecorder music;
  std::string musicPath;
  RunAhead runAhead;
  // This slice runs ahead after it when a real frame ends in it (the thread in Run only).
  bool runAheadSlice = false;
  bool realFrameEnded = false;

  // Set on the thread in Run when a slice ended at the debugger's stop, cleared by the
  // user-interface thread to go on.
  std::atomic<uint32_t> debugStopped{0};
  std::unique_ptr<DebuggerWindow> debuggerWindow;

  // Declared last, so destroyed first: nothing its client operations reach is gone before
  // it (StopEmulation has ended the worker by then).
  EmulationThread emulation{session, *this};
};
