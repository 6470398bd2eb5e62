// The wizard window at the keyboard: Tab and Shift+Tab through the
// model's focus order only, Enter as the flow decides, Space and the menu
// key on the group list, Ctrl+Alt+T; the focus kept on a control in view
// and the frame that marks it.
#include <algorithm>

#include "app/win32/wizard_window.h"

namespace kestrova::app::win32 {

void WizardWindow::InvalidateFrame(HWND control) {
  if (!control || !window_) return;
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&box), 2);
  ::InflateRect(&box, 4, 4);
  ::InvalidateRect(window_, &box, TRUE);
}

void WizardWindow::FocusChanged() {
  HWND focused = ::GetFocus();
  if (indexOf_.find(focused) == indexOf_.end()) focused = nullptr;
  if (focused == framed_) return;
  InvalidateFrame(framed_);
  framed_ = focused;
  InvalidateFrame(framed_);
}

void WizardWindow::KeepFocusInView() {
  if (!window_ || !::IsWindowVisible(window_)) return;
  const std::string log = "Memo4";
  if (model_.Visible(log)) return;  // the log view keeps the keys of its own
  const std::vector<std::string> order = model_.FocusOrder();
  const std::string focused = Focused();
  if (!focused.empty() && std::find(order.begin(), order.end(), focused) != order.end()) {
    FocusChanged();
    return;
  }
  // Only the window's own focus is moved, never another window's.
  if (::GetActiveWindow() != window_) return;
  if (order.empty()) {
    ::SetFocus(window_);
  } else {
    Focus(order.front());
  }
  FocusChanged();
}

void WizardWindow::Focus(const std::string& name) {
  HWND control = Control(name);
  if (control) ::SetFocus(control);
  FocusChanged();
}

std::string WizardWindow::Focused() const { return NameOf(::GetFocus()); }

bool WizardWindow::TakeKey(const MSG& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  if (!window_ || (message.hwnd != window_ && !::IsChild(window_, message.hwnd))) return false;
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const WPARAM key = message.wParam;
  if (key == 'T' && control && alt && !shift) {
    if (onDiagnosticSwitch) onDiagnosticSwitch();
    return true;
  }
  const std::string focused = NameOf(message.hwnd);
  // The log view over the pages keeps its own keys.
  if (focused == "Memo4") return false;
  if (key == VK_TAB && !control && !alt) {
    const std::string next = onTab ? onTab(focused, !shift) : model_.NextFocus(focused, !shift);
    if (!next.empty()) Focus(next);
    return true;
  }
  if (key == VK_RETURN && !control && !alt && onEnter) return onEnter(focused);
  if (key == VK_RETURN && !control && !alt) {
    const EnterOutcome enter = model_.Enter(focused);
    if (enter.focusNext) {
      const std::string next = model_.NextFocus(focused, true);
      if (!next.empty()) Focus(next);
      return true;
    }
    if (!enter.focus.empty()) {
      Focus(enter.focus);
      return true;
    }
    if (enter.taken) {
      if (enter.press != WizardAction::None && model_.Pressable(focused) && onPress) {
        onPress(enter.press);
      }
      return true;
    }
    return false;
  }
  const std::optional<std::size_t> index = model_.Find(focused);
  if (index && model_.Row(*index).kind == ControlKind::List) {
    const ControlRow& row = model_.Row(*index);
    if (key == VK_SPACE && !control && !alt && !shift) {
      // Space ticks or unticks the focused row, as a click on it does.
      if (row.action != WizardAction::None &&
          ListView_GetNextItem(message.hwnd, -1, LVNI_FOCUSED) >= 0 && onPress) {
        onPress(row.action);
      }
      return true;
    }
    const bool menuKey = key == VK_APPS || (key == VK_F10 && shift && !control && !alt);
    if (menuKey && row.hasMenu) {
      // The menu opens at the focused row (or the list's top when it has none).
      POINT at{row.rect.width / 4, 24};
      const int focusedRow = ListView_GetNextItem(message.hwnd, -1, LVNI_FOCUSED);
      RECT box{};
      if (focusedRow >= 0 && ListView_GetItemRect(message.hwnd, focusedRow, &box, LVIR_BOUNDS)) {
        at = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
      }
      ::ClientToScreen(message.hwnd, &at);
      ShowMenu(message.hwnd, at);
      return true;
    }
  }
  return false;
}

int RunMessageLoop(WizardWindow& window) {
  MSG message{};
  for (;;) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (window.TakeKey(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace kestrova::app::win32
