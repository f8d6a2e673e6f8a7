#include "changelog/edit_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "changelog/log_schema.h"
#include "changelog/replay.h"
#include "support/months.h"

namespace {

Ledger Month(int32_t opening, const std::vector<EnteredBooking>& entries) {
  return MonthOf({"Kasse", 1, "Mai", "1994", opening}, entries);
}

// "gebucht@3" for each record: its kind and position.
std::vector<std::string> Shape(const std::vector<ChangeRecord>& records) {
  std::vector<std::string> out;
  for (const ChangeRecord& r : records) {
    std::string s(KindWord(r.kind));
    if (r.kind != RecordKind::HeaderEdit) s += "@" + std::to_string(r.position);
    out.push_back(s);
  }
  return out;
}

Ledger Replayed(Ledger month, const std::vector<ChangeRecord>& records) {
  for (const ChangeRecord& r : records) EXPECT_TRUE(ApplyRecord(month, r));
  return month;
}

const std::vector<EnteredBooking> FIVE = {
    {100, 1, "a"}, {-20, 2, "b"}, {300, 3, "c"}, {-40, 4, "d"}, {500, 5, "e"}};

struct Case {
  const char* name;
  Ledger saved;
  Ledger now;
  std::vector<std::string> shape;
};

std::vector<Case> Cases() {
  Ledger headerChanged = Month(1000, FIVE);
  headerChanged.accountName = "Vereinskasse";
  Ledger openingMoved = Month(1500, FIVE);
  return {
      {"nothing", Month(1000, FIVE), Month(1000, FIVE), {}},
      {"append",
       Month(1000, FIVE),
       Month(1000, {{100, 1, "a"},
                    {-20, 2, "b"},
                    {300, 3, "c"},
                    {-40, 4, "d"},
                    {500, 5, "e"},
                    {7, 6, "f"},
                    {8, 6, "g"}}),
       {"gebucht@6", "gebucht@7"}},
      {"first bookings of a new month",
       Month(1000, {}),
       Month(1000, {{1, 1, "x"}, {2, 2, "y"}}),
       {"gebucht@1", "gebucht@2"}},
      {"insert in the middle",
       Month(1000, FIVE),
       Month(1000, {{100, 1, "a"},
                    {-20, 2, "b"},
                    {9, 2, "neu"},
                    {300, 3, "c"},
                    {-40, 4, "d"},
                    {500, 5, "e"}}),
       {"eingefuegt@3"}},
      {"delete in the middle",
       Month(1000, FIVE),
       Month(1000, {{100, 1, "a"}, {300, 3, "c"}, {-40, 4, "d"}, {500, 5, "e"}}),
       {"geloescht@2"}},
      {"delete the last",
       Month(1000, FIVE),
       Month(1000, {{100, 1, "a"}, {-20, 2, "b"}, {300, 3, "c"}, {-40, 4, "d"}}),
       {"geloescht@5"}},
      {"change amount, day and text",
       Month(1000, FIVE),
       Month(1000, {{100, 1, "a"}, {-25, 2, "b"}, {300, 9, "c"}, {-40, 4, "D"}, {500, 5, "e"}}),
       {"geaendert@2", "geaendert@3", "geaendert@4"}},
      {"header", Month(1000, FIVE), headerChanged, {"kopf"}},
      {"opening balance moves every balance", Month(1000, FIVE), openingMoved, {"kopf"}},
      {"all mixed",
       Month(1000, FIVE),
       Month(1000, {{0, 1, "vorn"},
                    {100, 1, "a"},
                    {300, 3, "c"},
                    {-41, 4, "d"},
                    {500, 5, "e"},
                    {6, 6, "f"}}),
       {"geloescht@2", "geaendert@3", "eingefuegt@1", "gebucht@6"}},
  };
}

TEST(EditScript, FewestRecordsThatReplayToTheNewMonth) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<ChangeRecord> records = EditScript(c.saved, c.now);
    EXPECT_EQ(Shape(records), c.shape);
    EXPECT_EQ(Replayed(c.saved, records), c.now);
  }
}

