// The folder picker of the directory page ("Select a directory"): the
// machine's drives as its roots and their folders below them, opened at the
// current choice. It gives back a Windows path and offers nothing outside
// the machine.
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova::app {

class FolderPicker : public QDialog {
  Q_OBJECT

 public:
  /// Opened at START (a Windows path; the deepest folder of it that exists).
  explicit FolderPicker(const std::string& start, QWidget* parent = nullptr);

  /// The same picker to save a file ("Zapisz log"): a file name field with
  /// FILE_NAME, the file type DESCRIPTION, the start folder selected.
  FolderPicker(const std::string& start, const std::string& fileName,
               const std::string& description, QWidget* parent = nullptr);

  /// The file name typed (with ".log" added when it has no extension);
  /// empty without the field.
  std::string FileName() const;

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

  void Build(const std::string& start);
  void UpdateOk();

  QTreeWidget* tree_ = nullptr;
  QLineEdit* fileName_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace kestrova::app
