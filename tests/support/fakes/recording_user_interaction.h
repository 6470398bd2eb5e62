// A person for tests: every box and question is recorded.
#pragma once

#include <string>
#include <vector>

#include "platform/user_interaction.h"

namespace kestrova::platform {

/// Records every box and question; answers questions with `answer`.
class RecordingUserInteraction : public UserInteraction {
 public:
  struct Shown {
    std::string what;  // "error", "information", "question", "notice"
    std::string caption;
    std::string text;
    std::string yes, no;
  };
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text, const std::string& yes,
                const std::string& no) override;
  void ShowNotice(const std::string& name) override;

  bool answer = true;
  std::vector<Shown> shown;
};

}  // namespace kestrova::platform
