/*
 * Feeds change records one by one to a LogReplay and checks the step each one gives and the state
 * it leaves. The helpers build small May 1994 months and matching records without going through a
 * log text, so the record numbers are passed by hand, rising from 1. A table covers records that
 * fit, disagree or cannot be applied; the second test follows the hashes and record numbers the
 * replay keeps for its saves.
 */
#include "changelog/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "ledger/month_format.h"
#include "support/months.h"

namespace {

using Step = LogReplay::Step;

Ledger Month(const std::vector<EnteredBooking>& entries) {
  return MonthOf({"Kasse", 1, "Mai", "1994", 1000}, entries);
}

ChangeRecord SavedOf(const Ledger& month) {
  return SavedRecord(month, "MAI94.SAL", Sha256Hex(MonthFileBytes(month)));
}

// The balance holds only for the first booking after the opening 1000: an amount of 50 gives 1050.
ChangeRecord Booked(int position, int32_t amount) {
  ChangeRecord r;
  r.kind = RecordKind::Booked;
  r.position = position;
  r.booking = Booking{amount, 1000 + amount, 3, "x"};
  return r;
}

ChangeRecord Of(RecordKind kind, std::string sha256 = {}) {
  ChangeRecord r;
  r.kind = kind;
  r.sha256 = std::move(sha256);
  return r;
}

// The steps a log's records give, one after the other, with the replay they leave.
struct Case {
  const char* name;
  std::vector<ChangeRecord> records;
  std::vector<Step> steps;
};

TEST(LogReplay, EachRecordGivesTheStepTheLogBears) {
  const Ledger empty = Month({});
  const Ledger one = Month({{50, 3, "x"}});
  // Name and hash still match the month; only the count of 2 against one booking makes the save
  // disagree.
  ChangeRecord wrongCount = SavedOf(one);
  wrongCount.bookingCount = 2;
  const std::vector<Case> cases = {
      {"created, booked, saved",
       {WholeMonthRecord(RecordKind::Created, empty), Booked(1, 50), SavedOf(one)},
       {Step::Applied, Step::Applied, Step::Applied}},
      {"a save the month does not give",
       {WholeMonthRecord(RecordKind::Created, empty), Booked(1, 50), wrongCount},
       {Step::Applied, Step::Applied, Step::SaveDisagrees}},
      {"a lock before any save",
       {WholeMonthRecord(RecordKind::Created, empty), Of(RecordKind::Locked, "ab")},
       {Step::Applied, Step::LockNotOnSaved}},
      {"a lock of the saved state",
       {WholeMonthRecord(RecordKind::Created, empty), SavedOf(empty),
        Of(RecordKind::Locked, Sha256Hex(MonthFileBytes(empty)))},
       {Step::Applied, Step::Applied, Step::Applied}},
      {"a booking before any month", {Booked(1, 50)}, {Step::NoMonth}},
      {"a booking after the file was deleted",
       {WholeMonthRecord(RecordKind::Created, empty), Of(RecordKind::FileDeleted), Booked(1, 50)},
       {Step::Applied, Step::Applied, Step::NoMonth}},
      {"a booking at a place the month lacks",
       {WholeMonthRecord(RecordKind::Created, empty), Booked(2, 50)},
       {Step::Applied, Step::DoesNotFit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogReplay replay;
    std::vector<Step> steps;
    int number = 0;
    for (const ChangeRecord& r : c.records) steps.push_back(replay.Apply(++number, r));
    EXPECT_EQ(steps, c.steps);
    // The record that stops the replay still counts as the last one read.
    EXPECT_EQ(replay.lastNumber, number);
    // A save that disagrees or a lock on an unsaved state is reported without ending the replay. A
    // missing month or a booking that does not fit ends it, and the month then no longer exists
    // for it.
    const bool stops = c.steps.back() == Step::NoMonth || c.steps.back() == Step::DoesNotFit;
    EXPECT_EQ(replay.stopped, stops);
    if (stops) {
      EXPECT_FALSE(replay.exists);
    }
  }
}

// The states a save goes from: the one it started from, the one before the last save, and
// every state saved, as the audit compares the file on disk with them.
TEST(LogReplay, KeepsTheSavedStatesAndWhereEachSaveStarted) {
  const Ledger empty = Month({});
  const Ledger one = Month({{50, 3, "x"}});
  LogReplay replay;
  ASSERT_EQ(replay.Apply(1, WholeMonthRecord(RecordKind::Created, empty)), Step::Applied);
  EXPECT_TRUE(replay.pending);
  // Creation alone leaves work pending, and the base is the created month, since no save has gone
  // before.
  EXPECT_EQ(replay.baseHash, Sha256Hex(MonthFileBytes(empty)));
  ASSERT_EQ(replay.Apply(2, SavedOf(empty)), Step::Applied);
  ASSERT_EQ(replay.Apply(3, Booked(1, 50)), Step::Applied);
  EXPECT_TRUE(replay.pending);
  ASSERT_EQ(replay.Apply(4, SavedOf(one)), Step::Applied);
  EXPECT_FALSE(replay.pending);
  EXPECT_EQ(replay.month, one);
  EXPECT_EQ(replay.lastSaved, 4);
  EXPECT_EQ(replay.savedHash, Sha256Hex(MonthFileBytes(one)));
  // Points to record 2, the save of the empty month, and not to record 3, the booking applied
  // after it.
  EXPECT_EQ(replay.beforeLastSaveAt, 2);
  EXPECT_EQ(replay.beforeLastSaveHash, Sha256Hex(MonthFileBytes(empty)));
  EXPECT_EQ(replay.savedHashes.at(Sha256Hex(MonthFileBytes(empty))), 2);
  EXPECT_EQ(replay.savedHashes.at(Sha256Hex(MonthFileBytes(one))), 4);
  ASSERT_EQ(replay.Apply(5, Of(RecordKind::FileDeleted)), Step::Applied);
  EXPECT_FALSE(replay.exists);
  EXPECT_EQ(replay.deletedAt, 5);
}

}  // namespace
