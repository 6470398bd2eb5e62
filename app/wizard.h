// The setup wizard TForm1 (caption "Setup"): a tool window 611 × 328 that
// draws the wizard's control table (app/wizard_model.h) with Qt's widgets
// and keeps them as the model says after every change. The handlers carry
// the names of the controls they serve; what a page is lies in the model.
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
#include "app/installation_view.h"
#include "app/run_state.h"
#include "app/startup_pass.h"
#include "app/wizard_model.h"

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

class QtDownloadProgress;
class QtGroupList;
class TForm2;
class TfrmUpdate;

/// The installation directory for a folder P picked in the folder picker:
/// P + "Kestrova\" when P ends with "\", otherwise P + "\Kestrova\".
std::string InstallDirForPickedFolder(const std::string& picked);

class TForm1 : public QWidget, public InstallationView {
  Q_OBJECT

 public:
  /// STEPS run the installation of RUN.
  TForm1(InstallationSteps& steps, RunContext& run, QWidget* parent = nullptr);
  ~TForm1() override;

  /// The start-up pass over the command-line ARGUMENTS; repair mode starts
  /// the installation from here.
  StartupOutcome FormCreate(const std::vector<std::string>& arguments);
  /// The two dialogs, made after the wizard.
  void SetDialogs(TForm2* agreement, TfrmUpdate* notice);

  RunState& State() { return state_; }
  const RunState& State() const { return state_; }
  /// The download's progress: download list, progress label and bar.
  QtDownloadProgress& Downloads() { return *downloads_; }
  /// The group list the user ticks.
  QtGroupList& Groups() { return *groups_; }

  /// The control named NAME (its object name, as in the design table).
  QWidget* Control(const char* name) const;
  /// True when NAME is visible and lies wholly inside the client area.
  bool InView(const char* name) const;
  bool InView(const QWidget* control) const;

  // Event handlers, also pressed by the program itself.
  void InstallButonClick();
  void ExitButtonClick();
  void Dalej1Click();
  void Dalej2Click();
  void Dalej3Click();
  void Dalej4Click();
  void wstecz1Click();
  void wstecz2Click();
  void Label1Click();
  void lblRunClick();
  void Image3Click();
  void cbProxyClick();
  void ListaInwestycjiClick();
  void ListaInwestycjiColumnClick();
  void Zaznaczwszystko1Click();
  void Odznaczwszystko1Click();
  void Button1Click();  // "Pokaz log"
  void Button3Click();  // "Zapisz log"
  void KoniecPobierania();
  void MarkFailure();

  // The view of the installation driver.
  install::InstallationChoices Choices() const override;
  bool Advanced() const override;
  net::DownloadProgress& Progress() override;
  void OfferGroups(const net::OfferedGroups& offered) override;
  void TickAllGroups() override;
  net::GroupChoices ChosenGroups() const override;
  void InstallationBegins() override;
  void ServiceWaitBegins() override;
  void ServiceWaitTick() override;
  void ServiceWaitEnds() override;
  void ProgramsNotEnded(const std::string& message) override;
  void FilesBegin() override;
  void InstallationStopped(const std::string& reason) override;
  void GroupListFailed() override;
  void ShowGroupChoice() override;
  void InstallationEnds() override;
  void DownloadBegins() override;
  void DownloadEnded() override;
  void ShowFinish(const MissingParts& missing) override;

  // Timer handlers; tests call them instead of waiting for the timers.
  void prgTimer();
  void TimerPobierzTimer();
  void tmrdelayTimer();
  void THideTimer();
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
  const InstallationDriver& Driver() const { return driver_; }
  /// The failure marking is shown (stopped installation or no group list).
  bool FailureMarked() const { return model_.FailureMarked(); }
  /// What the pages are.
  const WizardModel& Model() const { return model_; }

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
  /// Runs what a press does.
  void Press(WizardAction action);
  /// Brings the widgets to the model's state: what changed since the last
  /// time, then the raises in their order.
  void Render();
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
  void Repaint();
  void LetMessagesRun();
  void SetProgressPosition(int position);
  void CloseWizard();
  void SaveLog(const std::string& hostPath);
  void SyncLogFromView();

  InstallationSteps& steps_;
  RunContext& run_;
  RunState& state_ = run_.install.state;
  InstallationDriver driver_{steps_, *this, run_};
  WizardModel model_;
  std::unique_ptr<Measure> measure_;
  TForm2* agreement_ = nullptr;
  TfrmUpdate* notice_ = nullptr;
  QWidget* surface_ = nullptr;
  /// The widget of each model control, by the model's index.
  std::vector<QWidget*> widgets_;
  /// Whether the widgets were drawn once.
  bool drawn_ = false;

  QProgressBar* progress_ = nullptr;
  QTreeWidget* listaInwestycji_ = nullptr;
  QPlainTextEdit* memo4_ = nullptr;
  QMenu* popup_ = nullptr;
  QTimer* prg_ = nullptr;
  QTimer* timerPobierz_ = nullptr;
  QTimer* tmrdelay_ = nullptr;
  QTimer* tHide_ = nullptr;
  QtDownloadProgress* downloads_ = nullptr;
  QtGroupList* groups_ = nullptr;
  QWidget* focusFrame_ = nullptr;
  QTimer keyboardCheck_;
  bool closing_ = false;
};

}  // namespace kestrova::app
