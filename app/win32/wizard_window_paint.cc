// The wizard window's painting: the gradient under every control that
// stands on it, the labels, the two main buttons and the pictures drawn as
// the Qt view draws them, and the frame round the focused control.
#include <algorithm>

#include "app/gradient.h"
#include "app/win32/wizard_window.h"
#include "platform/win32/wide_text.h"

namespace kestrova::app::win32 {

namespace {

using platform::win32::Wide;

// The two main buttons as the Qt view styles them.
constexpr COLORREF kGlowTop = RGB(0x5d, 0x8f, 0xe8);
constexpr COLORREF kGlowMiddle = RGB(0x2a, 0x5b, 0xc0);
constexpr COLORREF kGlowBottom = RGB(0x1d, 0x3f, 0x8c);
constexpr COLORREF kGlowEdge = RGB(0x8f, 0xb8, 0xff);
constexpr COLORREF kGlowDisabled = RGB(0x4a, 0x5a, 0x7a);
constexpr COLORREF kGlowDisabledText = RGB(0xb0, 0xb8, 0xc8);
// The frame round the focused control, plain on the blue.
constexpr COLORREF kFocusFrame = RGB(255, 255, 128);

COLORREF Rgb(const Colour& colour) { return RGB(colour.red, colour.green, colour.blue); }

TRIVERTEX Vertex(int x, int y, COLORREF colour) {
  TRIVERTEX vertex{};
  vertex.x = x;
  vertex.y = y;
  vertex.Red = static_cast<COLOR16>(GetRValue(colour) << 8);
  vertex.Green = static_cast<COLOR16>(GetGValue(colour) << 8);
  vertex.Blue = static_cast<COLOR16>(GetBValue(colour) << 8);
  return vertex;
}

void VerticalGradient(HDC dc, int left, int top, int right, int bottom, COLORREF from,
                      COLORREF to) {
  TRIVERTEX vertices[2] = {Vertex(left, top, from), Vertex(right, bottom, to)};
  GRADIENT_RECT rect{0, 1};
  ::GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

// Every focus change of a control is told to the window, which moves its
// frame.
}  // namespace

int WizardWindow::BlueAt(int y) const {
  for (int i = 0; i < kGradientBands; ++i) {
    const GradientBand band = BandOf(i, kClientHeight);
    if (y < band.bottom) return band.blue;
  }
  return BandOf(kGradientBands - 1, kClientHeight).blue;
}

void WizardWindow::PaintBackground(HDC dc, const RECT& area, int originY) {
  // AREA in the coordinates of a control whose top is ORIGIN_Y of the window.
  RECT client{};
  ::GetClientRect(window_, &client);
  const int height = client.bottom > 0 ? client.bottom : kClientHeight;
  for (int i = 0; i < kGradientBands; ++i) {
    const GradientBand band = BandOf(i, height);
    if (band.bottom <= band.top) continue;
    RECT piece{area.left, band.top - originY, area.right, band.bottom - originY};
    if (piece.bottom <= area.top || piece.top >= area.bottom) continue;
    piece.top = std::max(piece.top, area.top);
    piece.bottom = std::min(piece.bottom, area.bottom);
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, band.blue));
    ::FillRect(dc, &piece, brush);
    ::DeleteObject(brush);
  }
  if (originY + area.bottom > height) {
    RECT rest{area.left, std::max<LONG>(area.top, height - originY), area.right, area.bottom};
    HBRUSH brush = ::CreateSolidBrush(RGB(0, 0, BandOf(kGradientBands - 1, height).blue));
    ::FillRect(dc, &rest, brush);
    ::DeleteObject(brush);
  }
}

HBRUSH WizardWindow::BackgroundBrush(HWND control, HDC dc) {
  auto found = indexOf_.find(control);
  if (found == indexOf_.end()) return nullptr;
  const ControlRow& row = model_.Row(found->second);
  const ControlState& state = model_.State(found->second);
  COLORREF colour;
  if (row.kind == ControlKind::Edit && state.colour) {
    colour = Rgb(*state.colour);
  } else if (row.kind == ControlKind::Edit || row.kind == ControlKind::LogView) {
    colour = ::GetSysColor(COLOR_WINDOW);
  } else {
    // A tick box stands on the gradient: its piece of it.
    colour = RGB(0, 0, BlueAt(state.rect.y + state.rect.height / 2));
  }
  ::SetBkColor(dc, colour);
  const int key = static_cast<int>(colour);
  auto brush = brushes_.find(key);
  if (brush == brushes_.end()) brush = brushes_.emplace(key, ::CreateSolidBrush(colour)).first;
  return brush->second;
}

