/*
 * Stands in for the person at the screen: each call appends an entry to `shown`, in call order,
 * and returns without waiting.
 */
#include "support/fakes/recording_user_interaction.h"

namespace kestrova::platform {

void RecordingUserInteraction::ShowMessage(MessageKind kind, const std::string& caption,
                                           const std::string& text) {
  shown.push_back({kind == MessageKind::Error ? "error" : "information", caption, text, {}, {}});
}

bool RecordingUserInteraction::AskYesNo(const std::string& caption, const std::string& text,
                                        const std::string& yes, const std::string& no) {
  shown.push_back({"question", caption, text, yes, no});
  return answer;
}

void RecordingUserInteraction::ShowNotice(const std::string& name) {
  // The name is kept in `text`, and the caption stays empty, so tests look for it there.
  shown.push_back({"notice", {}, name, {}, {}});
}

}  // namespace kestrova::platform
