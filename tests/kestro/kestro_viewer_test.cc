// The quote viewer offscreen on a small machine: its lists against
// settings.db, its chart against "kvdata dump" of the same data.db, the
// document argument, and the program itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "base/dates.h"
#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "install/data_directory.h"
#include "kestro/kestro_machine.h"
#include "platform/machine.h"
#include "tools/kestro/document.h"
#include "tools/kestro/main_window.h"
#include "tools/kestro/quote_store.h"

namespace kestrova::kestro {
namespace {

using namespace kestrova::kestro::testing;

// GoogleTest makes a new fixture for each test, so each has its own directory and machine and may
// delete or encrypt the settings without touching the others. dir_ is declared first and is
// therefore destroyed last, after everything that works on files inside it.
class KestroViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<KestroMachine>(dir_.Path(), StandardGroups());
  }
  void TearDown() override { machine_.reset(); }

  // A window on the machine as the program opens it.
  std::unique_ptr<KestroWindow> OpenWindow() {
    // The window is built on *store_, so the store is a member and outlives the window returned to
    // the test. A second call replaces the store; the window from the first call must be gone by
    // then, as it is in the loop over the documents.
    store_ = std::make_unique<QuoteStore>(install::DataDirectory().value_or(std::string()));
    std::string error;
    EXPECT_TRUE(store_->Open(error)) << error;
    auto window = std::make_unique<KestroWindow>(*store_, error);
    window->resize(1000, 640);
    window->show();
    // Lets Qt handle the events of showing and resizing before a test reads the lists or the
    // chart.
    QApplication::processEvents();
    return window;
  }

  // What settings.db says the lists should hold, read plainly with SQL.
  std::vector<std::string> GroupsWithQuotesFromSettings() {
    // Uses the empty key, so it works only while the settings are plain; the test with encrypted
    // settings compares with literal names instead.
    db::TDISQLite3Database settings;
    std::string error;
    EXPECT_TRUE(db::OpenSettingsForReading(settings, machine_->SettingsFile().string(), "", &error))
        << error;
    std::vector<std::string> names;
    // The order is that of the title G3, not of the name, and a group whose data.db does not exist
    // is left out.
    for (db::TSQLiteTable t(settings, "SELECT Name FROM LstGrp ORDER BY G3"); !t.Eof(); t.Next()) {
      if (fs::exists(machine_->QuoteFile(t.FieldAsString("Name"))))
        names.push_back(t.FieldAsString("Name"));
    }
    return names;
  }

  kestrova::testing::TempDir dir_{"kestro"};
  std::unique_ptr<KestroMachine> machine_;
  std::unique_ptr<QuoteStore> store_;
};

TEST_F(KestroViewerTest, ListsTheGroupsOfSettingsThatHaveQuotesAndTheirInstruments) {
  auto window = OpenWindow();
  const std::vector<std::string> expected = GroupsWithQuotesFromSettings();
  // Pins the expected names to literals, so that a helper and a window that both returned nothing
  // could not agree with each other.
  ASSERT_EQ(expected, (std::vector<std::string>{"Akcje", "Fundusze_Inwestycyjne"}));
  EXPECT_EQ(ListedGroups(*window), expected);
  // The group's title (G3), Polish letters included.
  EXPECT_EQ(window->Groups()->item(0)->text().toStdString(), "Akcje – rynek główny GPW");

  ExpectInstrumentListsOfSettings(*window, machine_->SettingsFile(), expected);
}

struct ChartCase {
  const char* group;
  int32_t number;
  bool extended;
};

TEST_F(KestroViewerTest, ChartPointsAreTheQuotesKvdataDumpReads) {
  auto window = OpenWindow();
  // Both record kinds are covered: plain ones with two dump fields and extended ones with six. One
  // window serves all four cases, so changing instrument and group is exercised as well.
  const ChartCase cases[] = {{"Fundusze_Inwestycyjne", 2002, false},
                             {"Fundusze_Inwestycyjne", 2003, false},
                             {"Akcje", 1002, true},
                             {"Akcje", 1003, true}};
  for (const ChartCase& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.number));
    // A failed ASSERT inside the helper returns only from the helper, so the remaining cases still
    // run; the trace tells which one failed.
    ExpectChartOfDump(*window, machine_->QuoteFile(c.group), c.group, c.number, c.extended);
  }
}

