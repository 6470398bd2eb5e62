// Kestro.exe on Windows, the quote viewer of Kestrova PRO: shows the groups
// whose quotes the setup or the updater downloaded, their instruments and
// an instrument's chart. The only argument may be a document (".kvi",
// ".kvs") to open. "--screenshot FILE" writes the window as a PNG file and
// ends (for the documentation and the tests).
#include <windows.h>

#include <iostream>
#include <optional>
#include <string>

#include "db/sqlite_engine.h"
#include "install/data_directory.h"
#include "platform/facilities.h"
#include "platform/program_arguments.h"
#include "platform/user_interaction.h"
#include "tools/kestro/command_line.h"
#include "tools/kestro/document.h"
#include "tools/kestro/quote_store.h"
#include "tools/kestro/viewer_content.h"
#include "tools/kestro/win32/viewer_window.h"
#include "tools/kestro/win32/window_picture.h"

namespace {

using namespace kestrova::kestro;

// Runs the messages that are waiting, so that the window is drawn.
void DrainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// An error box (a message box, or without a person, KESTROVA_ASSUME, a line
// on standard error).
void ShowError(const std::string& text) {
  kestrova::platform::Os().user->ShowMessage(kestrova::platform::MessageKind::Error, kWindowTitle,
                                             text);
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's start-up, made before any connection or thread.
  const kestrova::db::SqliteEngine engine;
  const CommandLine args = ParseCommandLine(kestrova::platform::ProgramArguments(argc, argv));

  QuoteStore store(kestrova::install::DataDirectory().value_or(std::string()));
  std::string storeError;
  if (store.DataDir().empty()) {
    storeError = "nieznany folder danych programu";
  } else {
    store.Open(storeError);
  }
  win32::ViewerWindow window(store, storeError);
  if (!window.Create(1100, 680)) {
    std::cerr << "Kestro: no window can be made\n";
    return 1;
  }

  std::string errorText;
  if (!args.document.empty()) {
    std::string reason;
    std::optional<Document> document = ReadDocument(args.document, reason);
    if (!document || !window.ShowDocument(*document, reason)) {
      errorText = DocumentErrorText(args.document, reason);
    }
  }

  if (!args.screenshot.empty()) {
    ShowWindow(window.Handle(), SW_SHOW);
    SetForegroundWindow(window.Handle());
    UpdateWindow(window.Handle());
    DrainMessages();
    window.RepaintChart();
    // Without a person the box would hold the picture: the error goes to
    // standard error then.
    if (!errorText.empty()) {
      if (kestrova::platform::AssumedAnswerFromEnvironment() != -1) {
        ShowError(errorText);
      } else {
        std::cerr << "[error] " << kWindowTitle << ": " << errorText << std::endl;
      }
    }
    std::string error;
    if (!win32::SaveWindowPicture(window.Handle(), args.screenshot, error)) {
      std::cerr << "Kestro: cannot write " << args.screenshot << ": " << error << "\n";
      return 1;
    }
    return errorText.empty() ? 0 : 1;
  }

  ShowWindow(window.Handle(), SW_SHOWDEFAULT);
  UpdateWindow(window.Handle());
  // The box runs the window's messages while it is open; a close request
  // meanwhile ends both.
  if (!errorText.empty()) ShowError(errorText);
  MSG message;
  int result;
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (IsDialogMessageW(window.Handle(), &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return result < 0 ? 1 : static_cast<int>(message.wParam);
}
