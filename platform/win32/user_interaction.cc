// What the setup asks of a person on Windows: message boxes (MessageBoxW),
// or, with KESTROVA_ASSUME set, the fixed answers that need nobody, as on
// every host. The question's buttons carry the setup's own words ("Tak",
// "Nie") whatever the language of Windows: a hook on the asking thread
// renames the box's Yes and No buttons as the box is activated, and goes
// with the box.
#include "platform/user_interaction.h"

#include <windows.h>

#include <iostream>
#include <memory>
#include <string>

#include "platform/real_facilities.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

// The words for the Yes and No buttons of the box the thread is opening,
// and the hook that puts them there.
struct ButtonWords {
  HHOOK hook = nullptr;
  std::wstring yes;
  std::wstring no;
};
thread_local ButtonWords* renaming = nullptr;

LRESULT CALLBACK RenameButtons(int code, WPARAM wParam, LPARAM lParam) {
  ButtonWords* words = renaming;
  if (!words) return CallNextHookEx(nullptr, code, wParam, lParam);
  const HHOOK hook = words->hook;
  if (code == HCBT_ACTIVATE) {
    auto* box = reinterpret_cast<HWND>(wParam);
    if (GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO)) {
      SetDlgItemTextW(box, IDYES, words->yes.c_str());
      SetDlgItemTextW(box, IDNO, words->no.c_str());
      // Unhooked at once: no later window of the thread is touched.
      UnhookWindowsHookEx(hook);
      words->hook = nullptr;
      renaming = nullptr;
      return 0;
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

// Boxes owned by no window, in front of the others, as a setup shows them
// before its own window exists; the asking thread's windows wait for them.
class MessageBoxes : public UserInteraction {
 public:
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(),
                MB_OK | MB_SETFOREGROUND | MB_TASKMODAL |
                    (kind == MessageKind::Error ? MB_ICONERROR : MB_ICONINFORMATION));
  }

  bool AskYesNo(const std::string& caption, const std::string& text, const std::string& yes,
                const std::string& no) override {
    ButtonWords words{nullptr, Wide(yes), Wide(no)};
    words.hook = SetWindowsHookExW(WH_CBT, RenameButtons, nullptr, GetCurrentThreadId());
    if (words.hook) renaming = &words;
    const int answer = MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(),
                                   MB_YESNO | MB_ICONERROR | MB_SETFOREGROUND | MB_TASKMODAL);
    // A box that never opened leaves the hook: it goes here.
    if (words.hook) UnhookWindowsHookEx(words.hook);
    renaming = nullptr;
    return answer == IDYES;
  }

  void ShowNotice(const std::string& name) override {
    MessageBoxW(nullptr, Wide(name).c_str(), L"Kestrova PRO",
                MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
  }
};

}  // namespace

void AssumedAnswers::ShowMessage(MessageKind kind, const std::string& caption,
                                 const std::string& text) {
  std::cerr << (kind == MessageKind::Error ? "[error] " : "[information] ") << caption << ": "
            << text << std::endl;
}

bool AssumedAnswers::AskYesNo(const std::string& caption, const std::string& text,
                              const std::string& yes, const std::string& no) {
  std::cerr << "[question] " << caption << ": " << text << " -> " << (answer_ ? yes : no)
            << std::endl;
  return answer_;
}

void AssumedAnswers::ShowNotice(const std::string& name) {
  std::cerr << "[notice] " << name << std::endl;
}

int AssumedAnswerFromEnvironment() {
  wchar_t value[8];
  const DWORD length = GetEnvironmentVariableW(L"KESTROVA_ASSUME", value, 8);
  if (length == 0 || length >= 8) return -1;
  const std::wstring answer(value, length);
  if (answer == L"yes") return 1;
  if (answer == L"no") return 0;
  return -1;
}

std::unique_ptr<UserInteraction> MakeHostUserInteraction() {
  const int assumed = AssumedAnswerFromEnvironment();
  if (assumed >= 0) return std::make_unique<AssumedAnswers>(assumed == 1);
  return std::make_unique<MessageBoxes>();
}

}  // namespace kestrova::platform
