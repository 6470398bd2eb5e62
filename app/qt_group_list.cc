#include "app/qt_group_list.h"

#include <QTreeWidget>

#include "app/list_row_icons.h"
#include "app/qt_text.h"
#include "net/download_list.h"

namespace kestrova::app {

QtGroupList::QtGroupList(QTreeWidget* groups) : groups_(groups) {}

void QtGroupList::Offer(const net::OfferedGroups& offered) {
  // Clearing deletes the old rows, so earlier ticks are lost with a new offer.
  groups_->clear();
  for (const net::OfferedGroup& group : offered) {
    // The narrow first column holds the row's icon and its caption, the
    // group's name (kept, not drawn); the second shows G3.
    auto* item = new QTreeWidgetItem(groups_);
    item->setData(0, Qt::UserRole, Text(group.name));
    item->setText(1, Text(group.g3));
    SetRowIcon(item, net::kIconUnticked);
  }
}

void QtGroupList::TickAll() {
  for (int row = 0; row < Count(); ++row) SetRowIcon(groups_->topLevelItem(row), net::kIconDone);
}

void QtGroupList::UntickAll() {
  for (int row = 0; row < Count(); ++row) {
    SetRowIcon(groups_->topLevelItem(row), net::kIconUnticked);
  }
}

void QtGroupList::ToggleCurrent() {
  QTreeWidgetItem* selected = groups_->currentItem();
  if (!selected) return;
  // An index up to kIconUnticked counts as unticked, including the -1 of a row without an icon; a
  // higher one goes back to unticked.
  SetRowIcon(selected,
             RowIcon(selected) <= net::kIconUnticked ? net::kIconDone : net::kIconUnticked);
}

net::GroupChoices QtGroupList::Choices() const {
  net::GroupChoices choices;
  for (int row = 0; row < Count(); ++row)
    choices.push_back({Name(row), Icon(row) == net::kIconDone});
  return choices;
}

int QtGroupList::Count() const { return groups_->topLevelItemCount(); }

std::string QtGroupList::Name(int row) const {
  return groups_->topLevelItem(row)->data(0, Qt::UserRole).toString().toUtf8().toStdString();
}

int QtGroupList::Icon(int row) const { return RowIcon(groups_->topLevelItem(row)); }

std::string QtGroupList::Caption(const std::string& name) const {
  for (int row = 0; row < Count(); ++row) {
    if (Name(row) != name) continue;
    const QString caption = groups_->topLevelItem(row)->text(1);
    if (!caption.isEmpty()) return caption.toUtf8().toStdString();
  }
  return name;
}

}  // namespace kestrova::app
