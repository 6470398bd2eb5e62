// The update notice TfrmUpdate ("Aktualizacja"): what changed in this
// version of Kestrova PRO, over the wizard's blue gradient. Shown at the end
// of a repair run and by "Pokaz log".
#pragma once

#include <QDialog>

namespace kestrova::app {

class TfrmUpdate : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmUpdate(QWidget* parent = nullptr);

  /// Shows the notice modally; with KESTROVA_ASSUME set it closes at once.
  void ShowModal();
  void Button1Click();  // "Zamknij"
  /// How many times the notice was shown.
  int Showings() const { return showings_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  /// Shown, the notice takes the keyboard.
  void showEvent(QShowEvent* event) override;

 private:
  int showings_ = 0;
};

}  // namespace kestrova::app
