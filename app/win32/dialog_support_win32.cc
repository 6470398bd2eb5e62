#include "app/win32/dialog_support_win32.h"

namespace kestrova::app::win32 {

HFONT MakeFont(const wchar_t* face, int pixels, bool bold, bool italic) {
  // A negative height is the character height, without the internal leading.
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, italic, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

SIZE TextSize(HFONT font, const std::wstring& text) {
  SIZE size{};
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size;
}

HWND MakeToolWindow(const wchar_t* className, WNDPROC procedure, const std::wstring& caption,
                    int width, int height, void* self) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (!GetClassInfoExW(instance, className, &known)) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass)) return nullptr;
  }
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD extended = WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, style, FALSE, extended);
  const int outerWidth = outer.right - outer.left;
  const int outerHeight = outer.bottom - outer.top;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - outerWidth) / 2;
  const int y = work.top + (work.bottom - work.top - outerHeight) / 2;
  return CreateWindowExW(extended, className, caption.c_str(), style, x, y, outerWidth, outerHeight,
                         nullptr, nullptr, instance, self);
}

HWND MakeControl(HWND window, const wchar_t* className, const std::wstring& text, DWORD style,
                 int x, int y, int width, int height, int id, HFONT font) {
  HWND control = CreateWindowExW(
      0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height, window,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void RunModal(HWND window, HWND owner, HWND focus, const bool& done,
              const std::function<void(const MSG&)>& after) {
  // An owner already disabled (by a dialog below this one) stays so.
  const bool ownerEnabled = owner && IsWindowEnabled(owner);
  if (owner) SetWindowLongPtrW(window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner));
  if (ownerEnabled) EnableWindow(owner, FALSE);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  if (focus) SetFocus(focus);
  bool quit = false;
  WPARAM quitCode = 0;
  MSG message{};
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      quit = true;
      quitCode = message.wParam;
      break;
    }
    if (got == -1) break;
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (after) after(message);
  }
  // The owner is enabled before the dialog goes, so that the activation
  // returns to it and not to another program's window.
  if (ownerEnabled) EnableWindow(owner, TRUE);
  ShowWindow(window, SW_HIDE);
  if (owner) SetActiveWindow(owner);
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

bool PressFocusedButton(HWND window) {
  HWND focus = GetFocus();
  if (!focus || !IsChild(window, focus)) return false;
  wchar_t name[16] = {};
  GetClassNameW(focus, name, 16);
  const LONG_PTR kind = GetWindowLongPtrW(focus, GWL_STYLE) & BS_TYPEMASK;
  if (lstrcmpiW(name, L"Button") != 0 || (kind != BS_PUSHBUTTON && kind != BS_DEFPUSHBUTTON)) {
    return false;
  }
  SendMessageW(focus, BM_CLICK, 0, 0);
  return true;
}

void EndModal(HWND window, bool& done) {
  done = true;
  PostMessageW(window, WM_NULL, 0, 0);
}

}  // namespace kestrova::app::win32
