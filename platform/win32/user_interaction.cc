// What the setup asks of a person on Windows: message boxes (MessageBoxW),
// or, with KESTROVA_ASSUME set, the fixed answers that need nobody, as on
// every host.
#include "platform/user_interaction.h"

#include <windows.h>

#include <iostream>
#include <memory>

#include "platform/real_facilities.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

// Boxes owned by no window, in front of the others, as a setup shows them
// before its own window exists. The question's buttons are the system's
// Yes and No, in the language of Windows.
class MessageBoxes : public UserInteraction {
 public:
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
    MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(),
                MB_OK | MB_SETFOREGROUND |
                    (kind == MessageKind::Error ? MB_ICONERROR : MB_ICONINFORMATION));
  }

  bool AskYesNo(const std::string& caption, const std::string& text, const std::string&,
                const std::string&) override {
    return MessageBoxW(nullptr, Wide(text).c_str(), Wide(caption).c_str(),
                       MB_YESNO | MB_ICONERROR | MB_SETFOREGROUND) == IDYES;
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
