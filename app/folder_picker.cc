#include "app/folder_picker.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/qt_text.h"
#include "platform/case_fold.h"
#include "platform/machine_folders.h"

namespace kestrova::app {

namespace {

// Item data: the full path, and whether the subfolders have been read. The path is stored because
// a folder's label is just its last name.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFilledRole = Qt::UserRole + 1;

QTreeWidgetItem* MakeItem(const std::string& label, const std::string& path) {
  auto* item = new QTreeWidgetItem({Text(label)});
  item->setData(0, kPathRole, Text(path));
  // Every folder may hold others; the mark goes once it is looked into.
  item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  return item;
}

// "C:\a\b" split into "C:\", "a", "b".
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  // A path without a drive gives no parts, and OpenAt then falls back to the first drive.
  if (path.size() < 2 || path[1] != ':') return parts;
  parts.push_back(path.substr(0, 2) + "\\");
  std::string part;
  for (std::size_t i = 2; i < path.size(); ++i) {
    if (path[i] == '\\' || path[i] == '/') {
      // Empty parts are skipped, so "C:/a//b\" also gives "C:\", "a", "b".
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += path[i];
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

FolderPicker::FolderPicker(const std::string& start, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Select a directory"));
  Build(start);
}

FolderPicker::FolderPicker(const std::string& start, const std::string& fileName,
                           const std::string& description, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Zapisz log"));
  fileName_ = new QLineEdit(Text(fileName));
  fileName_->setObjectName(QStringLiteral("FileName"));
  Build(start);
  ok_->setText(QStringLiteral("Zapisz"));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Nazwa pliku:"), fileName_);
  form->addRow(QStringLiteral("Typ pliku:"), new QLabel(Text(description)));
  static_cast<QVBoxLayout*>(layout())->insertLayout(1, form);
  connect(fileName_, &QLineEdit::textChanged, this, [this] { UpdateOk(); });
  // Saving starts in the folder it was opened at.
  if (QTreeWidgetItem* current = tree_->currentItem()) current->setSelected(true);
  UpdateOk();
}

void FolderPicker::Build(const std::string& start) {
  setObjectName(QStringLiteral("FolderPicker"));
  resize(360, 400);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("Folders"));
  tree_->setHeaderHidden(true);
  for (const std::string& drive : platform::MachineDrives()) {
    tree_->addTopLevelItem(MakeItem(drive, drive));
  }
  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { Fill(item); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setText(QStringLiteral("Wybierz"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Anuluj"));
  // "Wybierz" takes a folder the person selected; nothing is selected at first.
  ok_->setEnabled(false);
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (ok_->isEnabled()) accept();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_);
  layout->addWidget(buttons);
  OpenAt(start);
}

void FolderPicker::UpdateOk() {
  bool ok = !tree_->selectedItems().isEmpty();
  if (fileName_) {
    const QString name = fileName_->text().trimmed();
    // A name Windows keeps: no folder separators or the other refused characters.
    static const QString kRefused = QStringLiteral("\\/:*?\"<>|");
    ok = ok && !name.isEmpty() && !name.endsWith(QChar('.')) &&
         std::none_of(name.begin(), name.end(),
                      [](QChar c) { return kRefused.contains(c) || c.unicode() < 32; });
  }
  ok_->setEnabled(ok);
}

std::string FolderPicker::FileName() const {
  if (!fileName_) return {};
  QString name = fileName_->text().trimmed();
  if (!name.contains(QChar('.'))) name += QStringLiteral(".log");
  return name.toUtf8().toStdString();
}

std::string FolderPicker::PathOf(const QTreeWidgetItem* item) {
  return item->data(0, kPathRole).toString().toUtf8().toStdString();
}

void FolderPicker::Fill(QTreeWidgetItem* item) {
  // Reading once keeps a second expansion from adding the same folders again. It also makes the
  // call that follows setExpanded in OpenAt harmless.
  if (item->data(0, kFilledRole).toBool()) return;
  item->setData(0, kFilledRole, true);
  std::string base = PathOf(item);
  // A drive's path already ends in a backslash: "C:\" and "a" give "C:\a", whose child "b" becomes
  // "C:\a\b".
  if (base.back() != '\\') base += '\\';
  for (const std::string& name : platform::SubfolderNames(base)) {
    item->addChild(MakeItem(name, base + name));
  }
  if (item->childCount() == 0) {
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
  }
}

void FolderPicker::OpenAt(const std::string& start) {
  QTreeWidgetItem* current = nullptr;
  std::vector<std::string> parts = PathParts(start);
  for (std::size_t depth = 0; depth < parts.size(); ++depth) {
    QTreeWidgetItem* found = nullptr;
    const int count = current ? current->childCount() : tree_->topLevelItemCount();
    for (int i = 0; i < count && !found; ++i) {
      QTreeWidgetItem* child = current ? current->child(i) : tree_->topLevelItem(i);
      const std::string label = child->text(0).toUtf8().toStdString();
      if (platform::FoldCase(label) == platform::FoldCase(parts[depth])) found = child;
    }
    if (!found) break;
    current = found;
    Fill(current);
    if (depth + 1 < parts.size()) current->setExpanded(true);
  }
  if (!current && tree_->topLevelItemCount() > 0) current = tree_->topLevelItem(0);
  if (current) {
    // Shown and focused for the keyboard, not selected.
    tree_->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    tree_->clearSelection();
    tree_->scrollToItem(current);
  }
}

void FolderPicker::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  activateWindow();
  raise();
  tree_->setFocus(Qt::ActiveWindowFocusReason);
}

std::optional<std::string> FolderPicker::Choose() {
  if (exec() != QDialog::Accepted) return std::nullopt;
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  if (selected.isEmpty()) return std::nullopt;
  return PathOf(selected.front());
}

}  // namespace kestrova::app