TEST(EditScript, NineHundredNinetyNineBookings) {
  std::vector<EnteredBooking> full;
  for (int i = 1; i <= MAX_BOOKINGS; ++i)
    full.push_back({i, static_cast<int16_t>(i % 28 + 1), "Buchung " + std::to_string(i)});
  const Ledger saved = Month(0, full);

  std::vector<EnteredBooking> edited = full;
  edited.erase(edited.begin() + 900);  // booking 901 goes
  edited[499].amount = -5;             // booking 500 changes
  edited.insert(edited.begin() + 10, {77, 11, "dazwischen"});
  const Ledger now = Month(0, edited);
  const std::vector<ChangeRecord> records = EditScript(saved, now);
  EXPECT_EQ(Shape(records),
            (std::vector<std::string>{"geloescht@901", "geaendert@500", "eingefuegt@11"}));
  EXPECT_EQ(Replayed(saved, records), now);

  // Every booking different: one change each, no more.
  std::vector<EnteredBooking> other = full;
  for (EnteredBooking& e : other) e.text += "!";
  const std::vector<ChangeRecord> all = EditScript(saved, Month(0, other));
  EXPECT_EQ(all.size(), static_cast<std::size_t>(MAX_BOOKINGS));
  EXPECT_EQ(Replayed(saved, all), Month(0, other));
  EXPECT_EQ(Shape(EditScript(Month(0, {}), saved)).size(), static_cast<std::size_t>(MAX_BOOKINGS));
}

TEST(EditScript, StoredBalancesThatDoNotAddUpAreKeptExactly) {
  // A month as another program wrote it: balance 2 is off. Changing booking 4 recomputes from
  // there, as the editor does, and the replay must leave balance 2 as stored.
  Ledger saved = Month(1000, FIVE);
  saved.booking(2).balance = 12345;
  Ledger now = saved;
  now.booking(4).amount = -45;
  RecomputeBalances(now, 4);
  EXPECT_EQ(Shape(EditScript(saved, now)), (std::vector<std::string>{"geaendert@4"}));
  EXPECT_EQ(Replayed(saved, EditScript(saved, now)), now);

  // The editor recomputed from booking 1 (a change there and back): the balances it set right
  // are changes of their own.
  Ledger recomputed = saved;
  RecomputeBalances(recomputed, 1);
  const std::vector<ChangeRecord> records = EditScript(saved, recomputed);
  EXPECT_EQ(Shape(records), (std::vector<std::string>{"geaendert@2"}));
  EXPECT_EQ(Replayed(saved, records), recomputed);
}

TEST(ApplyRecord, RefusesWhatDoesNotFitTheMonth) {
  const Ledger month = Month(1000, FIVE);
  ChangeRecord r;
  auto refused = [&](const char* what) {
    SCOPED_TRACE(what);
    Ledger copy = month;
    EXPECT_FALSE(ApplyRecord(copy, r));
    EXPECT_EQ(copy, month);
  };
  r.kind = RecordKind::Booked;
  r.position = 3;
  refused("appended not at the end");
  r.kind = RecordKind::Inserted;
  r.position = 7;
  refused("inserted beyond the end");
  r.kind = RecordKind::Deleted;
  r.position = 2;
  r.booking = Booking{-20, 0, 2, "nicht b"};
  refused("deleted booking is another one");
  r.kind = RecordKind::Changed;
  r.oldBooking = Booking{-21, 0, 2, "b"};
  refused("old booking differs");
  r.position = 0;
  refused("position 0");
  r.kind = RecordKind::HeaderEdit;
  r.oldHeader = month.header();
  r.oldHeader.year = "1995";
  refused("old header differs");

  std::vector<EnteredBooking> full(MAX_BOOKINGS, EnteredBooking{1, 1, "x"});
  Ledger fullMonth = Month(0, full);
  r.kind = RecordKind::Booked;
  r.position = MAX_BOOKINGS + 1;
  EXPECT_FALSE(ApplyRecord(fullMonth, r));
}

TEST(ApplyRecord, WholeMonthRecordsReplaceWhatWasThere) {
  Ledger month = Month(1000, FIVE);
  Ledger other = Month(-50, {{5, 9, "z"}});
  other.booking(1).balance = 999;  // kept as found
  ASSERT_TRUE(ApplyRecord(month, WholeMonthRecord(RecordKind::TakenOver, other)));
  EXPECT_EQ(month, other);
  ASSERT_TRUE(ApplyRecord(month, WholeMonthRecord(RecordKind::Created, Month(7, FIVE))));
  EXPECT_EQ(month, Month(7, {}));
}

}  // namespace
