// The setup wizard on Windows: the Win32 window (WizardWindow) as the
// surface of the toolkit-free wizard flow (app/wizard_flow.h). Every press,
// key decision, timer and close request goes to the flow; this class gives
// it the window's drawing, dialogs, timers, focus and lists.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/installation_steps.h"
#include "app/run_context.h"
#include "app/win32/win32_download_list.h"
#include "app/win32/win32_group_list.h"
#include "app/win32/wizard_window.h"
#include "app/wizard_flow.h"
#include "app/wizard_surface.h"

namespace kestrova::app::win32 {

class TForm2;
class TfrmUpdate;

class Win32Wizard : public WizardSurface {
 public:
  /// STEPS run the installation of RUN.
  Win32Wizard(InstallationSteps& steps, RunContext& run);
  ~Win32Wizard() override;

  /// Makes the window and its controls (hidden); false without a display.
  bool Create();
  /// The two dialogs, made after the wizard.
  void SetDialogs(TForm2* agreement, TfrmUpdate* notice);
  void Show() { window_.Show(); }

  WizardFlow& Flow() { return flow_; }
  WizardWindow& Window() { return window_; }

  /// The folder picker and the save dialog; a test may put stand-ins here.
  std::function<std::optional<std::string>(const std::string& initial)> pickFolder;
  std::function<std::optional<std::string>(const std::string& folder)> pickLogFile;
  /// The machine's drives; a test may put a stand-in here.
  std::function<std::vector<std::string>()> machineDrives;

  // The flow's surface.
  void Render() override { window_.Render(); }
  void RepaintNow(const std::string& control) override;
  void LetMessagesRun() override;
  bool ShowAgreement() override;
  void ShowUpdateNotice() override;
  std::optional<std::string> PickFolder(const std::string& initial) override;
  std::optional<std::string> PickLogFile(const std::string& folder, const std::string& fileName,
                                         const std::string& filter) override;
  std::vector<std::string> MachineDrives() const override;
  void StartTimer(const std::string& name) override { window_.StartTimer(name); }
  void StopTimer(const std::string& name) override { window_.StopTimer(name); }
  void Focus(const std::string& control, bool byKeyboard) override;
  void HideWindow() override;
  void CloseWindow() override;
  void OfferGroups(const net::OfferedGroups& offered) override { groups_.Offer(offered); }
  void TickAllGroups() override { groups_.TickAll(); }
  void UntickAllGroups() override { groups_.UntickAll(); }
  void ToggleCurrentGroup() override { groups_.ToggleCurrent(); }
  void FocusFirstGroupRow() override { groups_.FocusFirstRow(); }
  net::GroupChoices ChosenGroups() const override { return groups_.Choices(); }
  net::DownloadProgress& Downloads() override { return downloads_; }
  void AnimateDownloads() override { downloads_.Animate(); }

 private:
  WizardFlow flow_;
  WizardWindow window_;
  Win32DownloadList downloads_{window_};
  Win32GroupList groups_{window_};
  RunState& state_;
  TForm2* agreement_ = nullptr;
  TfrmUpdate* notice_ = nullptr;
};

}  // namespace kestrova::app::win32
