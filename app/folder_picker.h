// The folder picker of the directory page ("Select a directory"): the
// machine's drives as its roots and their folders below them, opened at the
// current choice. It gives back a Windows path and offers nothing outside
// the machine.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova::app {

class FolderPicker : public QDialog {
  Q_OBJECT

 public:
  /// Opened at START (a Windows path; the deepest folder of it that exists).
  explicit FolderPicker(const std::string& start, QWidget* parent = nullptr);

  /// The chosen folder as a Windows path ("D:\" for a drive, "C:\Programy"
  /// for a folder); nothing when cancelled.
  std::optional<std::string> Choose();

  /// The Windows path of ITEM.
  static std::string PathOf(const QTreeWidgetItem* item);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Fill(QTreeWidgetItem* item);
  void OpenAt(const std::string& start);

  QTreeWidget* tree_;
};

}  // namespace kestrova::app
