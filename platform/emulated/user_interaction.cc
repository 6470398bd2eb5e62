#include "platform/user_interaction.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "platform/real_facilities.h"

namespace kestrova::platform {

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
  const char* env = std::getenv("KESTROVA_ASSUME");
  if (!env) return -1;
  if (std::strcmp(env, "yes") == 0) return 1;
  if (std::strcmp(env, "no") == 0) return 0;
  return -1;
}

// The Qt wizard brings its own boxes; below it every question gets the
// setting's answer.
std::unique_ptr<UserInteraction> MakeHostUserInteraction() {
  return std::make_unique<AssumedAnswers>(AssumedAnswerFromEnvironment() == 1);
}

}  // namespace kestrova::platform
