// The updater's window drawn by Qt, where a display exists: every ticked
// group with its state (as the setup's download page shows them), the time
// and result of the last update and, in the repeating mode, the time of the
// next one (updater_panel.h holds what it shows). The setup and the removal
// find it by its class "TAktualizatorKV" and close it before they replace
// or delete the program.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QWidget>
#include <string>

#include "tools/aktualizator/updater_view.h"

namespace kestrova::aktualizator {

class UpdaterWindow : public QWidget, public UpdaterView {
  Q_OBJECT

 public:
  UpdaterWindow();
  bool SavePicture(const std::string& file) override;

  // What the window shows, for the tests.
  QTreeWidget* GroupList() const { return groups_; }
  QString LastRoundText() const { return last_->text(); }
  QString NextRoundText() const { return next_->text(); }
  QProgressBar* BytesBar() const { return bytes_; }

 protected:
  void Draw() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowLines();
  void KeepLinesWhole();

  int drawnLines_ = -1;
  QLabel* heading_;
  QTreeWidget* groups_;
  QProgressBar* bytes_;
  QLabel* last_;
  QLabel* next_;
};

}  // namespace kestrova::aktualizator
