// The setup wizard TForm1 (caption "Setup"): a tool window 611 × 328 that
// draws the wizard's control table (app/wizard_model.h) with Qt's widgets
// and keeps them as the model says after every change. What a press does
// is the wizard's flow (app/wizard_flow.h); this window is its surface:
// the widgets, the dialogs, the timers and the keys.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/installation_driver.h"
#include "app/installation_steps.h"
#include "app/qt_download_progress.h"
#include "app/run_state.h"
#include "app/startup_pass.h"
#include "app/wizard_flow.h"
#include "app/wizard_model.h"
#include "app/wizard_surface.h"

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace kestrova::app {

class QtGroupList;
class TForm2;
class TfrmUpdate;

class TForm1 : public QWidget, public WizardSurface {
  Q_OBJECT

  /// What the wizard does; made first, as members below refer to it.
  WizardFlow flow_;

 public:
  /// STEPS run the installation of RUN.
  TForm1(InstallationSteps& steps, RunContext& run, QWidget* parent = nullptr);
  ~TForm1() override;

  /// The start-up pass over the command-line ARGUMENTS; repair mode starts
  /// the installation from here.
  StartupOutcome FormCreate(const std::vector<std::string>& arguments) {
    return flow_.FormCreate(arguments);
  }
  /// The two dialogs, made after the wizard.
  void SetDialogs(TForm2* agreement, TfrmUpdate* notice);

  /// What the wizard does, behind this window.
  WizardFlow& Flow() { return flow_; }
  RunState& State() { return flow_.State(); }
  const RunState& State() const { return flow_.State(); }
  /// The download list Pobieram and the bar.
  QtDownloadProgress& Downloads() override { return *downloads_; }
  /// The group list the user ticks.
  QtGroupList& Groups() { return *groups_; }

  /// The control named NAME (its object name, as in the design table).
  QWidget* Control(const char* name) const;
  /// True when NAME is visible and lies wholly inside the client area.
  bool InView(const char* name) const;
  bool InView(const QWidget* control) const;

  // The presses, also pressed by the program itself and by the tests.
  void InstallButonClick() { flow_.InstallButonClick(); }
  void ExitButtonClick() { flow_.ExitButtonClick(); }
  void Dalej1Click() { flow_.Dalej1Click(); }
  void Dalej2Click() { flow_.Dalej2Click(); }
  void Dalej3Click() { flow_.Dalej3Click(); }
  void Dalej4Click() { flow_.Dalej4Click(); }
  void wstecz1Click() { flow_.wstecz1Click(); }
  void wstecz2Click() { flow_.wstecz2Click(); }
  void Label1Click() { flow_.Label1Click(); }
  void lblRunClick() { flow_.lblRunClick(); }
  void Image3Click() { flow_.Image3Click(); }
  void cbProxyClick() { flow_.cbProxyClick(); }
  void ListaInwestycjiClick() { flow_.ListaInwestycjiClick(); }
  void ListaInwestycjiColumnClick() { flow_.ListaInwestycjiColumnClick(); }
  void Zaznaczwszystko1Click() { flow_.Zaznaczwszystko1Click(); }
  void Odznaczwszystko1Click() { flow_.Odznaczwszystko1Click(); }
  void Button1Click() { flow_.Button1Click(); }  // "Pokaz log"
  void Button3Click() { flow_.Button3Click(); }  // "Zapisz log"
  void KoniecPobierania() { flow_.KoniecPobierania(); }
  void MarkFailure() { flow_.MarkFailure(); }

  // Timer handlers; tests call them instead of waiting for the timers.
  void prgTimer() { flow_.prgTimer(); }
  void TimerPobierzTimer() { flow_.TimerPobierzTimer(); }
  void tmrdelayTimer() { flow_.tmrdelayTimer(); }
  void THideTimer() { flow_.THideTimer(); }
  QTimer* Timer(const char* name) const;

  /// The folder picker; a test puts a stand-in here. Gives the picked
  /// folder as a Windows path, nullopt when cancelled.
  std::function<std::optional<std::string>()> pickFolder;
  /// The machine's drives ("C:\", ...) an installation directory may lie on;
  /// a test puts a stand-in here.
  std::function<std::vector<std::string>()> machineDrives;
  /// The save dialog of "Zapisz log"; gives a host file path, nullopt when
  /// cancelled.
  std::function<std::optional<std::string>()> pickLogFile;
  /// Ran when the wizard closes (the program then ends).
  std::function<void()> onClosed;

  /// The installation driver behind the pages.
  const InstallationDriver& Driver() const { return flow_.Driver(); }
  /// The failure marking is shown (stopped installation or no group list).
  bool FailureMarked() const { return flow_.FailureMarked(); }
  /// What the pages are.
  const WizardModel& Model() const { return flow_.Model(); }

  // The surface the flow draws on.
  void Render() override;
  void RepaintNow(const std::string& control) override;
  void LetMessagesRun() override;
  bool ShowAgreement() override;
  void ShowUpdateNotice() override;
  std::optional<std::string> PickFolder(const std::string& initial) override;
  std::optional<std::string> PickLogFile(const std::string& folder, const std::string& fileName,
                                         const std::string& filter) override;
  std::vector<std::string> MachineDrives() const override;
  void StartTimer(const std::string& name) override;
  void StopTimer(const std::string& name) override;
  void Focus(const std::string& control, bool byKeyboard) override;
  void HideWindow() override;
  void CloseWindow() override;
  void OfferGroups(const net::OfferedGroups& offered) override;
  void TickAllGroups() override;
  void UntickAllGroups() override;
  void ToggleCurrentGroup() override;
  void FocusFirstGroupRow() override;
  net::GroupChoices ChosenGroups() const override;
  void AnimateDownloads() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  /// Tab and Shift+Tab: the next control in view, top to bottom.
  bool focusNextPrevChild(bool next) override;

 private:
  class Measure;

  void BuildControls();
  QWidget* MakeControl(const ControlRow& row);
  void ConnectControl(const ControlRow& row, QWidget* widget);
  void BuildKeyboard();
  /// The widget of model control NAME.
  QWidget* Widget(const char* name) const;
  template <typename T>
  T* Widget(const char* name) const {
    return qobject_cast<T*>(Widget(name));
  }
  /// The controls in view that take the focus, in the model's order.
  std::vector<QWidget*> KeyboardOrder() const;
  /// Moves the focus to the first control in view when it has left the view.
  void KeepFocusInView();
  void ShowFocusFrame(QWidget* control);
  /// Space, Shift+F10 and the menu key on the group list; true when taken.
  bool GroupListKey(QKeyEvent* key);

  WizardModel& model_ = flow_.Model();
  std::unique_ptr<Measure> measure_;
  TForm2* agreement_ = nullptr;
  TfrmUpdate* notice_ = nullptr;
  QWidget* surface_ = nullptr;
  /// The widget of each model control, by the model's index.
  std::vector<QWidget*> widgets_;
  /// Whether the widgets were drawn once.
  bool drawn_ = false;

  QTreeWidget* listaInwestycji_ = nullptr;
  QPlainTextEdit* memo4_ = nullptr;
  QMenu* popup_ = nullptr;
  QtDownloadProgress* downloads_ = nullptr;
  QtGroupList* groups_ = nullptr;
  QWidget* focusFrame_ = nullptr;
  QTimer keyboardCheck_;
  bool closing_ = false;
};

}  // namespace kestrova::app