TEST_F(KestroViewerTest, AnInstrumentWithoutQuotesShowsAnEmptyChart) {
  auto window = OpenWindow();
  ASSERT_TRUE(window->SelectGroup("Fundusze_Inwestycyjne"));
  // Selecting must succeed although there is nothing to draw: the instrument is listed, and only
  // its chart is empty.
  ASSERT_TRUE(window->SelectInstrument(2004));
  EXPECT_TRUE(window->Chart()->QuotePoints().empty());
}

TEST_F(KestroViewerTest, ReadsAnEncryptedSettingsDatabaseWithoutChangingIt) {
  machine_->EncryptSettings();
  // Time and size are taken after the encryption, which itself changes the file, so that a later
  // difference can come only from opening and reading.
  const auto before = fs::last_write_time(machine_->SettingsFile());
  const auto sizeBefore = fs::file_size(machine_->SettingsFile());
  {
    // Proves that the file really is encrypted; on a plain file the rest of the test would pass
    // without showing anything. The block ends the connection before the viewer opens the file.
    db::TDISQLite3Database plain;
    ASSERT_FALSE(db::OpenSettingsForReading(plain, machine_->SettingsFile().string(), ""));
  }
  auto window = OpenWindow();
  EXPECT_EQ(ListedGroups(*window), (std::vector<std::string>{"Akcje", "Fundusze_Inwestycyjne"}));
  // The window is destroyed before the comparison, so that a write made while closing would be
  // noticed too.
  window.reset();
  EXPECT_EQ(fs::last_write_time(machine_->SettingsFile()), before);
  EXPECT_EQ(fs::file_size(machine_->SettingsFile()), sizeBefore);
}

TEST_F(KestroViewerTest, WithoutSettingsTheWindowSaysSoAndListsNothing) {
  fs::remove(machine_->SettingsFile());
  // OpenWindow expects the store to open, so this test makes its own. The window is still built on
  // the store that failed, and has to cope with it.
  QuoteStore store(install::DataDirectory().value_or(std::string()));
  std::string error;
  EXPECT_FALSE(store.Open(error));
  EXPECT_FALSE(fs::exists(machine_->SettingsFile()));  // never created by the viewer
  KestroWindow window(store, error);
  EXPECT_EQ(window.Groups()->count(), 0);
}

// One row of the table below. An empty fileName means that content is not used, and reason matters
// only when opens is false.
struct DocumentCase {
  const char* label;
  const char* fileName;  // "" for none written
  const char* content;
  bool opens;
  const char* reason;  // part of the message when it does not open
};

