// The main window: owns the console machine, the two locks, every setting, the host input
// and the display, runs the emulation on a worker thread (or from idle passes), and handles
// the menu commands and window modes.
//
// Threads:
// - User-interface thread: every handler (On...), the commands, the settings, the display
//   creation and mode switches, the dialogs. It takes EmulationLock (through
//   LockEmulation, which announces the wait and serves pending message-41 requests) for
//   Reset, Pause's sound part, the sound commands, saving and loading a slot, the Open
//   dialog and the properties sheet; DisplayLock for the full-screen switches. It sets the
//   fast-forward and rewind keys held (TimeControls' atomics) from the key events.
// - Worker thread (WorkerLoop): polls input and runs slices under EmulationLock; OnFrame
//   and OnInvalidInstruction run on it inside ConsoleMachine::Run. After each slice it
//   keeps a state in the rewind ring; while the rewind key is held it steps back through
//   the ring instead of running, and while the fast-forward key is held it runs unpaced.
//   Message 41 is handed to the user-interface thread and the worker waits for the answer;
//   Cancel resets the machine at the end of the slice, on the worker. Every wait of the
//   worker (for EmulationLock, for an answer, for a deadline) ends once KeepRunning is 0,
//   so StopEmulation never depends on the user-interface thread coming back from a dialog.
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
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/machine/console_machine.h"
#include "core/machine/state_image.h"
#include "core/session/emulation_session.h"
#include "frontends/desktop/dialogs/message_boxes.h"
#include "frontends/desktop/display/host_display.h"
#include "frontends/desktop/time_controls.h"
#include "host/audio/sdl_audio_output.h"
#include "host/files/file_images.h"
#include "host/input/host_input.h"
#include "host/input/keyboard_state.h"
#include "host/input/sdl_joysticks.h"
#include "host/timers/host_timer_services.h"

class DisplayWidget;
class QAction;
class QMenu;
class QShortcut;
class QTimer;

enum class DisplayMode : int32_t { Normal = 0, Double = 1, Custom = 2, FullScreen = 3 };

// Command numbers of menu 102 and accelerator table 105.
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
// Save state and Load state, slots 1-10: the first slot's number, the others follow.
inline constexpr int kSaveState = 40100;
inline constexpr int kLoadState = 40110;
}  // namespace Command

