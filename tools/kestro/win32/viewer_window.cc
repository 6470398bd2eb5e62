/*
 * Runs the viewer's main window: the groups, the chosen group's instruments, the chart and a
 * status line. FillGroups loads the groups and calls ShowGroup, which loads the instruments and
 * leads to ShowInstrument, which passes a series to SetChart for a later paint. Rows in both lists
 * are indexes into groups_ and instruments_, so a list and its vector must change together.
 * currentGroup_ and currentInstrument_ hold the rows shown and keep a selection from being loaded
 * twice. Create has to come first, as the other methods work on the windows it makes.
 */
#include "tools/kestro/win32/viewer_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/utf16_text.h"
#include "tools/kestro/viewer_content.h"
#include "tools/kestro/win32/chart_painter.h"

namespace kestrova::kestro::win32 {
namespace {

using platform::Narrow;
using platform::Wide;

constexpr wchar_t kChartClass[] = L"KestroChart";
// The ids by which the parent's messages name a control. Handle tests the group list's id, but
// knows the instrument list by its window handle.
constexpr int kGroupListId = 101;
constexpr int kInstrumentListId = 102;
constexpr int kStatusId = 103;
// The gap between the panes, where the Qt view has its splitter handles.
constexpr int kPaneGap = 4;
// The icon in Kestro.exe's resources.
constexpr int kIconResource = 1;
// The margin left and right of a group's name in its row.
constexpr int kGroupRowMargin = 3;

std::wstring ClassName() { return Wide(kWindowClass); }

// Registers the window classes; a second registration in the same process
// fails harmlessly (the class exists).
void RegisterClasses() {
  // The list view and status bar classes must be registered before MakeControls creates such
  // windows.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  const std::wstring mainClass = ClassName();
  WNDCLASSEXW main{};
  main.cbSize = sizeof main;
  // The class starts with the default procedure. Create puts MainProc in its place once the
  // object's pointer is stored, so messages sent during CreateWindowExW do not need the object.
  main.lpfnWndProc = DefWindowProcW;
  main.hInstance = instance;
  main.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The program's own icon (resource 1 of Kestro.exe), else the system's.
  main.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  if (!main.hIcon) main.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  // A system colour given in place of a brush handle must have 1 added to its index.
  main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  main.lpszClassName = mainClass.c_str();
  RegisterClassExW(&main);
  // This class gets no background brush, as RepaintChart covers the whole pane.
  WNDCLASSEXW chart{};
  chart.cbSize = sizeof chart;
  chart.lpfnWndProc = DefWindowProcW;
  chart.hInstance = instance;
  chart.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  chart.lpszClassName = kChartClass;
  RegisterClassExW(&chart);
}

// The system's font for messages (Tahoma or Segoe UI), plain or bold.
HFONT MessageFont(bool bold) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // On failure plain and bold are the same stock font. The destructor may still pass it to
    // DeleteObject, which does stock objects no harm.
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  if (bold) metrics.lfMessageFont.lfWeight = FW_BOLD;
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

std::string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One character more than the text, for the terminating zero that GetWindowTextW writes; the
  // resize below drops it.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(read, 0)));
  return Narrow(text);
}

}  // namespace

ViewerWindow::ViewerWindow(QuoteStore& store, std::string storeError)
    : store_(store), storeError_(std::move(storeError)) {}

