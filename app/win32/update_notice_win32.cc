#include "app/win32/update_notice_win32.h"

#include <cfenv>
#include <cmath>
#include <vector>

#include "app/win32/dialog_support_win32.h"
#include "platform/user_interaction.h"

namespace kestrova::app::win32 {

namespace {

constexpr wchar_t kClassName[] = L"TfrmUpdate";
constexpr int kWidth = 676;
constexpr int kHeight = 351;
constexpr int kGradientBands = 300;

struct NoticeLine {
  int x, y;
  const wchar_t* text;
  bool bold;
  int pixels;
};

constexpr NoticeLine kLines[] = {
    {11, 96, L"Aktualizacja programu Kestrova PRO zakończona pomyślnie.", false, 21},
    {11, 127, L"Zmiany:", false, 21},
    {27, 158, L"Dodano opłaty administracyjne w portfelach", false, 21},
    {27, 189, L"Dodano opłaty za zarządzanie w portfelach", false, 21},
    {27, 220, L"Nowy, znacznie szybszy aktualizator danych", false, 21},
    {27, 282, L"UWAGA, program uruchamiamy nową ikoną, taką jak obrazku:", true, 16},
};

// Rounds to the nearest integer, halves to the even neighbour, as the
// wizard's bands are rounded.
int RoundHalfEven(double x) {
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const int result = static_cast<int>(std::nearbyint(x));
  std::fesetround(saved);
  return result;
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT area{left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &area, brush);
  DeleteObject(brush);
}

// The wizard's background: 300 bands from blue 50 at the top to 254 at the
// bottom (band I covers rows I * H / 300 to (I + 1) * H / 300).
void PaintGradient(HDC dc, int width, int height) {
  for (int i = 0; i < kGradientBands; ++i) {
    const int top = RoundHalfEven(static_cast<double>(i) * height / kGradientBands);
    const int bottom = RoundHalfEven(static_cast<double>(i + 1) * height / kGradientBands);
    const int blue = RoundHalfEven(static_cast<double>(i) / kGradientBands * 205 + 50);
    if (bottom > top) Fill(dc, 0, top, width, bottom, RGB(0, 0, blue));
  }
}

int Mix(int from, int to, int at, int steps) { return from + (to - from) * at / steps; }

void DrawLine(HDC dc, HFONT font, COLORREF colour, RECT area, const wchar_t* text, UINT format) {
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  ::DrawTextW(dc, text, -1, &area, format | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

// Image4: the header picture (506 x 67) with its top left at X, Y.
void PaintHeader(HDC dc, int x, int y) {
  for (int column = 0; column < 506; ++column) {
    Fill(dc, x + column, y, x + column + 1, y + 67,
         RGB(Mix(8, 30, column, 505), Mix(24, 90, column, 505), Mix(80, 180, column, 505)));
  }
  HFONT title = MakeFont(L"Tahoma", 28, true);
  HFONT line = MakeFont(L"Tahoma", 12);
  DrawLine(dc, title, RGB(255, 255, 255), RECT{x + 16, y + 4, x + 396, y + 44}, L"Kestrova PRO",
           DT_LEFT | DT_VCENTER);
  DrawLine(dc, line, RGB(200, 220, 255), RECT{x + 18, y + 42, x + 438, y + 62},
           L"Notowania funduszy inwestycyjnych i portfele", DT_LEFT | DT_VCENTER);
  DeleteObject(title);
  DeleteObject(line);
  // A small rising chart at the right edge.
  constexpr int kYs[] = {50, 44, 47, 36, 39, 28, 22, 25, 14};
  POINT points[9];
  for (int i = 0; i < 9; ++i) {
    points[i] = POINT{x + 400 + RoundHalfEven(i * 11.5), y + kYs[i]};
  }
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 210, 60));
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, points, 9);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Image1: the picture of the program's new icon (124 x 116) at X, Y.
void PaintNewIcon(HDC dc, int x, int y) {
  HRGN face = CreateRoundRectRgn(x + 22, y + 6, x + 103, y + 87, 32, 32);
  SelectClipRgn(dc, face);
  for (int row = 0; row < 81; ++row) {
    Fill(dc, x + 22, y + 6 + row, x + 103, y + 7 + row,
         RGB(Mix(255, 220, row, 80), Mix(220, 140, row, 80), Mix(90, 20, row, 80)));
  }
  SelectClipRgn(dc, nullptr);
  HBRUSH edge = CreateSolidBrush(RGB(120, 70, 0));
  FrameRgn(dc, face, edge, 2, 2);
  DeleteObject(edge);
  DeleteObject(face);
  HFONT letter = MakeFont(L"Tahoma", 52, true);
  HFONT name = MakeFont(L"Tahoma", 12, true);
  DrawLine(dc, letter, RGB(60, 30, 0), RECT{x + 22, y + 6, x + 102, y + 86}, L"K",
           DT_CENTER | DT_VCENTER);
  DrawLine(dc, name, RGB(255, 255, 255), RECT{x, y + 92, x + 124, y + 112}, L"Kestrova PRO",
           DT_CENTER | DT_VCENTER);
  DeleteObject(letter);
  DeleteObject(name);
}

}  // namespace

struct TfrmUpdate::Impl {
  ~Impl() {
    if (window) DestroyWindow(window);
    for (HFONT font : fonts) DeleteObject(font);
  }

