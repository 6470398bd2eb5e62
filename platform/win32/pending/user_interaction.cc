#include "platform/user_interaction.h"

#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

void AssumedAnswers::ShowMessage(MessageKind, const std::string&, const std::string&) {
  win32::NotInWindowsBuild("The message box");
}

bool AssumedAnswers::AskYesNo(const std::string&, const std::string&, const std::string&,
                              const std::string&) {
  win32::NotInWindowsBuild("The message box");
}

void AssumedAnswers::ShowNotice(const std::string&) { win32::NotInWindowsBuild("The notice"); }

}  // namespace kestrova::platform
