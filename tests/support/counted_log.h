// A month and its log made with the writer, with cash counts in it: the count record and the
// booking after it are built as a count makes them, and a test may set any of them wrong
// before they are chained, so that the chain holds and only the count is wrong.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "changelog/audit.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "ledger/cash_count.h"
#include "ledger/month_format.h"
#include "support/months.h"

// May 1994, opening 100.00: day 2 +50.00 "Einlage", day 3 -12.00 "Porto", day 5 -8.00
// "Kaffee" (balances 150.00, 138.00, 130.00).
inline Ledger CountedMay() {
  return MonthOf({"Kasse", 1, "Mai", "1994", 10000},
                 {{5000, 2, "Einlage"}, {-1200, 3, "Porto"}, {-800, 5, "Kaffee"}});
}

// Pieces of a few denominations, given as {index in DENOMINATIONS, pieces}.
inline Pieces PiecesOf(std::initializer_list<std::pair<std::size_t, int64_t>> counts) {
  Pieces pieces{};
  for (const auto& [index, n] : counts) pieces[index] = n;
  return pieces;
}

// A count and the booking that follows it in the same save.
struct CountInLog {
  ChangeRecord record;
  std::optional<EnteredBooking> booking;
  int at = 0;  // the booking's position
};

// The count of pieces on day against month as the program makes it (Soll after the day's last
// booking); with text, the booking of its difference right after the counted bookings.
inline CountInLog CountOn(const Ledger& month, int day, const Pieces& pieces,
                          std::string text = {}) {
  const BookBalance soll = BookBalanceOn(month, day);
  CountInLog c;
  c.record.kind = RecordKind::CashCount;
  c.record.position = soll.position;
  c.record.cashCount = {pieces, CountedTotal(pieces).value_or(0), soll.balance, day, "anna", ""};
  if (!text.empty()) {
    const int64_t difference = c.record.cashCount.counted - soll.balance;
    c.booking = EnteredBooking{static_cast<int32_t>(difference), static_cast<int16_t>(day),
                               std::move(text)};
    c.at = soll.position + 1;
  }
  return c;
}

// The month file MAI94.SAL and its log as the program leaves them.
struct LogWithCounts {
  std::string log;
  LogTail tail;
  std::optional<Ledger> disk;
  std::string bytes;

  static constexpr const char* TIME = "1994-05-31T18:00:00+02:00";

  // One save of now; the records before it (a count) go first, in the same append.
  void Save(const Ledger& now, std::vector<ChangeRecord> first = {}) {
    const std::string newBytes = MonthFileBytes(now);
    std::vector<ChangeRecord> records = SaveRecords(tail, disk, disk ? Sha256Hex(bytes) : "", now,
                                                    "MAI94.SAL", Sha256Hex(newBytes));
    records.insert(records.begin(), first.begin(), first.end());
    log += ChainedLines(tail, records, TIME, "anna");
    disk = now;
    bytes = newBytes;
  }
  // The count record (after the records given before it); with its booking, that booking and
  // the save after it.
  void Add(const CountInLog& c, std::vector<ChangeRecord> before = {}) {
    before.push_back(c.record);
    if (!c.booking) {
      log += ChainedLines(tail, before, TIME, "anna");
      return;
    }
    Ledger now = *disk;
    InsertEmptyBooking(now, c.at);
    now.booking(c.at) = Booking{c.booking->amount, 0, c.booking->day, c.booking->text};
    RecomputeBalances(now, c.at);
    Save(now, std::move(before));
  }
  void Lock() {
    ChangeRecord r;
    r.kind = RecordKind::Locked;
    r.fileName = "MAI94.SAL";
    r.sha256 = Sha256Hex(bytes);
    log += ChainedLines(tail, {r}, TIME, "anna");
  }
  MonthAudit Audit() const { return AuditMonthBytes("MAI94.SAL", *disk, bytes, log, {}); }
};

inline std::vector<std::string> FindingTexts(const MonthAudit& audit) {
  std::vector<std::string> out;
  for (const AuditFinding& f : audit.findings) out.push_back(f.text);
  return out;
}
