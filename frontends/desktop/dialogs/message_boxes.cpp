// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/message_boxes.h"

#include <QLocale>
#include <QMessageBox>
#include <QString>

#include "resources/string_table.h"

namespace {

// Shows the program's message boxes and turns their answers into fixed button codes. MessageBoxes
// finds the text and the owner window, then hands both to the current presenter, which is this
// QMessageBox one unless SetPresenter has put another in place. The presenter pointer and the
// caption are shared by all callers.
class QtMessagePresenter : public MessagePresenter {
 public:
  int Present(QWidget* owner, const std::string& caption, const std::string& text,
              MessageKind kind) override {
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromStdString(caption));
    // Never guessed as markup: a file name in a text is shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    box.setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Error, Warning and Ok keep this single button; the two question kinds replace it.
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (kind) {
      case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
      case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
      case MessageKind::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
      case MessageKind::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
      case MessageKind::Ok: break;
    }
    box.setStandardButtons(buttons);
    switch (box.exec()) {
      case QMessageBox::Ok: return kButtonOk;
      case QMessageBox::Cancel: return kButtonCancel;
      case QMessageBox::Yes: return kButtonYes;
      case QMessageBox::No: return kButtonNo;
      default:
        // Closed without a button: the box's escape button answers.
        if (kind == MessageKind::OkCancel) return kButtonCancel;
        if (kind == MessageKind::YesNo) return kButtonNo;
        return kButtonOk;
    }
  }
};

QtMessagePresenter qtPresenter;
MessagePresenter* presenter = &qtPresenter;

}  // namespace

std::string& WindowCaption() {
  static std::string caption;
  return caption;
}

MessagePresenter& CurrentPresenter() {
  return *presenter;
}

MessagePresenter* SetPresenter(MessagePresenter* replacement) {
  MessagePresenter* previous = presenter;
  // The pointer is never null, so CurrentPresenter can dereference it unchecked. The replacement
  // is not owned and must live as long as it is in use.
  presenter = replacement != nullptr ? replacement : &qtPresenter;
  return previous;
}

int MessageBoxes::ShowMessage(const std::string& text, MessageKind kind) {
  // Asked anew for each box; without an owner function the box has no parent.
  QWidget* owner = ownerFunction != nullptr ? ownerFunction(ownerContext) : nullptr;
  return CurrentPresenter().Present(owner, WindowCaption(), text, kind);
}

size_t MessageBoxes::LoadText(int id, std::string& text) const {
  text = StringTable::Load(id, textCapacity);
  return text.size();
}

int MessageBoxes::ShowMessageId(int id, MessageKind kind) {
  // A missing text gives 0, which differs from each real button code, so a caller testing for Yes
  // treats it as not agreed.
  if (LoadText(id, messageText) == 0) return kNoButton;
  return ShowMessage(messageText, kind);
}
