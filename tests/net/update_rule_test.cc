// The updater's rule on the driver's records: which differences between
// the server, the index and the data.db on disk call for the complete
// archive, and which do not.
#include "net/update_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/quote_file_layout.h"
#include "net/group_loop.h"

namespace kestrova::net {
namespace {

// Day numbers (days since 30 December 1899).
constexpr uint16_t kFirst = 45000, kLast = 45100;

// A group of three instruments with quotes and one linked to the first, as
// GetZIPIdx, the date list and the data.db on disk leave it when current.
struct Group {
  GroupUpdateState state;
  // Count of the records in state, handed to FetchReason separately, so a case that inserts or
  // erases a record has to change it as well.
  std::size_t indexed = 0;
  db::ArchiveIndex image;

  // Builds a group in which nothing calls for a download: server date, index and data.db all end
  // on day 45100, and the file starts on day 45000. Each case then breaks this agreement in one
  // place.
  Group() {
    for (int32_t n : {100001, 100002, 100003}) {
      state.records.push_back({n, 0, std::to_string(n) + ".txt", kLast, kFirst, 0, 0, 0});
    }
    state.records.push_back({100004, 100001, "100004.txt", 0, 0, 0, 0, 0});
    indexed = state.records.size();
    state.listStart = kFirst;
    // Counts only instruments with quotes of their own, so the image gets slots 0, 1 and 2 without
    // a gap. The linked 100004 is skipped and takes no slot.
    uint32_t k = 0;
    for (InstrumentRecord& r : state.records) {
      if (r.parent != 0) continue;
      r.serverDate = kLast;
      r.localFirst = kFirst;
      r.localLast = kLast;
      db::ArchiveIndexEntry entry;
      entry.number = r.number;
      entry.firstDay = kFirst;
      entry.lastDay = kLast;
      image.SetEntry(k++, entry);
    }
    image.SetMark();
  }
  // Gives a reference into the vector, which an insert or erase may invalidate, so use it at once.
  // An unknown number throws, so a mistyped case cannot pass unnoticed.
  InstrumentRecord& Record(int32_t number) {
    for (InstrumentRecord& r : state.records) {
      if (r.number == number) return r;
    }
    throw std::runtime_error("no record");
  }
};

TEST(UpdateRuleTest, TheArchiveIsFetchedOnlyWhenSomethingIsNewer) {
  struct Case {
    const char* label;
    void (*change)(Group&);
    bool fetchedToday;
    const char* reason;  // "" when the data.db is current
  };
  // The dates are compared by direction. A server date of 45101 against 45100 on disk is a reason
  // to fetch, while 45095 is not. A first day of 44997 against 45000 is a reason too, but a first
  // day of 0 is not.
  const Case cases[] = {
      {"current", [](Group&) {}, true, ""},
      {"last complete download not today", [](Group&) {}, false,
       "Ostatnie pełne pobranie nie z dzisiaj"},
      {"comparison listed an instrument", [](Group& g) { g.state.downloadList.push_back(100002); },
       true, "Lista pobran : 1"},
      {"server date one day on", [](Group& g) { g.Record(100002).serverDate = kLast + 1; }, true,
       "Nowsze dane : 100002"},
      {"index last day one day on", [](Group& g) { g.Record(100003).indexLast = kLast + 1; }, true,
       "Nowsze dane : 100003"},
      {"first day moved", [](Group& g) { g.Record(100001).indexFirst = kFirst - 3; }, true,
       "Nowsze dane : 100001"},
      {"index without a first day", [](Group& g) { g.Record(100001).indexFirst = 0; }, true, ""},
      {"instrument removed from the index",
       [](Group& g) {
         // Position 1 holds 100002. Its entry stays in the image, which is how the rule can still
         // name an instrument that the index has dropped.
         g.state.records.erase(g.state.records.begin() + 1);
         --g.indexed;
       },
       true, "Usunieta inwestycja : 100002"},
      {"instrument added to the index",
       [](Group& g) {
         g.state.records.insert(g.state.records.begin(),
                                InstrumentRecord{100009, 0, "100009.txt", kLast, kFirst, 0, 0, 0});
         ++g.indexed;
       },
       true, "Nowa inwestycja : 100009"},
      {"linked instrument added",
       [](Group& g) {
         // The parent is 100001, so having no entry in the image is normal here. The same
         // insertion with parent 0, in the case above, counts as a new instrument.
         g.state.records.insert(g.state.records.begin(),
                                InstrumentRecord{100010, 100001, "", 0, 0, 0, 0, 0});
         ++g.indexed;
       },
       true, ""},
      {"server date earlier than the file's",
       [](Group& g) { g.Record(100002).serverDate = kLast - 5; }, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new group for each case, so that one change does not carry over into the next.
    Group group;
    c.change(group);
    EXPECT_EQ(FetchReason(group.state, group.indexed, group.image, c.fetchedToday), c.reason);
  }
}

// An unchanged group needed no download, yet it has to count as a success just like a fetched one.
TEST(UpdateRuleTest, AGroupLeftAsItWasCountsAsBroughtUpToDate) {
  for (const char* good : {kOutcomeFull, kOutcomeAll, kOutcomeUnchanged})
    EXPECT_TRUE(IsGoodOutcome(good));
  for (const char* bad : {kOutcomeIndexFailed, kOutcomeDatesFailed, kOutcomeFullFailed,
                          kOutcomeAllFailed, kOutcomeBadName}) {
    EXPECT_FALSE(IsGoodOutcome(bad)) << bad;
  }
}

}  // namespace
}  // namespace kestrova::net
