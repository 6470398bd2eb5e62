// The icon of a row of the wizard's two list views (the group list and the
// download list): an index of the shared image list, kept beside its picture.
#pragma once

class QTreeWidgetItem;

namespace kestrova::app {

/// The icon index a list row carries, -1 when it carries none.
int RowIcon(const QTreeWidgetItem* item);
/// Gives a list row icon INDEX of the image list.
void SetRowIcon(QTreeWidgetItem* item, int index);

}  // namespace kestrova::app