TEST_F(KestroViewerTest, ADocumentOpensOrIsNamedInAClearMessage) {
  const DocumentCase cases[] = {
      {"portfolio with an instrument", "Mój portfel.kvi",
       "[Kestrova]\nGrupa=Akcje\nInstrument=1003\n", true, ""},
      {"strategy naming a group", "strategia.kvs", "[Kestrova]\r\nGrupa=Fundusze_Inwestycyjne\r\n",
       true, ""},
      {"missing file", "", "", false, "plik nie istnieje"},
      {"other extension", "notatki.txt", "[Kestrova]\nGrupa=Akcje\n", false, ".kvi lub .kvs"},
      {"not a document", "obcy.kvi", "PK\x03\x04 binary", false, "nie jest dokumentem"},
      {"group without quotes", "zloto.kvi", "[Kestrova]\nGrupa=Złoto_i_Surowce\n", false,
       "brak notowań grupy „Złoto_i_Surowce”"},
      {"unknown instrument", "brak.kvi", "[Kestrova]\nGrupa=Akcje\nInstrument=999\n", false,
       "nie ma instrumentu 999"},
      {"bad instrument number", "zly.kvs", "[Kestrova]\nGrupa=Akcje\nInstrument=abc\n", false,
       "nieprawidłowy"},
  };
  for (const DocumentCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh window for each case, so that a selection left by an earlier document cannot satisfy
    // the checks of a later one.
    auto window = OpenWindow();
    // The absent file still has the .kvi extension, so the refusal is due to its absence and not
    // to its name.
    const fs::path file =
        dir_.Path() / (std::string(c.fileName).empty() ? "nieobecny.kvi" : c.fileName);
    if (std::string(c.fileName).size() > 0) {
      // The temporary stream is closed at the end of the statement, so the content is on disk
      // before ReadDocument runs. Binary mode keeps the \r\n of the strategy case as written.
      std::ofstream(file, std::ios::binary) << c.content;
    }
    std::string reason;
    std::optional<Document> document = ReadDocument(file.string(), reason);
    // ShowDocument runs only if the document could be read. Both steps take the same reason, so
    // the message below can be checked alike whichever of them refused.
    const bool opened = document && window->ShowDocument(*document, reason);
    EXPECT_EQ(opened, c.opens) << reason;
    if (c.opens) {
      EXPECT_EQ(window->Groups()->currentItem()->data(Qt::UserRole).toString().toStdString(),
                document->group);
      EXPECT_TRUE(window->windowTitle().endsWith(QString::fromStdString(c.fileName)));
      // An instrument of 0 means that the document names only a group, as the strategy case does;
      // then there is no current instrument or chart to check.
      if (document->instrument != 0) {
        EXPECT_EQ(window->Instruments()->currentItem()->data(kColumnName, Qt::UserRole).toInt(),
                  document->instrument);
        EXPECT_FALSE(window->Chart()->QuotePoints().empty());
      }
    } else {
      // The message has to name the file and contain the case's reason; only a fragment of the
      // reason is compared, so the wording around it may vary.
      const std::string text = DocumentErrorText(file.string(), reason);
      EXPECT_NE(text.find("Nie można otworzyć dokumentu „" + file.string() + "”"),
                std::string::npos)
          << text;
      EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
  }
}

TEST_F(KestroViewerTest, TheDocumentPathMayBeTheWindowsPathOfTheMachine) {
  // The file is written under its host path but opened by its Windows name, and the document must
  // report the host path. This shows that ReadDocument does the mapping itself.
  const fs::path file = platform::HostPath("C:\\Users\\Public\\Documents\\portfel.kvi");
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[Kestrova]\nGrupa=Akcje\n";
  std::string reason;
  std::optional<Document> document =
      ReadDocument("C:\\Users\\Public\\Documents\\portfel.kvi", reason);
  ASSERT_TRUE(document) << reason;
  EXPECT_EQ(document->file, file);
}

// The program itself, offscreen: the screenshot it renders and the message
// for a document it cannot open.
TEST_F(KestroViewerTest, TheProgramRendersItsWindowAndNamesABadDocument) {
  const std::string program = std::string(KESTROVA_BIN_DIR) + "/Kestro.exe";
  // The settings stand before the command and so apply to that one process. The offscreen platform
  // lets it run without a display, and the root points it at this test's machine.
  const std::string env = "QT_QPA_PLATFORM=offscreen KESTROVA_ASSUME=yes KESTROVA_ROOT='" +
                          machine_->Root().string() + "' ";
  const fs::path good = dir_.Path() / "Akcje.kvi";
  std::ofstream(good) << "[Kestrova]\nGrupa=Akcje\nInstrument=1002\n";
  const fs::path png = dir_.Path() / "kestro.png";
  int code = -1;
  RunCommand(
      env + "'" + program + "' '" + good.string() + "' --screenshot '" + png.string() + "' 2>&1",
      &code);
  EXPECT_EQ(code, 0);
  QImage image(QString::fromStdString(png.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 800);
  // KESTRO_SCREENSHOT=FILE keeps the picture (the README's screenshot).
  if (const char* keep = std::getenv("KESTRO_SCREENSHOT")) {
    // Overwriting lets the test be run again with the same target; without it copy_file fails on
    // an existing file.
    fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
  }

  // The blank in the name matters: the path goes into the command below without quotes, so the
  // program receives "Zepsuty" and "portfel.kvi" as parts of two arguments.
  const fs::path bad = dir_.Path() / "Zepsuty portfel.kvi";
  std::ofstream(bad) << "nie dokument";
  // The shell's "Kestro.exe %1" splits a path with blanks: it is joined again.
  const std::string out = RunCommand(
      env + "'" + program + "' " + bad.string() + " --screenshot '" + png.string() + "' 2>&1",
      &code);
  // The program must report the failure in its exit code as well as in words. Since 2>&1 merges
  // the streams, the text is found whichever one it was written to, and it must show the path with
  // its blank restored.
  EXPECT_EQ(code, 1);
  EXPECT_NE(out.find("Nie można otworzyć dokumentu „" + bad.string() +
                     "”: plik nie jest dokumentem programu Kestrova."),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace kestrova::kestro
