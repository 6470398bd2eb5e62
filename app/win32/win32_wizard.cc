#include "app/win32/win32_wizard.h"

#include "app/win32/agreement_dialog_win32.h"
#include "app/win32/folder_picker_win32.h"
#include "app/win32/save_dialog_win32.h"
#include "app/win32/update_notice_win32.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/machine_folders.h"

namespace kestrova::app::win32 {

Win32Wizard::Win32Wizard(InstallationSteps& steps, RunContext& run)
    : flow_(steps, run, *this), window_(flow_.Model()), state_(run.install.state) {
  window_.onPress = [this](WizardAction action) { flow_.Press(action); };
  window_.onEnter = [this](const std::string& name) { return flow_.EnterOn(name); };
  window_.onTab = [this](const std::string& name, bool forward) {
    return flow_.TabFrom(name, forward);
  };
  window_.onTimer = [this](const std::string& name) { flow_.TimerFired(name); };
  window_.onDiagnosticSwitch = [this] { flow_.DiagnosticKey(); };
  window_.onLogEdited = [this] { flow_.LogViewEdited(window_.LogText()); };
  window_.onCloseAsked = [this] {
    // The page's "zamknij", pressed once the close request is over; while
    // the installation or the download runs there is none and the window stays.
    const WizardAction close = flow_.CloseRequest();
    if (close != WizardAction::None) window_.PressLater(close);
  };
}

Win32Wizard::~Win32Wizard() = default;

bool Win32Wizard::Create() { return window_.Create(); }

void Win32Wizard::SetDialogs(TForm2* agreement, TfrmUpdate* notice) {
  agreement_ = agreement;
  notice_ = notice;
}

void Win32Wizard::RepaintNow(const std::string& control) {
  if (control.empty()) {
    window_.Repaint();
    return;
  }
  HWND shown = window_.Control(control);
  if (shown && ::IsWindowVisible(shown)) {
    ::RedrawWindow(shown, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void Win32Wizard::LetMessagesRun() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // For the loop that waits for it.
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (window_.TakeKey(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

bool Win32Wizard::ShowAgreement() {
  // The dialog sets the run's flag as the user answers.
  if (agreement_) agreement_->ShowModal(window_.Handle());
  return state_.AgreementAccepted;
}

void Win32Wizard::ShowUpdateNotice() {
  if (notice_) notice_->ShowModal(window_.Handle());
}

std::optional<std::string> Win32Wizard::PickFolder(const std::string& initial) {
  if (pickFolder) return pickFolder(initial);
  return ChooseFolder(window_.Handle(), initial);
}

std::optional<std::string> Win32Wizard::PickLogFile(const std::string& folder, const std::string&,
                                                    const std::string&) {
  // The dialog proposes the log's name and filter of its own; it opens in
  // the data folder as the system names it.
  const std::string hostFolder = platform::PathText(platform::HostPath(folder));
  if (pickLogFile) return pickLogFile(hostFolder);
  return ChooseLogFile(window_.Handle(), hostFolder);
}

std::vector<std::string> Win32Wizard::MachineDrives() const {
  return machineDrives ? machineDrives() : platform::MachineDrives();
}

void Win32Wizard::Focus(const std::string& control, bool byKeyboard) {
  window_.Focus(control);
  HWND focused = window_.Control(control);
  const std::optional<std::size_t> index = flow_.Model().Find(control);
  // An edit box given the focus by the keyboard selects its text.
  if (byKeyboard && focused && index && flow_.Model().Row(*index).kind == ControlKind::Edit) {
    ::SendMessageW(focused, EM_SETSEL, 0, -1);
  }
}

void Win32Wizard::HideWindow() {
  if (window_.Handle()) ::ShowWindow(window_.Handle(), SW_HIDE);
}

void Win32Wizard::CloseWindow() { window_.Destroy(); }

}  // namespace kestrova::app::win32