ViewerWindow::~ViewerWindow() {
  if (window_) {
    // The pointers are cleared first, so that the messages DestroyWindow sends go to the default
    // procedure and not to an object being destroyed. WM_DESTROY therefore posts no quit message
    // on this path.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    if (chart_.window) SetWindowLongPtrW(chart_.window, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // The fonts go after the windows that use them.
  if (font_) DeleteObject(font_);
  if (boldFont_) DeleteObject(boldFont_);
}

bool ViewerWindow::Create(int width, int height) {
  RegisterClasses();
  font_ = MessageFont(false);
  boldFont_ = MessageFont(true);
  // The chart only borrows the two fonts; the destructor deletes them through font_ and boldFont_.
  chart_.font = font_;
  chart_.boldFont = boldFont_;
  // WS_CLIPCHILDREN keeps the window's background from being painted over the panes, which would
  // flicker.
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  RECT frame{0, 0, width, height};
  // WIDTH and HEIGHT are the inner size, and the frame is added around it. If a width of 1100
  // becomes left -8 and right 1108, the window is made 1116 wide.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  const std::wstring title = Wide(kWindowTitle);
  const std::wstring mainClass = ClassName();
  window_ = CreateWindowExW(0, mainClass.c_str(), title.c_str(), style, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) return false;
  // The pointer is stored before the procedure is exchanged, so that MainProc finds the object
  // from its first message on.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MainProc));
  MakeControls();

  // With an error the store is not queried: groups_ stays empty and the chart pane shows the
  // no-data text.
  if (!storeError_.empty()) {
    SetStatus(StoreErrorStatus(storeError_));
    SetChart("", {}, kNoDataText);
  } else {
    FillGroups();
  }
  // The controls were made with no size; this gives them their places.
  Layout();
  return true;
}

void ViewerWindow::MakeControls() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // With variable owner drawing the list asks for each row's height by WM_MEASUREITEM and has it
  // painted by WM_DRAWITEM. LBS_HASSTRINGS makes it keep the texts as well, which GroupTexts reads
  // back.
  groupList_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY |
                                   LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS,
                               0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGroupListId)),
                               instance, nullptr);
  // LVS_SHOWSELALWAYS keeps the charted instrument marked while the focus is elsewhere.
  instrumentList_ = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, 0,
      0, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kInstrumentListId)), instance,
      nullptr);
  ListView_SetExtendedListViewStyle(instrumentList_, LVS_EX_FULLROWSELECT);
  for (int column = 0; column < kInstrumentColumns; ++column) {
    std::wstring header = Wide(kInstrumentHeaders[column]);
    LVCOLUMNW c{};
    c.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH | LVCF_SUBITEM;
    c.fmt = IsNumberColumn(column) ? LVCFMT_RIGHT : LVCFMT_LEFT;
    c.cx = 100;
    c.pszText = header.data();
    c.iSubItem = column;
    SendMessageW(instrumentList_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&c));
  }
  chart_.window = CreateWindowExW(0, kChartClass, L"wykres", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                  window_, nullptr, instance, nullptr);
  SetWindowLongPtrW(chart_.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(chart_.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ChartProc));
  status_ =
      CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusId)), instance, nullptr);
  // The chart is left out because PaintChart gets its fonts from chart_.
  for (HWND control : {groupList_, instrumentList_, status_}) {
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
}