void WizardWindow::DrawItem(const DRAWITEMSTRUCT& item) {
  auto found = indexOf_.find(item.hwndItem);
  if (found == indexOf_.end()) return;
  const std::size_t index = found->second;
  switch (model_.Row(index).kind) {
    case ControlKind::Label:
      DrawLabel(item, index);
      break;
    case ControlKind::GlowButton:
      DrawGlowButton(item, index);
      break;
    case ControlKind::Picture:
    case ControlKind::PictureButton:
      DrawPictureButton(item, index);
      break;
    default:
      break;
  }
}

void WizardWindow::DrawLabel(const DRAWITEMSTRUCT& item, std::size_t index) {
  const ControlRow& row = model_.Row(index);
  const ControlState& state = model_.State(index);
  PaintBackground(item.hDC, item.rcItem, state.rect.y);
  const std::wstring text = Wide(state.text);
  ::SetBkMode(item.hDC, TRANSPARENT);
  ::SetTextColor(item.hDC, Rgb(state.colour.value_or(kWhite)));
  HGDIOBJ old = ::SelectObject(item.hDC, FontOf(row.font));
  RECT box = item.rcItem;
  ::DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &box,
              DT_LEFT | DT_TOP | DT_NOPREFIX | (row.wraps ? DT_WORDBREAK : 0));
  ::SelectObject(item.hDC, old);
}

void WizardWindow::DrawGlowButton(const DRAWITEMSTRUCT& item, std::size_t index) {
  const ControlRow& row = model_.Row(index);
  const ControlState& state = model_.State(index);
  HDC dc = item.hDC;
  const RECT& box = item.rcItem;
  const int width = box.right - box.left;
  const int height = box.bottom - box.top;
  PaintBackground(dc, box, state.rect.y);
  const bool enabled = !(item.itemState & ODS_DISABLED);
  HRGN round = ::CreateRoundRectRgn(box.left, box.top, box.right + 1, box.bottom + 1, 8, 8);
  ::SelectClipRgn(dc, round);
  if (enabled) {
    VerticalGradient(dc, box.left, box.top, box.right, box.top + height / 2, kGlowTop, kGlowMiddle);
    VerticalGradient(dc, box.left, box.top + height / 2, box.right, box.bottom, kGlowMiddle,
                     kGlowBottom);
  } else {
    HBRUSH brush = ::CreateSolidBrush(kGlowDisabled);
    ::FillRect(dc, &box, brush);
    ::DeleteObject(brush);
  }
  ::SelectClipRgn(dc, nullptr);
  ::DeleteObject(round);
  if (enabled) {
    HPEN pen = ::CreatePen(PS_SOLID, 1, kGlowEdge);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, box.left, box.top, box.left + width, box.top + height, 8, 8);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
  const std::wstring text = Wide(state.text);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, enabled ? RGB(255, 255, 255) : kGlowDisabledText);
  HGDIOBJ oldFont = ::SelectObject(dc, FontOf(row.font));
  RECT face = box;
  if (item.itemState & ODS_SELECTED) ::OffsetRect(&face, 1, 1);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &face,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = box;
    ::InflateRect(&focus, -3, -3);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkColor(dc, RGB(0, 0, 0));
    ::DrawFocusRect(dc, &focus);
  }
}

void WizardWindow::DrawPictureButton(const DRAWITEMSTRUCT& item, std::size_t index) {
  const ControlRow& row = model_.Row(index);
  const ControlState& state = model_.State(index);
  PaintBackground(item.hDC, item.rcItem, state.rect.y);
  auto picture = pictures_.find(row.picture);
  if (picture != pictures_.end()) DrawPicture(item.hDC, picture->second, 0, 0);
  if (row.kind == ControlKind::PictureButton && (item.itemState & ODS_FOCUS)) {
    RECT focus = item.rcItem;
    ::SetTextColor(item.hDC, RGB(255, 255, 255));
    ::SetBkColor(item.hDC, RGB(0, 0, 0));
    ::DrawFocusRect(item.hDC, &focus);
  }
}

void WizardWindow::PaintFocusFrame(HDC dc) {
  if (framed_ && ::IsWindowVisible(framed_) && model_.InView(NameOf(framed_))) {
    RECT box{};
    ::GetWindowRect(framed_, &box);
    ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
    ::InflateRect(&box, -1 + 3, -1 + 3);
    LOGBRUSH colour{BS_SOLID, kFocusFrame, 0};
    HPEN pen = ::ExtCreatePen(PS_GEOMETRIC | PS_DOT | PS_ENDCAP_FLAT | PS_JOIN_MITER, 2, &colour, 0,
                              nullptr);
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::SetBkMode(dc, TRANSPARENT);
    ::Rectangle(dc, box.left, box.top, box.right, box.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
}

}  // namespace kestrova::app::win32
