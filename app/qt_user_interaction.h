// Message boxes and the Yes/No question as Qt dialogs. A box asked for by
// another thread (the downloader) is shown by the main thread while the
// asking thread waits.
#pragma once

#include "app/qt/qt_main_thread.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

class QtUserInteraction : public platform::UserInteraction {
 public:
  /// Made on the main thread, after the application object.
  QtUserInteraction() = default;
  void ShowMessage(platform::MessageKind kind, const std::string& caption,
                   const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text, const std::string& yes,
                const std::string& no) override;
  void ShowNotice(const std::string& name) override;

 private:
  QtMainThread mainThread_;
};

/// A message's text for a Qt box: a lone carriage return becomes a line feed.
std::string BoxText(const std::string& text);

}  // namespace kestrova::app