int ViewerWindow::FittedGroupPaneWidth() const {
  HDC dc = GetDC(groupList_);
  // A fresh context holds the system font, so the list's own font must be selected before
  // measuring.
  HGDIOBJ old = SelectObject(dc, font_);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  int widest = 0;
  for (const GroupRow& group : groups_) {
    const std::wstring text = Wide(GroupLabel(group));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  SelectObject(dc, old);
  ReleaseDC(groupList_, dc);
  // The text, the item's margins, the frame and a vertical scroll bar.
  const int wanted = widest + 2 * metrics.tmAveCharWidth + 2 * GetSystemMetrics(SM_CXEDGE) +
                     GetSystemMetrics(SM_CXVSCROLL) + 8;
  // With a widest name of 200, an average character of 6, an edge of 2 and a scroll bar of 17, the
  // sum is 200 + 12 + 4 + 17 + 8 = 241. Names too wide for the upper limit wrap in their rows.
  return std::clamp(wanted, kGroupPaneMinWidth, kGroupPaneMaxWidth);
}

// The room a group's name has in its row: the pane less its frame, a
// vertical scroll bar and the row's margins.
int ViewerWindow::GroupTextWidth() const {
  // Until FillGroups has fitted the pane, its least width stands in. A pane of 241 with an edge of
  // 2 and a scroll bar of 17 leaves 241 - 4 - 17 - 6 = 214 for the text.
  const int pane = groupPaneWidth_ > 0 ? groupPaneWidth_ : kGroupPaneMinWidth;
  return std::max(20, pane - 2 * GetSystemMetrics(SM_CXEDGE) - GetSystemMetrics(SM_CXVSCROLL) -
                          2 * kGroupRowMargin);
}

int ViewerWindow::GroupRowHeight(int row) const {
  // A row without a group gets a plain fixed height, so groups_ is not read out of range.
  if (row < 0 || row >= static_cast<int>(groups_.size())) return 16;
  HDC dc = GetDC(groupList_);
  HGDIOBJ old = SelectObject(dc, font_);
  const std::wstring text = Wide(GroupLabel(groups_[row]));
  RECT rect{0, 0, GroupTextWidth(), 0};
  // DT_CALCRECT draws nothing: it keeps the given width and moves the bottom to the height of the
  // wrapped text.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(groupList_, dc);
  // A list box row can be at most 255 pixels high. The 2 added are a pixel above and below the
  // text, matching the top offset in DrawGroupRow.
  return std::min(255, static_cast<int>(rect.bottom - rect.top) + 2);
}

void ViewerWindow::DrawGroupRow(const DRAWITEMSTRUCT& item) {
  // An empty list that has the focus asks for item -1, which has no row to draw.
  if (item.itemID == static_cast<UINT>(-1)) return;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const int row = static_cast<int>(item.itemID);
  if (row < static_cast<int>(groups_.size())) {
    const std::wstring text = Wide(GroupLabel(groups_[row]));
    RECT rect = item.rcItem;
    rect.left += kGroupRowMargin;
    rect.right -= kGroupRowMargin;
    rect.top += 1;
    // The context belongs to the list box, so its mode, colour and font are put back after the
    // text.
    const int mode = SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF color =
        SetTextColor(item.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(item.hDC, font_);
    // The flags and the text width must agree with GroupRowHeight, or the text would wrap into
    // more lines than the row has room for.
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(item.hDC, old);
    SetTextColor(item.hDC, color);
    SetBkMode(item.hDC, mode);
  }
  // The focus frame inverts the pixels below it, so it comes last, over the finished row.
  if (item.itemState & ODS_FOCUS) DrawFocusRect(item.hDC, &item.rcItem);
}

int ViewerWindow::GroupRowPixels(int row) const {
  return static_cast<int>(SendMessageW(groupList_, LB_GETITEMHEIGHT, row, 0));
}

void ViewerWindow::Layout() {
  if (!window_) return;
  RECT client{};
  GetClientRect(window_, &client);
  // On WM_SIZE the status bar places itself and sets its own height, so this has to come before
  // that height is read.
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT statusRect{};
  GetWindowRect(status_, &statusRect);
  const int statusHeight = statusRect.bottom - statusRect.top;
  const int width = client.right, height = std::max(0L, client.bottom - statusHeight);
  // In a very narrow window the pane shrinks with it, and the sizes below stop at 0 and do not
  // turn negative.
  const int groupWidth = std::min(groupPaneWidth_ > 0 ? groupPaneWidth_ : kGroupPaneMinWidth,
                                  std::max(0, width - kPaneGap));
  MoveWindow(groupList_, 0, 0, groupWidth, height, TRUE);
  const int right = groupWidth + kPaneGap;
  const int rightWidth = std::max(0, width - right);
  // The instruments over about a quarter, the chart below them, as the Qt
  // view's panes share a window of the default size.
  const int listHeight = std::max(0, (height - kPaneGap) * 27 / 100);
  // In a client area 680 high with a status bar of 23, height is 657. The list then gets 653 * 27
  // / 100 = 176 and the chart 657 - 176 - 4 = 477.
  MoveWindow(instrumentList_, right, 0, rightWidth, listHeight, TRUE);
  MoveWindow(chart_.window, right, listHeight + kPaneGap, rightWidth,
             std::max(0, height - listHeight - kPaneGap), TRUE);
  FitInstrumentColumns(rightWidth);
}

void ViewerWindow::FitInstrumentColumns(int listWidth) {
  // The figures as wide as their widest text or header; the name takes the
  // room they leave.
  HDC dc = GetDC(instrumentList_);
  HGDIOBJ old = SelectObject(dc, font_);
  auto textWidth = [&](const std::string& text) {
    const std::wstring wide = Wide(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
    return static_cast<int>(size.cx);
  };
  // The cell's margins and the header's separator.
  constexpr int kCellPadding = 16;
  int figures = 0;
  // The name column is left out here, as its width is what remains. Layout calls this on each
  // resize, so these cells are measured again each time.
  for (int column = kColumnLast; column <= kColumnLastDate; ++column) {
    int widest = textWidth(kInstrumentHeaders[column]);
    for (const InstrumentRow& row : instruments_) {
      widest = std::max(widest, textWidth(InstrumentCell(row, column)));
    }
    SendMessageW(instrumentList_, LVM_SETCOLUMNWIDTH, column, widest + kCellPadding);
    figures += widest + kCellPadding;
  }
  SelectObject(dc, old);
  ReleaseDC(instrumentList_, dc);
  // Room for a vertical scroll bar is kept even when none shows. A list of 855 with figures of
  // 400, a scroll bar of 17 and an edge of 2 leaves 430 for the name; below 120 the columns become
  // wider than the list and it scrolls sideways.
  const int nameWidth =
      listWidth - figures - GetSystemMetrics(SM_CXVSCROLL) - 4 * GetSystemMetrics(SM_CXEDGE);
  SendMessageW(instrumentList_, LVM_SETCOLUMNWIDTH, kColumnName, std::max(nameWidth, 120));
}

void ViewerWindow::FillGroups() {
  SendMessageW(groupList_, LB_RESETCONTENT, 0, 0);
  // Filled before the strings are added, because each LB_ADDSTRING makes the list send
  // WM_MEASUREITEM, and GroupRowHeight looks the row up here.
  groups_ = store_.Groups();
  // The pane's width first: each row is as high as its name wrapped in it.
  groupPaneWidth_ = FittedGroupPaneWidth();
  for (const GroupRow& group : groups_) {
    const std::wstring text = Wide(GroupLabel(group));
    SendMessageW(groupList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  SetStatus(GroupsStatus(groups_.size()));
  if (!groups_.empty()) {
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the group has to be shown by a call of its own.
    SendMessageW(groupList_, LB_SETCURSEL, 0, 0);
    ShowGroup(0);
  } else {
    SetChart("", {}, kChooseInstrumentText);
  }
}

void ViewerWindow::ShowGroup(int row) {
  currentGroup_ = row;
  // No instrument is shown yet; with -1 here, selecting row 0 below counts as a change.
  currentInstrument_ = -1;
  SendMessageW(instrumentList_, LVM_DELETEALLITEMS, 0, 0);
  instruments_.clear();
  // This text stays when the row is out of range or the group has no instruments.
  SetChart("", {}, kChooseInstrumentText);
  if (row < 0 || row >= static_cast<int>(groups_.size())) return;
  instruments_ = store_.Instruments(groups_[row].name);
  for (int i = 0; i < static_cast<int>(instruments_.size()); ++i) {
    for (int column = 0; column < kInstrumentColumns; ++column) {
      std::wstring text = Wide(InstrumentCell(instruments_[i], column));
      LVITEMW item{};
      // Column 0 creates the row and the others fill in its cells, so it must come first. It also
      // stores the index into instruments_, which InstrumentNumber reads back.
      item.mask = LVIF_TEXT | (column == 0 ? LVIF_PARAM : 0);
      item.iItem = i;
      item.iSubItem = column;
      item.pszText = text.data();
      item.lParam = i;
      SendMessageW(instrumentList_, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                   reinterpret_cast<LPARAM>(&item));
    }
  }
  // The column widths depend on the new texts, so they are fitted again although no size has
  // changed.
  Layout();
  SetStatus(InstrumentsStatus(GroupLabel(groups_[row]), instruments_.size()));
  if (!instruments_.empty()) {
    // The list reports this change at once through WM_NOTIFY, and Handle then calls
    // ShowInstrument(0). The test below loads the chart only if that has not happened.
    ListView_SetItemState(instrumentList_, 0, LVIS_SELECTED | LVIS_FOCUSED,
                          LVIS_SELECTED | LVIS_FOCUSED);
    if (currentInstrument_ != 0) ShowInstrument(0);
  }
}

void ViewerWindow::ShowInstrument(int row) {
  currentInstrument_ = row;
  if (row < 0 || row >= static_cast<int>(instruments_.size()) || currentGroup_ < 0) {
    SetChart("", {}, kChooseInstrumentText);
    return;
  }
  const InstrumentChart chart =
      ChartOfInstrument(store_, groups_[currentGroup_].name, instruments_[row]);
  // No series means that neither the instrument nor a parent could be read; the title is cleared
  // then. A series without days keeps its title and gets the same text.
  if (!chart.series) {
    SetChart("", {}, kNoQuotesText);
    return;
  }
  SetChart(chart.title, *chart.series, chart.series->days.empty() ? kNoQuotesText : "");
}

void ViewerWindow::SetChart(const std::string& title, const QuoteSeries& series,
                            const std::string& emptyText) {
  chart_.title = title;
  chart_.series = series;
  chart_.emptyText = emptyText;
  // This only marks the pane for painting, so the two calls made while a group is being shown
  // normally end in one repaint.
  if (chart_.window) InvalidateRect(chart_.window, nullptr, FALSE);
}

void ViewerWindow::SetStatus(const std::string& text) {
  const std::wstring wide = Wide(text);
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void ViewerWindow::RepaintChart() {
  RECT client{};
  GetClientRect(chart_.window, &client);
  // The chart is built in a bitmap and copied over in one step, so that the white background does
  // not flash before the lines.
  HDC screen = GetDC(chart_.window);
  HDC memory = CreateCompatibleDC(screen);
  // The bitmap is made to match the screen context, because a new memory context holds a
  // monochrome one. A collapsed pane of size 0 still gets 1 by 1.
  HBITMAP bitmap =
      CreateCompatibleBitmap(screen, std::max(1L, client.right), std::max(1L, client.bottom));
  HGDIOBJ old = SelectObject(memory, bitmap);
  chart_.drawn = PaintChart(memory, client.right, client.bottom, chart_.title, chart_.series,
                            chart_.emptyText, chart_.font, chart_.boldFont);
  BitBlt(screen, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // The bitmap must leave the context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(chart_.window, screen);
  // A direct call, outside WM_PAINT, thus leaves no paint request waiting for what was just drawn.
  ValidateRect(chart_.window, nullptr);
}

LRESULT CALLBACK ViewerWindow::ChartProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ViewerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self && message == WM_PAINT) {
    PAINTSTRUCT paint;
    // The pair only clears the update region, without which WM_PAINT would keep coming.
    // RepaintChart draws through a context of its own, which is not limited to the invalid part.
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    self->RepaintChart();
    return 0;
  }
  // Reports the background as erased, so nothing is wiped before the finished bitmap is copied.
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ViewerWindow::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ViewerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // There is no object before Create stores the pointer or after the destructor clears it.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

LRESULT ViewerWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kGroupListId && HIWORD(wParam) == LBN_SELCHANGE) {
        const int row = static_cast<int>(SendMessageW(groupList_, LB_GETCURSEL, 0, 0));
        // A click on the group already shown does not reload it, which would lose the chosen
        // instrument.
        if (row != currentGroup_) ShowGroup(row);
        return 0;
      }
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == instrumentList_ && header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // One move of the selection sends several changes, among them for the row that loses it
        // and for the focus. Only a row that becomes selected counts, and not when it is already
        // shown.
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED) &&
            change->iItem != currentInstrument_) {
          ShowInstrument(change->iItem);
        }
        return 0;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlID != kGroupListId) break;
      // The list is still adding this row, so its height comes from groups_ and not from the list.
      item->itemHeight = static_cast<UINT>(GroupRowHeight(static_cast<int>(item->itemID)));
      return TRUE;
    }
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlID != kGroupListId) break;
      DrawGroupRow(*item);
      return TRUE;
    }
    case WM_SETFOCUS:
      // The keyboard starts on the instruments (Tab moves to the groups).
      SetFocus(instrumentList_);
      return 0;
    case WM_DESTROY:
      // Closing the window (the close button, or the setup's close request)
      // ends the program.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

