// SPDX-License-Identifier: MIT
// The message-box family: every text a user sees in a box goes through here. Two owners
// offer it, the Application (before the main window exists, with the desktop as owner) and
// the MainWindow. Boxes are shown by a MessagePresenter, a QMessageBox in the program and a
// scripted answerer in tests.
//
// Threads: ShowMessageId, ShowErrorId and ShowWarningId fill the owner's shared buffer and
// are called on the user-interface thread only. The presenter itself is always called on
// the user-interface thread; a message raised on another thread is handed over first
// (MainWindow::OnInvalidInstruction).
#pragma once

#include <cstddef>
#include <string>

class QWidget;

enum class MessageKind { Error, Warning, OkCancel, YesNo, Ok };

// The results keep the original button codes.
inline constexpr int kNoButton = 0;
inline constexpr int kButtonOk = 1;
inline constexpr int kButtonCancel = 2;
inline constexpr int kButtonYes = 6;
inline constexpr int kButtonNo = 7;

class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows a modal box and returns the button code of the answer. `owner` may be null.
  virtual int Present(QWidget* owner, const std::string& caption, const std::string& text,
                      MessageKind kind) = 0;
};

// The process-wide caption of the main window and of every box; empty until start-up sets
// it. User-interface thread only.
std::string& WindowCaption();

// The presenter every box goes through; QtMessagePresenter unless a test sets another.
MessagePresenter& CurrentPresenter();
// Replaces the presenter (null restores the Qt one); returns the previous one.
MessagePresenter* SetPresenter(MessagePresenter* presenter);

class MessageBoxes {
 public:
  // `owner()` names the box's owner at the moment a box is shown; `capacity` is the size of
  // the owner's text buffer (1,024 for the Application, 512 for the MainWindow).
  using OwnerFunction = QWidget* (*)(void* context);
  MessageBoxes(OwnerFunction owner, void* context, size_t capacity)
      : ownerFunction(owner), ownerContext(context), textCapacity(capacity) {}

  int ShowMessage(const std::string& text, MessageKind kind);
  // 0, and nothing shown, when the string table has no text with this number.
  int ShowMessageId(int id, MessageKind kind);
  int ShowError(const std::string& text) { return ShowMessage(text, MessageKind::Error); }
  int ShowErrorId(int id) { return ShowMessageId(id, MessageKind::Error); }
  int ShowWarning(const std::string& text) { return ShowMessage(text, MessageKind::Warning); }
  int ShowWarningId(int id) { return ShowMessageId(id, MessageKind::Warning); }

  // The string-table lookup into the owner's buffer size; the number of characters loaded.
  size_t LoadText(int id, std::string& text) const;
  size_t Capacity() const { return textCapacity; }

 private:
  OwnerFunction ownerFunction;
  void* ownerContext;
  size_t textCapacity;
  std::string messageText;
};
