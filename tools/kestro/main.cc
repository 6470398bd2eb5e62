// Kestro.exe, the quote viewer of Kestrova PRO: shows the groups whose
// quotes the setup or the updater downloaded, their instruments and an
// instrument's chart. The only argument may be a document (".kvi", ".kvs")
// to open. "--screenshot FILE" renders the window into a PNG file and ends
// (for the documentation and the tests).
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <iostream>
#include <string>
#include <vector>

#include "db/sqlite_engine.h"
#include "install/data_directory.h"
#include "platform/facilities.h"
#include "platform/machine_windows.h"
#include "platform/user_interaction.h"
#include "tools/kestro/command_line.h"
#include "tools/kestro/document.h"
#include "tools/kestro/main_window.h"
#include "tools/kestro/quote_store.h"

namespace {

using namespace kestrova::kestro;

// An error box; without a person (KESTROVA_ASSUME) the text goes to
// standard error instead.
void ShowError(QWidget* parent, const std::string& text) {
  if (kestrova::platform::AssumedAnswerFromEnvironment() != -1 || parent == nullptr) {
    kestrova::platform::Os().user->ShowMessage(kestrova::platform::MessageKind::Error, kWindowTitle,
                                               text);
    return;
  }
  auto* box = new QMessageBox(QMessageBox::Critical, QString::fromUtf8(kWindowTitle),
                              QString::fromStdString(text), QMessageBox::Ok, parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace

int main(int argc, char** argv) {
  // The engine's start-up, made before any connection or thread.
  const kestrova::db::SqliteEngine engine;
  // The class part of the main window's WM_CLASS: the setup finds and
  // closes the running viewer by it.
  QApplication::setApplicationName(QString::fromUtf8(kWindowClass));
  QApplication app(argc, argv);
  std::vector<std::string> arguments;
  const QStringList list = QApplication::arguments();
  for (int i = 1; i < list.size(); ++i) arguments.push_back(list[i].toStdString());
  const CommandLine args = ParseCommandLine(arguments);

  QuoteStore store(kestrova::install::DataDirectory().value_or(std::string()));
  std::string storeError;
  if (store.DataDir().empty()) {
    storeError = "nieznany folder danych programu";
  } else {
    store.Open(storeError);
  }
  KestroWindow window(store, storeError);
  window.resize(1100, 680);

  bool documentOpened = true;
  if (!args.document.empty()) {
    std::string reason;
    std::optional<Document> document = ReadDocument(args.document, reason);
    documentOpened = document && window.ShowDocument(*document, reason);
    if (!documentOpened) {
      const std::string text = DocumentErrorText(args.document, reason);
      QTimer::singleShot(0, &window, [&window, text] { ShowError(&window, text); });
    }
  }

  if (!args.screenshot.empty()) {
    window.setAttribute(Qt::WA_DontShowOnScreen);
    window.show();
    QApplication::processEvents();
    if (!documentOpened) QApplication::processEvents();
    if (!window.grab().save(QString::fromStdString(args.screenshot), "PNG")) {
      std::cerr << "Kestro: cannot write " << args.screenshot << "\n";
      return 1;
    }
    return documentOpened ? 0 : 1;
  }
  // The viewer's window in the machine's window table, shown or not (an
  // offscreen viewer has one too): the setup and the removal find and close
  // the viewer by it.
  const kestrova::platform::WindowRegistration registration =
      kestrova::platform::WindowRegistration::Register(kWindowClass);
  window.show();
  return app.exec();
}
