// What the setup asks of a person: message boxes and the Yes/No question.
// The Qt wizard shows them; with KESTROVA_ASSUME set to "yes" or "no" nobody
// is asked (scripts, CI, the unattended demo).
#pragma once

#include <string>

namespace kestrova::platform {

enum class MessageKind { Error, Information };

class UserInteraction {
 public:
  virtual ~UserInteraction() = default;
  /// A modal box with one OK button.
  virtual void ShowMessage(MessageKind kind, const std::string& caption,
                           const std::string& text) = 0;
  /// A modal box with the error icon and the buttons YES and NO; true only
  /// when YES closed it.
  virtual bool AskYesNo(const std::string& caption, const std::string& text, const std::string& yes,
                        const std::string& no) = 0;
  /// A dialog that only informs (the update notice): shown until closed.
  virtual void ShowNotice(const std::string& name) = 0;
};

/// Answers without a person: message boxes go to standard error, every
/// question gets the fixed answer, notices close at once.
class AssumedAnswers : public UserInteraction {
 public:
  explicit AssumedAnswers(bool answer) : answer_(answer) {}
  void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text, const std::string& yes,
                const std::string& no) override;
  void ShowNotice(const std::string& name) override;

 private:
  bool answer_;
};

/// The answer KESTROVA_ASSUME gives: 1 for "yes", 0 for "no", -1 when unset.
int AssumedAnswerFromEnvironment();

}  // namespace kestrova::platform
