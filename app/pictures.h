// The pictures of the setup's windows, drawn by the program itself: the
// image list of both list views and the pop-up menu (icon 0 unticked, 1
// ticked or finished, 2 failed, 3 to 25 the frames of the busy animation),
// the wizard's side and header pictures, the folder icon, and the picture
// of the program's new icon on the update notice.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

namespace kestrova::app {

inline constexpr int kImageListSize = 26;

/// Icon INDEX (0 .. 25) of the image list, 16 × 16.
QPixmap ImageListPicture(int index);
/// The whole image list as icons, in order.
QList<QIcon> ImageList();

QPixmap SidePicture();     // 81 × 258
QPixmap HeaderPicture();   // 506 × 67
QPixmap FolderPicture();   // 18 × 18
QPixmap NewIconPicture();  // 124 × 116

}  // namespace kestrova::app