// Whether `command` is one of the ten slot commands that start at `first`.
constexpr bool IsSlotCommand(int command, int first) {
  return command >= first && command < first + 10;
}

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int kNormalWidth = 272;
  static constexpr int kNormalHeight = 208;
  static constexpr uint32_t kLockedSliceCycles = 35800;
  static constexpr uint32_t kFreeSliceCycles = 23866;
  static constexpr int kIdleSleepMs = 55;
  static constexpr int kStopWaitMs = 2000;
  static constexpr std::chrono::milliseconds kSlicePeriod{10};
  // How far the emulation may fall behind its slice deadlines and still make the time up
  // with the next slices (their sound changes come a buffer or so late, which is not
  // heard); further behind, the deadlines start again from now and the time is lost.
  static constexpr std::chrono::milliseconds kCatchUpLimit{50};

  MainWindow();
  ~MainWindow() override;

  // Builds the window (menu, client area) and runs OnCreate; false when it refused.
  bool Create(const std::string& caption);

  // Start-up and shutdown of the emulation.
  bool StartEmulation();
  bool StopEmulation();
  int WorkerLoop(const std::atomic<uint32_t>* condition);
  bool OnIdle();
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
  // Slots 1-10 of the cartridge (state_commands.cpp). A load while paused stays paused and
  // shows the loaded picture; a refusal says why in a box and changes nothing.
  void OnSaveState(int slot);
  void OnLoadState(int slot);
  // A slot item of the two submenus: its date or "empty", greyed where it cannot act.
  void UpdateStateItem(QAction* item, int command);

  // Display (the window's side of the host display).
  int32_t SetFullScreen(bool on);
  void PresentFrame(bool render = true);

  // The six accelerators and the slots' F-keys; false when they could not be made.
  bool BuildShortcuts();

  // Hands VolumeLevel (doubled: the generator counts 0-28) and SoundChannelEnable to the
  // sound generator.
  void ApplySoundLevels();

  // Settings.
  int LoadSettings();
  int SaveSettings();

  // The properties sheet and the Open dialog; replaced by tests.
  using SheetFunction = std::function<void(MainWindow&, int startPage)>;
  SheetFunction showPropertiesSheet;
  using OpenFunction = std::function<std::string(MainWindow&, const std::string& previous)>;
  OpenFunction askCartridgePath;

  // Takes EmulationLock on the user-interface thread without starving behind the worker
  // and without deadlocking against a pending message 41.
  void LockEmulation();
  void UnlockEmulation();

  MessageBoxes& Messages() { return messages; }
  EmulationSession& Session() { return session; }
  ConsoleMachine& Machine() { return machine; }
  // The settings' machine options (module, sprite limit, speed control, NMI frequency) to
  // the session: the sprite limit and the speed control at once, the module at the next
  // reset.
  void ApplyMachineOptions();
  HostInput& Input() { return input; }
  KeyboardState& Keyboard() { return keyboard; }
  JoystickHost& Joysticks() { return joysticks; }
  HostDisplay& Display() { return display; }
  DisplayWidget* GetDisplayWidget() { return displayWidget; }
  QSize ClientSize() const;
  bool SoundAvailable();
  // Slices run so far by the worker or the idle passes.
  uint64_t SlicesRun() const { return slicesRun.load(); }
  // Times the running emulation fell more than kCatchUpLimit behind its slice deadlines
  // and started them again from the moment (not counting waits for EmulationLock).
  uint64_t SlicesBehind() const { return slicesBehind.load(); }
  uint64_t FramesPresented() const { return framesPresented.load(); }
  // Frames (NMI periods) the machine completed since the start; run backwards by rewinding
  // they are not taken off.
  uint64_t FramesRun() const { return framesRun.load(); }
  TimeControls& Time() { return timeControls; }
  // The sound silenced now: the window inactive, fast-forwarding or rewinding.
  bool SoundMuted() { return audio.GetMixer().IsMuted(); }
  // The loaded cartridge's digest, which names its slots' directory; false without one.
  bool CartridgeDigestOf(CartridgeDigest* digest) const;
  bool WorkerStarted() const { return workerThread.joinable(); }
  QAction* FindAction(int command) const;

  // Fields (names as the settings store them).
  std::string PausedText;
  std::atomic<uint32_t> Paused{0};
  std::atomic<uint32_t> AppActive{0};
  uint32_t MultiThreaded = 1;
  std::atomic<uint32_t> KeepRunning{1};
  uint32_t IgnoreDisplayChange = 0;
  std::atomic<DisplayMode> displayMode{DisplayMode::Normal};
  std::array<int32_t, 2> CustomSize{kNormalWidth, kNormalHeight};
  std::atomic<int32_t> BitsPerPixel{8};
  uint32_t PaletteDevice = 1;
  uint32_t TrapInvalidOps = 1;
  uint32_t LockCPUSpeed = 1;
  uint32_t NMIControlType = 0;
  uint32_t NMIFrequency = 60;
  std::atomic<int32_t> FrameCountdown{4};
  std::atomic<int32_t> VideoRefreshRate{4};
  uint32_t SoundEnabled = 1;
  uint8_t SoundChannelEnable = 15;
  uint32_t VolumeLevel = 0;
  uint32_t SpriteLimit = 0;  // the video processor's, applied by LoadSettings and Apply
  uint32_t SuperGameModule = 1;
  uint32_t Rewind = 1;  // the rewind ring kept (TimeControls), applied by LoadSettings and Apply
  uint32_t LockedSliceCycles = 0;
  uint32_t FreeSliceCycles = kFreeSliceCycles;

  // Process-wide state of the window modes.
  static int32_t SavedDisplayMode;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A message 41 waiting for the user-interface thread.
  struct TrapRequest {
    std::string text;
    bool shown = false;
    bool answered = false;
    int answer = kButtonOk;
  };

  void BuildMenu();
  void ResizeClient(int width, int height);
  void EnterWindowedMode(DisplayMode mode, int width, int height);
  void RunWithEmulationHeld(const std::function<void()>& dialog);
  void LoadDroppedFile(const std::string& path);
  void RunPass(bool onWorker);
  bool LockForPass(bool onWorker);
  std::chrono::steady_clock::time_point NextSliceDeadline(bool heldUp);
  bool SleepUntil(std::chrono::steady_clock::time_point deadline);
  void ServePendingTrap();
  int AskTrapOnUiThread(const std::string& text);

 Q_SIGNALS:
  // Emitted by the worker for a pending trap box; served through a queued connection made
  // on the user-interface thread, so that no object of ours crosses threads inside Qt's
  // event queue (which the thread checker cannot see).
  void TrapPosted();

 private:
  void ApplyStoredWindowMode();
  SessionOptions MachineOptions() const;
  void ShowAgain();
  void OnIdleTimer();
  void FinishModal();
  // One step back through the rewind ring, under EmulationLock (let go here), then the
  // wait for the next step.
  void RewindPass(bool onWorker);
  // Renders and shows the picture now, whatever VideoRefreshRate counts.
  void PresentNow();
  // The mixer is silent while the window is inactive, fast-forwarding or rewinding.
  void UpdateMute();
  // A key of the two held ones (the event's native scan code); true when it was one.
  bool OnTimeKey(uint32_t xkbCode, bool pressed);
  void ShowStateProblem(int message, int slot, const std::string& problem);

  FileImages images;
  EmulationSession session{&images, &HostTimerServices::Instance()};
  ConsoleMachine& machine = session.Machine();
  SdlAudioOutput audio;
  KeyboardState keyboard;
  SdlJoysticks joysticks;
  HostInput input{&keyboard, &joysticks};
  MessageBoxes messages;
  HostDisplay display;
  DisplayWidget* displayWidget = nullptr;

  std::recursive_mutex emulationLock;
  std::recursive_mutex displayLock;
  std::atomic<int> uiWaiting{0};

  std::thread workerThread;
  std::atomic<std::thread::id> workerId{};
  std::atomic<bool> workerDone{false};
  std::mutex wakeMutex;
  // Stopping, or the end of a sleep: the worker's sleeps wait on it.
  std::condition_variable wake;
  // EmulationLock let go by the user-interface thread: a waiting worker tries again.
  std::condition_variable released;
  // The deadline of the last slice run at real speed; none while idle or unlocked.
  std::chrono::steady_clock::time_point sliceDeadline{};
  QTimer* idleTimer = nullptr;
  bool inIdlePass = false;
  // Message 41 was answered Cancel: reset when the slice ends. Thread in Run only.
  bool resetAfterSlice = false;
  bool idleDriven = false;

  std::mutex trapMutex;
  std::condition_variable trapAnswered;
  std::unique_ptr<TrapRequest> pendingTrap;

  QWidget* savedMenu = nullptr;
  QRect savedWindowRect;
  std::vector<std::pair<int, QAction*>> actions;
  std::vector<QShortcut*> shortcuts;
  int modalDepth = 0;
  bool closeRequested = false;
  bool destroyed = false;
  bool created = false;

  std::atomic<uint64_t> slicesRun{0};
  std::atomic<uint64_t> slicesBehind{0};
  std::atomic<uint64_t> framesPresented{0};
  std::atomic<uint64_t> framesRun{0};

  TimeControls timeControls;
  // Set with each cartridge loaded (user-interface thread, EmulationLock held).
  CartridgeDigest cartridgeDigest{};
  bool hasCartridge = false;
};
