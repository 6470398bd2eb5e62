// The setup wizard TForm1 (caption "Setup"): a tool window 611 × 328 that
// shows the top-left corner of a design surface of 1030 × 737. A page is
// brought into view by moving its group of controls up by the group's
// distance and taken away by moving it down again; the current page's
// "dalej >>>" button is moved into the button slot. The handlers carry the
// names of the controls they serve.
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/installation_driver.h"
#include "app/installation_steps.h"
#include "app/installation_view.h"
#include "app/run_state.h"
#include "app/startup_pass.h"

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

/// The outer size the window is given at start.
inline constexpr int kOuterWidth = 611;
inline constexpr int kOuterHeight = 328;
/// Its client area: the outer size less the tool window's 3-pixel frame
/// and its caption (20 pixels with its frame line).
inline constexpr int kClientWidth = 605;
inline constexpr int kClientHeight = 302;
/// The design surface the controls are laid out on.
inline constexpr int kSurfaceWidth = 1030;
inline constexpr int kSurfaceHeight = 737;

/// The proxy fields' look while the proxy box is off and on.
inline constexpr const char* kEditDisabled = "background: #c0c0c0;";
inline constexpr const char* kEditEnabled = "background: white;";

/// The distances the three groups move by.
inline constexpr int kDirectoryDistance = 225;
inline constexpr int kConnectionDistance = 350;
inline constexpr int kFinishDistance = 450;
/// The button slot: the place of "instaluj >>>".
inline constexpr int kSlotLeft = 526;
inline constexpr int kSlotTop = 271;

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
  bool FailureMarked() const { return failureMarked_; }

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
  void BuildControls();
  void BuildKeyboard();
  /// The controls in view that take the focus, top to bottom, left to right.
  std::vector<QWidget*> KeyboardOrder() const;
  /// Moves the focus to the first control in view when it has left the view.
  void KeepFocusInView();
  void ShowFocusFrame(QWidget* control);
  /// Enter on a focused button presses it; true when it did.
  bool PressFocusedButton(QObject* watched, QKeyEvent* key);
  /// Space, Shift+F10 and the menu key on the group list; true when taken.
  bool GroupListKey(QKeyEvent* key);
  QLabel* MakeLabel(const char* name, const QString& text, int x, int y, bool bold = false,
                    bool italic = false);
  QCheckBox* MakeTick(const char* name, int x, int y, int w, int h, bool ticked);
  QPushButton* MakeButton(const char* name, const QString& text, int x, int y, bool glow);
  QTreeWidget* MakeList(const char* name);
  void MoveGroup(const std::vector<QWidget*>& group, int dy);
  void ToSlot(QPushButton* nextButton);
  void BackToSlotTop(QPushButton* backButton);
  void Repaint();
  void LetMessagesRun();
  void SetProgressPosition(int position);
  void ShowLists(QTreeWidget* list);
  void CloseWizard();
  void SaveLog(const std::string& hostPath);
  /// The finish page's line naming what is missing (TEXT), wrapped, with
  /// the run box below it.
  void LayOutMissingLine(const std::string& text);
  void SyncLogFromView();

  InstallationSteps& steps_;
  RunContext& run_;
  RunState& state_ = run_.install.state;
  InstallationDriver driver_{steps_, *this, run_};
  TForm2* agreement_ = nullptr;
  TfrmUpdate* notice_ = nullptr;
  QWidget* surface_ = nullptr;
  std::vector<QWidget*> directoryGroup_, connectionGroup_, finishGroup_;

  QCheckBox* cbAdv_ = nullptr;
  QLabel* label1_ = nullptr;
  QPushButton* exitButton_ = nullptr;
  QPushButton* installButon_ = nullptr;
  QLabel* lblPobieram_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button3_ = nullptr;
  QCheckBox* cbpulpit_ = nullptr;
  QCheckBox* cbstart_ = nullptr;
  QCheckBox* cbfast_ = nullptr;
  QLineEdit* katalogExe_ = nullptr;
  QCheckBox* cbProxy_ = nullptr;
  QLineEdit* edtProxy_ = nullptr;
  QLineEdit* edtPort_ = nullptr;
  QPushButton* wstecz1_ = nullptr;
  QPushButton* wstecz2_ = nullptr;
  QPushButton* dalej1_ = nullptr;
  QPushButton* dalej2_ = nullptr;
  QPushButton* dalej3_ = nullptr;
  QPushButton* dalej4_ = nullptr;
  QTreeWidget* listaInwestycji_ = nullptr;
  QTreeWidget* pobieram_ = nullptr;
  QMenu* popup_ = nullptr;
  QLabel* lbl1_ = nullptr;
  QLabel* lbl2_ = nullptr;
  QLabel* lbl3_ = nullptr;
  QLabel* lbl4_ = nullptr;
  QLabel* lblBraki_ = nullptr;
  QCheckBox* cbRun_ = nullptr;
  QPlainTextEdit* memo4_ = nullptr;
  QTimer* prg_ = nullptr;
  QTimer* timerPobierz_ = nullptr;
  QTimer* tmrdelay_ = nullptr;
  QTimer* tHide_ = nullptr;
  QtDownloadProgress* downloads_ = nullptr;
  QtGroupList* groups_ = nullptr;
  QWidget* focusFrame_ = nullptr;
  QTimer keyboardCheck_;
  bool failureMarked_ = false;
  bool closing_ = false;
};

}  // namespace kestrova::app
