/*
 * Shows the updater's panel in a plain Win32 window. The constructor registers the class and
 * creates the window, whose first messages tie the handle to the object and make the controls.
 * Later the window procedure passes timers and wake-ups to the loop and handles sizing, list
 * painting and closing itself. Draw copies the panel into the controls and ends in Layout, which
 * measures the wrapped texts and places everything. Once the window is destroyed its handle is
 * null, and drawing and layout do nothing.
 */
#include "tools/aktualizator/win32/win32_updater_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/wide_text.h"

namespace kestrova::aktualizator::win32 {
namespace {

using platform::win32::Wide;

// The window's client area at its start and its least width, with the
// margins and spacing of its column of controls (as the Linux window's).
constexpr int kClientWidth = 520;
constexpr int kClientHeight = 340;
constexpr int kMinimumWidth = 420;
constexpr int kMargin = 9;
constexpr int kSpacing = 6;
constexpr int kBarHeight = 20;
constexpr int kListLeast = 60;
constexpr wchar_t kTitle[] = L"Aktualizator danych Kestrova";

const COLORREF kBadColour = RGB(0xB0, 0x20, 0x20);
const COLORREF kGoodColour = RGB(0x20, 0x70, 0x20);

std::wstring LabelText(HWND label) {
  const int length = GetWindowTextLengthW(label);
  // One character more than the length, because GetWindowTextW also writes the closing null; the
  // resize below drops it again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void SetText(HWND control, const std::string& text) {
  const std::wstring wide = Wide(text);
  // Setting a text repaints the control, so an unchanged one is left alone and does not flicker at
  // every drawing.
  if (LabelText(control) != wide) SetWindowTextW(control, wide.c_str());
}

// A class name can be registered only once in the process, so one already there is accepted, but
// only with the same procedure: another would not take up the object pointer handed over at
// creation. On false the window stays unopened and the front runs headless.
bool ClassRegistered(HINSTANCE instance, const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW found{};
  found.cbSize = sizeof found;
  if (GetClassInfoExW(instance, name, &found)) return found.lpfnWndProc == procedure;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  // Win32 takes a system colour as a class brush only in this form, its index plus one.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = name;
  return RegisterClassExW(&windowClass) != 0;
}

}  // namespace

Win32UpdaterWindow::Win32UpdaterWindow(Win32Loop& loop) : loop_(loop) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring className = Wide(kUpdaterWindowClass);
  if (!ClassRegistered(instance, className.c_str(), Procedure)) return;
  // The wanted size is that of the client area. The call below moves the edges outwards by the
  // borders and the title bar, so left and top turn negative and the window's size is the
  // difference of the edges.
  RECT frame{0, 0, kClientWidth, kClientHeight};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  // The window's handle is known from its first message on (the controls
  // are made as it is created); a window the system could not finish
  // (no display driver) leaves none.
  window_ = CreateWindowExW(0, className.c_str(), kTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance, this);
  if (!window_) return;
  ShowWindow(window_, SW_SHOWDEFAULT);
  UpdateWindow(window_);
}

