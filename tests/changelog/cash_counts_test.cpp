#include "changelog/cash_counts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "changelog/change_log_writer.h"
#include "changelog/log_hash.h"

namespace {

class StringLines : public LogLines {
 public:
  explicit StringLines(std::string text) : in_(std::move(text)) {}
  bool Next(std::string& line, bool& cutShort) override {
    if (!std::getline(in_, line)) return false;
    cutShort = in_.eof();
    return true;
  }

 private:
  std::istringstream in_;
};

ChangeRecord Count(int day, int64_t counted, int64_t soll, std::string by, std::string second) {
  ChangeRecord r;
  r.kind = RecordKind::CashCount;
  r.position = 2;
  r.cashCount.pieces[4] = counted / 2000;  // twenties
  r.cashCount.counted = counted;
  r.cashCount.bookBalance = soll;
  r.cashCount.day = day;
  r.cashCount.countedBy = std::move(by);
  r.cashCount.secondPerson = std::move(second);
  return r;
}

TEST(CashCountsTest, TheCountsOfALogInItsOrderOthersPassedOver) {
  ChangeRecord booked;
  booked.kind = RecordKind::Booked;
  booked.position = 1;
  booked.booking = Booking{-500, 9500, 3, "kassensturz-Zettel"};  // the word in a text
  std::string log, previous;
  auto add = [&](int number, const std::string& user, const ChangeRecord& r) {
    const std::string line = RecordLine(number, "2026-03-15T18:00:00+01:00", user, r, previous);
    previous = HashesOfLine(line)->stated;
    log += line + "\n";
  };
  add(1, "anna", booked);
  add(2, "anna", Count(15, 8000, 9500, "Anna Kühn", "Bert"));
  log += "{\"nr\":3,\"art\":\"kassensturz\",kaputt}\n";  // damaged: the audit names it
  add(4, "bert", Count(31, 10000, 9500, "Bert", ""));
  // A line cut short by a crash never was a record.
  const std::string cut = RecordLine(5, "2026-03-31T18:00:00+01:00", "anna",
                                     Count(31, 2000, 2000, "Anna", ""), previous);
  log += cut.substr(0, cut.size() - 3);

  StringLines lines(log);
  const std::vector<LoggedCashCount> counts = CashCountsOf(lines);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[0].number, 2);
  EXPECT_EQ(counts[0].user, "anna");
  EXPECT_EQ(counts[0].time, "2026-03-15T18:00:00+01:00");
  EXPECT_EQ(counts[0].count, Count(15, 8000, 9500, "Anna Kühn", "Bert").cashCount);
  EXPECT_EQ(counts[1].number, 4);
  EXPECT_EQ(counts[1].count.countedBy, "Bert");
  EXPECT_EQ(counts[1].count.counted - counts[1].count.bookBalance, 500);
}

}  // namespace
