// SPDX-License-Identifier: MIT
#include "frontends/desktop/dialogs/properties_sheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frontends/desktop/dialogs/dialog_units.h"
#include "frontends/desktop/dialogs/display_page.h"
#include "frontends/desktop/dialogs/emulation_page.h"
#include "frontends/desktop/dialogs/input_devices_page.h"
#include "frontends/desktop/dialogs/sound_page.h"
#include "frontends/desktop/main_window.h"
#include "resources/string_table.h"

namespace {

// Every page's template is about this size, in dialog units.
constexpr int kPageWidth = 254;
constexpr int kPageHeight = 189;

}  // namespace

// Pages are added in tab order, and a page's index in `pages` must equal its tab index: the start
// page, OnPageShown and ApplyPages all use one number for both.
PropertiesSheet::PropertiesSheet(MainWindow& owner, int startPage, JoystickHost& joysticks)
    : QDialog(&owner) {
  setObjectName(QStringLiteral("propertiesSheet"));
  setWindowTitle(QString::fromStdString(StringTable::Get(StringTable::kSheetCaption)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  tabs = new QTabWidget(this);
  auto* buttons = new QDialogButtonBox(this);
  okButton = buttons->addButton(QDialogButtonBox::Ok);
  cancelButton = buttons->addButton(QDialogButtonBox::Cancel);
  applyButton = buttons->addButton(QDialogButtonBox::Apply);
  okButton->setObjectName(QStringLiteral("control1"));
  cancelButton->setObjectName(QStringLiteral("control2"));
  applyButton->setObjectName(QStringLiteral("control12321"));
  applyButton->setEnabled(false);
  connect(okButton, &QPushButton::clicked, this, &PropertiesSheet::OnOk);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(applyButton, &QPushButton::clicked, this, &PropertiesSheet::ApplyPages);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);

  // Each page is connected before it is set up: its own writes while setting up may mark it.
  emulationPage = new EmulationPage(owner);
  connect(emulationPage, &EmulationPage::changed, this, &PropertiesSheet::MarkChanged);
  AddPage(
      emulationPage, StringTable::kPageEmulation, [this] { emulationPage->Initialize(); },
      [this] { return emulationPage->Apply(); });
  // Start page numbers count a Sound page. Without one, kDisplayPage (3) becomes 2, the Display
  // page's index among the three tabs left, while 1 stays as it is and lands on Input Devices.
  if (owner.Machine().GetSoundControl().IsSoundAvailable() != 0) {
    soundPage = new SoundPage(owner);
    connect(soundPage, &SoundPage::changed, this, &PropertiesSheet::MarkChanged);
    AddPage(
        soundPage, StringTable::kPageSound, [this] { soundPage->Initialize(); },
        [this] { return soundPage->Apply(); });
  } else if (startPage >= 2) {
    --startPage;
  }
  inputPage = new InputDevicesPage(owner.Input(), joysticks, owner.Messages());
  connect(inputPage, &InputDevicesPage::changed, this, &PropertiesSheet::MarkChanged);
  // ApplyPage returns a result code, not a bool; any code but kApplied counts as a refusal and
  // stops the apply.
  AddPage(
      inputPage, StringTable::kPageInputDevices, [this] { inputPage->Initialize(); },
      [this] { return inputPage->ApplyPage() == InputDevicesPage::kApplied; });
  displayPage = new DisplayPage(owner);
  connect(displayPage, &DisplayPage::changed, this, &PropertiesSheet::MarkChanged);
  AddPage(
      displayPage, StringTable::kPageDisplay, [this] { displayPage->Initialize(); },
      [this] { return displayPage->Apply(); });

  const DialogUnits units(*this);
  tabs->setMinimumSize(units.X(kPageWidth), units.Y(kPageHeight));
  // Runs after the last AddPage, because the upper limit is the number of pages actually added; a
  // number outside it opens the first page.
  if (startPage < 0 || startPage >= int(pages.size())) startPage = 0;
  tabs->setCurrentIndex(startPage);
  // Connected only now, since adding the first tab already emits currentChanged, before its entry
  // is in `pages`. The direct call below is needed because no later signal announces the start
  // page.
  connect(tabs, &QTabWidget::currentChanged, this, &PropertiesSheet::OnPageShown);
  OnPageShown(startPage);
}

// The tab and its entry are appended together, which keeps the two indexes equal.
void PropertiesSheet::AddPage(QWidget* widget, int title, std::function<void()> initialize,
                              std::function<bool()> apply) {
  tabs->addTab(widget, QString::fromStdString(StringTable::Get(title)));
  pages.push_back({widget, std::move(initialize), std::move(apply)});
}

void PropertiesSheet::MarkChanged() {
  if (!initializing) applyButton->setEnabled(true);
}

// A page filling its controls from the settings changes nothing: its own writes do not
// enable Apply.
void PropertiesSheet::OnPageShown(int index) {
  // The tab widget reports -1 when it has no current tab. A page already shown is left alone, so
  // edits survive a switch to another tab and back.
  if (index < 0 || index >= int(pages.size()) || pages[index].shown) return;
  pages[index].shown = true;
  // Change signals emitted while the page fills itself arrive inside this call, where MarkChanged
  // ignores them.
  initializing = true;
  pages[index].initialize();
  initializing = false;
}

bool PropertiesSheet::ApplyPages() {
  for (size_t i = 0; i < pages.size(); ++i) {
    // The controls of a page not yet shown were never filled from the settings; applying them
    // would overwrite the settings with the widgets' initial state.
    if (!pages[i].shown) continue;
    if (!pages[i].apply()) {
      // Brings the refusing page to the front. Apply keeps its state here, as the line that greys
      // it is reached only after every shown page has accepted.
      tabs->setCurrentIndex(int(i));
      return false;
    }
  }
  applyButton->setEnabled(false);
  return true;
}

void PropertiesSheet::OnOk() {
  if (ApplyPages()) accept();
}

void ShowPropertiesSheet(MainWindow& owner, int startPage, JoystickHost& joysticks) {
  // The sheet lives on the stack: exec blocks until it closes, and its tabs and buttons, being its
  // children, are destroyed with it on return.
  PropertiesSheet sheet(owner, startPage, joysticks);
  sheet.exec();
}

void ShowPropertiesSheet(MainWindow& owner, int startPage) {
  ShowPropertiesSheet(owner, startPage, owner.Joysticks());
}
