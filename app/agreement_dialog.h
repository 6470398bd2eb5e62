// The agreement dialog TForm2 ("Umowa Licencyjna."): the licence agreement
// in an HTML view with its own scroll bar (0 to 1500), "Akceptuję" /
// "Nie Akceptuję !!!", "Dalej >>>" and "Anuluj". It is made once and keeps
// its selection, the state of "Dalej >>>" and the scroll position between
// showings.
#pragma once

#include <QDialog>

#include "app/run_state.h"

class QPushButton;
class QRadioButton;
class QScrollBar;
class QTextBrowser;

namespace kestrova::app {

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  TForm2(RunState& state, QWidget* parent = nullptr);

  /// Shows the dialog modally. With KESTROVA_ASSUME set nobody is asked:
  /// "yes" accepts the agreement, "no" cancels.
  void ShowModal();

  void AcceptClick();
  void RadioButton2Click();
  void Button1Click();  // "Dalej >>>"
  void Button2Click();  // "Anuluj"
  void ScrollBar1Change(int position);

 protected:
  /// Shown, the dialog takes the keyboard from the wizard.
  void showEvent(QShowEvent* event) override;

 private:
  RunState& state_;
  QTextBrowser* html_ = nullptr;
  QScrollBar* scroll_ = nullptr;
  QRadioButton* accept_ = nullptr;
  QRadioButton* refuse_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
};

}  // namespace kestrova::app
