// The month and log the --verify tests start from: a month file and its log as the program
// leaves them, saved, locked or replaced outside.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "changelog/audit.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "ledger/month_format.h"
#include "support/months.h"

namespace verify_fixture {

inline constexpr const char* TIME = "1994-05-31T18:00:00+02:00";

inline Ledger May(int32_t opening = 10000) {
  return MonthOf({"Kasse", 1, "Mai", "1994", opening}, {});
}

inline void Book(Ledger& l, int32_t amount, int16_t day, std::string text) {
  l.bookings.push_back(Booking{amount, 0, day, std::move(text)});
  RecomputeBalances(l, l.bookingCount());
}

// A month file and its log as the program leaves them: each save appends its records.
struct LoggedMonth {
  std::string log;
  LogTail tail;
  std::optional<Ledger> disk;
  std::string bytes;

  void Save(const Ledger& now) {
    const std::string newBytes = MonthFileBytes(now);
    log += ChainedLines(tail,
                        SaveRecords(tail, disk, disk ? Sha256Hex(bytes) : "", now, "MAI94.SAL",
                                    Sha256Hex(newBytes)),
                        TIME, "anna");
    disk = now;
    bytes = newBytes;
  }
  void Lock() {
    ChangeRecord r;
    r.kind = RecordKind::Locked;
    r.fileName = "MAI94.SAL";
    r.sha256 = Sha256Hex(bytes);
    log += ChainedLines(tail, {r}, TIME, "anna");
  }
  // The file on disk replaced outside the program.
  void WriteOutside(const Ledger& now) {
    disk = now;
    bytes = MonthFileBytes(now);
  }
  MonthAudit Audit(AuditOptions options = {}) const {
    return AuditMonthBytes("MAI94.SAL", *disk, bytes, log, options);
  }
};

inline std::vector<std::string> Texts(const MonthAudit& audit) {
  std::vector<std::string> out;
  for (const AuditFinding& f : audit.findings) out.push_back(f.text);
  return out;
}

inline std::vector<std::string> LinesOf(const std::string& log) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(log.substr(start, end - start));
  return lines;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

// Created, booked, edited, saved three times.
inline LoggedMonth ThreeSaves() {
  LoggedMonth m;
  Ledger l = May();
  Book(l, 500, 2, "Einlage");
  Book(l, -120, 3, "Porto");
  m.Save(l);  // angelegt, gebucht, gebucht, gespeichert: 1 to 4
  Book(l, -80, 5, "Kaffee");
  m.Save(l);  // gebucht, gespeichert: 5, 6
  TryChangeAmount(l, 2, -150);
  InsertEmptyBooking(l, 1);
  l.booking(1).day = 1;
  l.booking(1).text = "Wechselgeld";
  RecomputeBalances(l, 1);
  m.Save(l);  // geaendert, eingefuegt, gespeichert: 7 to 9
  return m;
}

}  // namespace verify_fixture
