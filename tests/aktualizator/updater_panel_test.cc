// What the updater's window shows, without any window toolkit: the groups by
// their captions with their states and tones, the bytes bar, the heading and
// the lines of the last and the next update. Both the Qt and the Win32
// window draw exactly this.
#include "tools/aktualizator/updater_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/group_loop.h"
#include "net/update_rule.h"

namespace kestrova::aktualizator {
namespace {

bool StartsWith(const std::string& text, const std::string& start) {
  return text.rfind(start, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(UpdaterPanelTest, FromTheTickedGroupsThroughADownloadToTheResult) {
  UpdaterPanel panel;
  EXPECT_EQ(panel.Heading(), "");
  EXPECT_EQ(panel.LastRound(), "Ostatnia aktualizacja: jeszcze się nie odbyła");
  panel.ShowTicked({{"Akcje", "Akcje GPW"}, {"Złoto_i_Surowce", ""}});
  panel.ShowWaiting(30000);
  EXPECT_EQ(panel.Heading(), "Pierwsza aktualizacja za 30 s");
  EXPECT_TRUE(StartsWith(panel.NextRound(), "Następna aktualizacja: "));
  ASSERT_EQ(panel.Lines().size(), 2u);
  // A group without a caption is named by its name.
  EXPECT_EQ(panel.Lines()[0].caption, "Akcje GPW");
  EXPECT_EQ(panel.Lines()[1].caption, "Złoto_i_Surowce");
  EXPECT_EQ(panel.Lines()[1].status, "oczekuje");
  EXPECT_FALSE(panel.Bar().visible);

  panel.Board().Begin({"Akcje", "Złoto_i_Surowce"});
  panel.ShowBusy();
  EXPECT_TRUE(StartsWith(panel.Heading(), "Aktualizacja rozpoczęta 20"));
  EXPECT_EQ(panel.NextRound(), "");
  panel.Board().SetRowStatus("Akcje", "Pobieram...");
  panel.Board().SetProgressMax(4096);
  panel.Board().SetProgressPosition(1024);
  const int version = panel.LinesVersion();
  EXPECT_TRUE(panel.Refresh());
  EXPECT_GT(panel.LinesVersion(), version);
  EXPECT_EQ(panel.Lines()[0].status, "pobieram: 1,0 kB z 4,0 kB");
  EXPECT_TRUE(panel.Bar().visible);
  EXPECT_TRUE(panel.Bar().sized);
  EXPECT_EQ(panel.Bar().permille, 250);
  // Nothing new on the board: nothing to draw again.
  EXPECT_FALSE(panel.Refresh());
  EXPECT_EQ(panel.LinesVersion(), version + 1);

  RoundResult result;
  result.settingsRead = true;
  result.ticked = 2;
  result.outcomes = {net::kOutcomeFull, net::kOutcomeDatesFailed};
  result.logPath = "C:\\ProgramData\\Kestrova\\Log\\Aktualizator_1.xml";
  panel.Board().SetOutcomes(result.outcomes);
  panel.ShowResult(result, 42000);
  EXPECT_EQ(panel.Heading(), "Aktualizacja zakończona");
  EXPECT_TRUE(EndsWith(panel.LastRound(),
                       " – Zaktualizowano grupy: 1 z 2 – szczegóły w dzienniku "
                       "C:\\ProgramData\\Kestrova\\Log\\Aktualizator_1.xml"))
      << panel.LastRound();
  EXPECT_TRUE(EndsWith(panel.NextRound(), " (za 42 s)")) << panel.NextRound();
  EXPECT_FALSE(panel.Bar().visible);
  EXPECT_EQ(panel.Lines()[0].tone, LineTone::Good);
  EXPECT_EQ(panel.Lines()[1].tone, LineTone::Bad);
  EXPECT_EQ(panel.Lines()[1].status, std::string("błąd: ") + net::kOutcomeDatesFailed);

  // The repeating mode's next round an hour away is told in minutes; none
  // at all leaves the line empty.
  panel.ShowResult(result, 3600000);
  EXPECT_TRUE(EndsWith(panel.NextRound(), " (za 60 min)")) << panel.NextRound();
  panel.ShowResult(result, 0);
  EXPECT_EQ(panel.NextRound(), "");
}

TEST(UpdaterPanelTest, AnArchiveOfUntoldSizeMovesTheBarWithoutAShare) {
  UpdaterPanel panel;
  panel.Board().Begin({"Akcje"});
  panel.ShowBusy();
  panel.Board().SetRowStatus("Akcje", "Pobieram...");
  panel.Board().SetProgressMax(0);
  panel.Refresh();
  EXPECT_TRUE(panel.Bar().visible);
  EXPECT_FALSE(panel.Bar().sized);
  EXPECT_EQ(panel.Lines()[0].status, "pobieram: 0 B");
}

TEST(UpdaterPanelTest, TheResultReadsAsAPersonReadsIt) {
  struct Case {
    bool settingsRead;
    int ticked;
    std::vector<std::string> outcomes;
    const char* text;
  };
  const Case cases[] = {
      {false, 0, {}, "Nie można odczytać bazy ustawień."},
      {true, 0, {}, "Brak grup zaznaczonych do aktualizacji."},
      {true,
       2,
       {net::kOutcomeFull, net::kOutcomeUnchanged},
       "Zaktualizowano grupy: 2 z 2 (bez zmian: 1)."},
      {true, 2, {net::kOutcomeFull}, "Zaktualizowano grupy: 1 z 2 – szczegóły w dzienniku L"},
  };
  for (const Case& c : cases) {
    RoundResult result;
    result.settingsRead = c.settingsRead;
    result.ticked = c.ticked;
    result.outcomes = c.outcomes;
    result.logPath = "L";
    EXPECT_EQ(ResultText(result), c.text);
  }
}

}  // namespace
}  // namespace kestrova::aktualizator
