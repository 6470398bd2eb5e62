// The wizard's pictures on Windows: the same pictures the Qt view draws
// (app/pictures.cc), carried as PNG resources of the program ("SIDEPNG",
// "HEADPNG", "FOLDPNG", "NEWPNG", "ICONSPNG"; app/win32/pictures/, kept
// equal to what Qt draws by a test) and decoded with the Windows Imaging
// Component into 32-bit bitmaps with their alpha channel.
#pragma once

// <windows.h> before the headers that need it.
#include "platform/win32/windows_api.h"
// clang-format off
#include <commctrl.h>
// clang-format on

#include <string_view>

#include "app/wizard_model.h"

namespace kestrova::app::win32 {

inline constexpr int kImageListSize = 26;

/// A 32-bit top-down bitmap with premultiplied alpha, or null.
struct Picture {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
};

/// The picture of resource NAME; a null picture when it is missing or
/// cannot be decoded. The caller deletes the bitmap.
Picture LoadPicture(std::string_view resource);
/// The resource of PICTURE.
std::string_view PictureResource(PictureId picture);
/// The 26 icons of the list views (16 × 16, 32-bit with alpha) as an image
/// list; null when they cannot be loaded.
HIMAGELIST MakeImageList();
/// Draws PICTURE at X, Y with its alpha over what DC holds.
void DrawPicture(HDC dc, const Picture& picture, int x, int y);

}  // namespace kestrova::app::win32