  void Create();
  void Button1Click() { EndModal(window, done); }
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window = nullptr;
  HWND closeButton = nullptr;
  std::vector<HFONT> fonts;
  int showings = 0;
  bool done = false;
};

void TfrmUpdate::Impl::Create() {
  window = MakeToolWindow(kClassName, Procedure, L"Aktualizacja", kWidth, kHeight, this);
  if (!window) return;
  HFONT regular = MakeFont(L"Tahoma", 21);
  HFONT bold = MakeFont(L"Tahoma", 16, true);
  fonts = {regular, bold};
  int id = 210;
  for (const NoticeLine& line : kLines) {
    HFONT font = line.bold ? bold : regular;
    const SIZE size = TextSize(font, line.text);
    MakeControl(window, L"STATIC", line.text, SS_LEFT | SS_NOPREFIX, line.x, line.y, size.cx,
                size.cy, id++, font);
  }
  closeButton = MakeControl(window, L"BUTTON", L"Zamknij", BS_PUSHBUTTON | WS_TABSTOP, 578, 318, 75,
                            25, kCloseId, static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

LRESULT TfrmUpdate::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if ((LOWORD(wParam) == kCloseId && HIWORD(wParam) == BN_CLICKED) ||
          LOWORD(wParam) == IDCANCEL) {
        Button1Click();
      } else if (LOWORD(wParam) == IDOK) {
        PressFocusedButton(window);
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      // The labels are white on the gradient painted below them.
      auto* dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, RGB(255, 255, 255));
      SetBkMode(dc, TRANSPARENT);
      return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      // Every paint request paints the whole background again, off screen first.
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      HDC memory = CreateCompatibleDC(dc);
      HBITMAP picture = CreateCompatibleBitmap(dc, kWidth, kHeight);
      HGDIOBJ old = SelectObject(memory, picture);
      PaintGradient(memory, kWidth, kHeight);
      PaintHeader(memory, 8, 8);
      PaintNewIcon(memory, 544, 185);
      BitBlt(dc, 0, 0, kWidth, kHeight, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old);
      DeleteObject(picture);
      DeleteDC(memory);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      Button1Click();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK TfrmUpdate::Impl::Procedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    static_cast<Impl*>(create->lpCreateParams)->window = window;
  }
  auto* self = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Handle(message, wParam, lParam);
}

TfrmUpdate::TfrmUpdate() : impl_(std::make_unique<Impl>()) {}

TfrmUpdate::~TfrmUpdate() = default;

int TfrmUpdate::Showings() const { return impl_->showings; }

HWND TfrmUpdate::Window() const { return impl_->window; }

void TfrmUpdate::ShowModal(HWND owner) {
  ++impl_->showings;
  if (platform::AssumedAnswerFromEnvironment() >= 0) return;
  if (!impl_->window) impl_->Create();
  if (!impl_->window) return;
  impl_->done = false;
  RunModal(impl_->window, owner, impl_->closeButton, impl_->done);
}

}  // namespace kestrova::app::win32