bool ViewerWindow::SelectGroup(const std::string& group) {
  for (int row = 0; row < static_cast<int>(groups_.size()); ++row) {
    // Compares the name, not the label on screen, which may be the group's title.
    if (groups_[row].name == group) {
      SendMessageW(groupList_, LB_SETCURSEL, row, 0);
      if (row != currentGroup_) ShowGroup(row);
      return true;
    }
  }
  return false;
}

bool ViewerWindow::SelectInstrument(int32_t number) {
  for (int row = 0; row < static_cast<int>(instruments_.size()); ++row) {
    if (instruments_[row].number == number) {
      // The list allows a single selection, so the earlier row loses it. Handle normally loads the
      // chart during this call, and the test below covers a row that it did not load.
      ListView_SetItemState(instrumentList_, row, LVIS_SELECTED | LVIS_FOCUSED,
                            LVIS_SELECTED | LVIS_FOCUSED);
      ListView_EnsureVisible(instrumentList_, row, FALSE);
      if (row != currentInstrument_) ShowInstrument(row);
      return true;
    }
  }
  return false;
}

bool ViewerWindow::ShowDocument(const Document& document, std::string& reason) {
  // The group comes first, because SelectInstrument searches only the instruments of the group
  // shown. If the instrument is then missing, the group stays on show and the window title is
  // unchanged.
  if (!SelectGroup(document.group)) {
    reason = MissingGroupReason(document);
    return false;
  }
  // Instrument 0 stands for a document that names only a group; the selection ShowGroup made is
  // kept.
  if (document.instrument != 0 && !SelectInstrument(document.instrument)) {
    reason = MissingInstrumentReason(document);
    return false;
  }
  SetWindowTextW(window_, Wide(DocumentWindowTitle(document)).c_str());
  return true;
}

