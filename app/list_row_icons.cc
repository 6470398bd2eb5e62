/*
 * Stores a row's icon number under its own data role beside the picture, so that it can be read
 * back.
 */
#include "app/list_row_icons.h"

#include <QIcon>
#include <QTreeWidgetItem>

#include "app/pictures.h"

namespace kestrova::app {

namespace {

constexpr int kIconRole = Qt::UserRole + 1;

}  // namespace

int RowIcon(const QTreeWidgetItem* item) {
  QVariant icon = item->data(0, kIconRole);
  return icon.isValid() ? icon.toInt() : -1;
}

void SetRowIcon(QTreeWidgetItem* item, int index) {
  item->setData(0, kIconRole, index);
  // An index outside the list, such as -1 or 26, is still stored but shows no picture.
  if (index >= 0 && index < kImageListSize) {
    item->setIcon(0, QIcon(ImageListPicture(index)));
  } else {
    item->setIcon(0, QIcon());
  }
}

}  // namespace kestrova::app