Win32UpdaterWindow::~Win32UpdaterWindow() {
  if (window_) {
    // With the pointer cleared, the messages of the destruction go to DefWindowProcW and no longer
    // reach this object, so WM_DESTROY does not end the loop from here.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // Only after the window and its controls are gone, since they draw with this font.
  if (font_) DeleteObject(font_);
}

LRESULT CALLBACK Win32UpdaterWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                               LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // The object comes as the last argument of CreateWindowExW. Messages sent before this one,
    // such as the first WM_GETMINMAXINFO, find no pointer and get the default treatment.
    auto* self =
        static_cast<Win32UpdaterWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Win32UpdaterWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT Win32UpdaterWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  // The loop's timers and wake-ups are addressed to this window, so they also run while Windows
  // moves or sizes it in a message loop of its own.
  if (loop_.Handle(message, wParam)) return 0;
  switch (message) {
    case WM_CREATE:
      MakeControls();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      // The least size keeps every line whole (the height follows the
      // wrapped lines at the least width).
      RECT least{0, 0, kMinimumWidth, std::max(neededHeight_, 1)};
      AdjustWindowRectEx(&least, WS_OVERLAPPEDWINDOW, FALSE, 0);
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = least.right - least.left;
      info->ptMinTrackSize.y = least.bottom - least.top;
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == groups_ && header->code == NM_CUSTOMDRAW) {
        return PaintListLine(lParam);
      }
      // The list shows; nothing in it is chosen.
      if (header->hwndFrom == groups_ && header->code == LVN_ITEMCHANGING) return TRUE;
      break;
    }
    case WM_CLOSE:
      // The close request (the setup's, or the person's): the window goes
      // and with it the program's loop.
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // From here on Draw and Layout return at once, and the loop sends its timers and wake-ups to
      // the thread. Exit(0) then makes the loop's Run return 0.
      window_ = nullptr;
      loop_.SetWindow(nullptr);
      loop_.Exit(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32UpdaterWindow::MakeControls() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  HINSTANCE instance = GetModuleHandleW(nullptr);
  auto make = [&](const wchar_t* kind, DWORD style, DWORD extended) {
    HWND control = CreateWindowExW(extended, kind, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                                   window_, nullptr, instance, nullptr);
    // Controls do not take over the parent's font, so each is given it; without one they keep the
    // system's default.
    if (font_) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return control;
  };
  heading_ = make(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  groups_ = make(WC_LISTVIEWW, LVS_REPORT | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
  ListView_SetExtendedListViewStyle(groups_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  const wchar_t* titles[] = {L"Grupa", L"Stan"};
  for (int column = 0; column < 2; ++column) {
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH;
    info.pszText = const_cast<wchar_t*>(titles[column]);
    // A provisional width; Layout sets both columns.
    info.cx = 120;
    ListView_InsertColumn(groups_, column, &info);
  }
  bytes_ = make(PROGRESS_CLASSW, 0, 0);
  SendMessageW(bytes_, PBM_SETRANGE32, 0, 1000);
  ShowWindow(bytes_, SW_HIDE);
  last_ = make(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  next_ = make(L"STATIC", SS_LEFT | SS_NOPREFIX, 0);
  SetText(last_, Panel().LastRound());
}

int Win32UpdaterWindow::TextHeight(HWND label, int width) const {
  std::wstring text = LabelText(label);
  if (text.empty()) text = L" ";  // an empty line keeps its place, as on Linux
  HDC dc = GetDC(window_);
  // The measuring must use the font the label draws with, or the lines would wrap elsewhere than
  // computed. The old font is put back before the device context is released.
  HGDIOBJ old = font_ ? SelectObject(dc, font_) : nullptr;
  RECT box{0, 0, std::max(width, 1), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &box,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (old) SelectObject(dc, old);
  ReleaseDC(window_, dc);
  return box.bottom - box.top;
}

void Win32UpdaterWindow::Layout() {
  if (!window_ || !groups_) return;
  RECT client{};
  GetClientRect(window_, &client);
  // A client area narrower than the least width, as when the window is minimised, is laid out as
  // if it were 420 wide, which leaves 402 for the controls.
  const int width = std::max<int>(client.right, kMinimumWidth) - 2 * kMargin;
  const int height = client.bottom;
  const bool bar = IsWindowVisible(bytes_) != FALSE;
  const int headingHeight = TextHeight(heading_, width);
  const int lastHeight = TextHeight(last_, width);
  const int nextHeight = TextHeight(next_, width);
  int below = kSpacing + lastHeight + kSpacing + nextHeight + kMargin;
  if (bar) below += kSpacing + kBarHeight;
  // Kept for WM_GETMINMAXINFO. With three texts of 15 each and no bar, below is 51 and the sum 9 +
  // 15 + 6 + 60 + 51 = 141; a visible bar adds 26.
  neededHeight_ = kMargin + headingHeight + kSpacing + kListLeast + below;
  int y = kMargin;
  MoveWindow(heading_, kMargin, y, width, headingHeight, TRUE);
  y += headingHeight + kSpacing;
  // The list takes what the texts leave: in a client height of 340 with texts of 15 it gets 340 -
  // 30 - 51 = 259, and the last line ends 9 above the edge.
  const int listHeight = std::max(height - y - below, kListLeast);
  MoveWindow(groups_, kMargin, y, width, listHeight, TRUE);
  y += listHeight;
  if (bar) {
    y += kSpacing;
    MoveWindow(bytes_, kMargin, y, width, kBarHeight, TRUE);
    y += kBarHeight;
  }
  y += kSpacing;
  MoveWindow(last_, kMargin, y, width, lastHeight, TRUE);
  y += lastHeight + kSpacing;
  MoveWindow(next_, kMargin, y, width, nextHeight, TRUE);
  // The group column fits its captions; the state column takes the rest.
  ListView_SetColumnWidth(groups_, 0, LVSCW_AUTOSIZE_USEHEADER);
  RECT list{};
  GetClientRect(groups_, &list);
  const int first = ListView_GetColumnWidth(groups_, 0);
  ListView_SetColumnWidth(groups_, 1, std::max<int>(list.right - first, 80));
}

void Win32UpdaterWindow::ShowLines() {
  drawnLines_ = Panel().LinesVersion();
  // Painting is held back while the rows are replaced, then the whole list is drawn once.
  SendMessageW(groups_, WM_SETREDRAW, FALSE, 0);
  ListView_DeleteAllItems(groups_);
  int row = 0;
  for (const PanelLine& line : Panel().Lines()) {
    std::wstring caption = Wide(line.caption);
    std::wstring status = Wide(line.status);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = caption.data();
    // The tone travels with the row, and PaintListLine reads it back from there without looking at
    // the panel.
    item.lParam = static_cast<LPARAM>(line.tone);
    ListView_InsertItem(groups_, &item);
    ListView_SetItemText(groups_, row, 1, status.data());
    ++row;
  }
  SendMessageW(groups_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(groups_, nullptr, TRUE);
}

LRESULT Win32UpdaterWindow::PaintListLine(LPARAM lParam) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(lParam);
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // The list asks in stages: this answer brings a call for each row, and the next one a call
      // for each cell, where the colour can be chosen.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      // The state column in the colour of its tone.
      const auto tone = static_cast<LineTone>(draw->nmcd.lItemlParam);
      // Set for each cell, also the plain ones, so that the colour of one state does not carry
      // over into the next cell.
      draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
      if (draw->iSubItem == 1 && tone == LineTone::Bad) draw->clrText = kBadColour;
      if (draw->iSubItem == 1 && tone == LineTone::Good) draw->clrText = kGoodColour;
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void Win32UpdaterWindow::Draw() {
  if (!window_) return;
  const UpdaterPanel& panel = Panel();
  SetText(heading_, panel.Heading());
  SetText(last_, panel.LastRound());
  SetText(next_, panel.NextRound());
  if (panel.LinesVersion() != drawnLines_) ShowLines();
  const PanelBar& bar = panel.Bar();
  if (bar.visible) SendMessageW(bytes_, PBM_SETPOS, bar.sized ? bar.permille : 0, 0);
  // Before Layout, which asks whether the bar is visible to decide if it gets room. SW_SHOWNA
  // shows it without activating it.
  ShowWindow(bytes_, bar.visible ? SW_SHOWNA : SW_HIDE);
  Layout();
}

// The Win32 view takes no pictures (the manual's come from the Linux one).
bool Win32UpdaterWindow::SavePicture(const std::string&) { return true; }

}  // namespace kestrova::aktualizator::win32