std::vector<std::string> ViewerWindow::GroupTexts() const {
  std::vector<std::string> texts;
  // Reads the texts back from the list itself, while GroupNames answers from groups_. An error
  // length of -1 counts as an empty text.
  const int count = static_cast<int>(SendMessageW(groupList_, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row) {
    const int length = static_cast<int>(SendMessageW(groupList_, LB_GETTEXTLEN, row, 0));
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    SendMessageW(groupList_, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max(length, 0)));
    texts.push_back(Narrow(text));
  }
  return texts;
}

std::vector<std::string> ViewerWindow::GroupNames() const {
  std::vector<std::string> names;
  for (const GroupRow& group : groups_) names.push_back(group.name);
  return names;
}

int ViewerWindow::InstrumentRows() const {
  return static_cast<int>(SendMessageW(instrumentList_, LVM_GETITEMCOUNT, 0, 0));
}

std::string ViewerWindow::InstrumentText(int row, int column) const {
  wchar_t buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = buffer;
  // The size includes the terminating zero, so longer cells are cut to 511 characters.
  item.cchTextMax = 512;
  SendMessageW(instrumentList_, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return Narrow(buffer);
}

int32_t ViewerWindow::InstrumentNumber(int row) const {
  LVITEMW item{};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  // A row the list does not have gives 0.
  if (!SendMessageW(instrumentList_, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return 0;
  // A negative value turns into a very large index, which the range test below rejects.
  const auto index = static_cast<size_t>(item.lParam);
  return index < instruments_.size() ? instruments_[index].number : 0;
}

std::string ViewerWindow::StatusText() const {
  // The low word is the length; the high word tells how the part is drawn and must be left out.
  const auto length = LOWORD(SendMessageW(status_, SB_GETTEXTLENGTHW, 0, 0));
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(status_, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return Narrow(text);
}

std::string ViewerWindow::Title() const { return WindowText(window_); }

}  // namespace kestrova::kestro::win32
