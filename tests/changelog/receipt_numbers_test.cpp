/*
 * Checks the receipt numbers a month's log gives to its bookings. LoggedMonth keeps a log as text
 * beside its tail and the month last saved: Save compares the new month with the old one, numbers
 * the resulting records and appends them as chained lines. The tests then read that log back
 * through the replay of numbers, the audit and the tail, and expect them to agree. A number is
 * year and month, a dash and a running sequence of at least three digits, such as 199405-001.
 */
#include "changelog/receipt_numbers.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "changelog/change_log_reading.h"
#include "changelog/change_log_writer.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "ledger/month_format.h"
#include "support/months.h"

namespace {

constexpr const char* TIME = "1994-05-31T18:00:00+02:00";

// Hands a log held in memory to code that reads line by line. Each line is reported as whole, and
// an empty log yields no line at all.
class StringLines : public LogLines {
 public:
  explicit StringLines(std::string text) : in_(std::move(text)) {}
  bool Next(std::string& line, bool& cutShort) override {
    cutShort = false;
    return static_cast<bool>(std::getline(in_, line));
  }

 private:
  std::istringstream in_;
};

std::vector<LogLine> Records(const std::string& log) {
  std::vector<LogLine> out;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) out.push_back(*ParseRecordLine(line));
  return out;
}

Ledger May(const std::vector<EnteredBooking>& bookings) {
  return MonthOf({"Kasse", 1, "Mai", "1994", 10000}, bookings);
}

// A month's log as saves leave it, the numbers given as a save gives them: from the tail
// (fromTail) or from the whole log read through.
struct LoggedMonth {
  std::string log;
  LogTail tail;
  std::optional<Ledger> disk;
  bool fromTail = true;
  bool withNumbers = true;

  // The order matters: the records are worked out against the old disk state, numbered while log
  // still lacks them, and only then written as lines, which take each record as it stands. disk
  // moves on last, because SaveRecords and NumberSaveRecords both need the month being replaced.
  void Save(const Ledger& now) {
    const std::string diskHash = disk ? Sha256Hex(MonthFileBytes(*disk)) : "";
    std::vector<ChangeRecord> records =
        SaveRecords(tail, disk, diskHash, now, "MAI94.SAL", Sha256Hex(MonthFileBytes(now)));
    if (withNumbers) {
      StringLines lines(log);
      // A null reader makes the numbering rely on the tail alone. An empty log has nothing to
      // read, so the first save takes that way whatever fromTail says.
      NumberSaveRecords(records, fromTail || log.empty() ? nullptr : &lines, tail, disk);
    }
    Append(records);
    disk = now;
  }
  // ChainedLines also moves tail on to the last record appended, so the next append continues the
  // entry numbers and the hash chain. Locks, receipts and counts added outside Save must come
  // through here for the same reason.
  void Append(const std::vector<ChangeRecord>& records) {
    log += ChainedLines(tail, records, TIME, "anna");
  }
  std::optional<LogReceipts> Receipts() const {
    StringLines lines(log);
    return ReceiptsOfLog(lines);
  }
  MonthAudit Audit() const {
    return AuditMonthBytes("MAI94.SAL", *disk, MonthFileBytes(*disk), log, {});
  }
};

// The month of the numbering tests: two bookings, one inserted before them, the first deleted,
// the second changed, one added; each step saved.
void Build(LoggedMonth& m) {
  m.Save(May({{500, 2, "Einlage"}, {-120, 3, "Porto"}}));
  m.Save(May({{100, 1, "Wechselgeld"}, {500, 2, "Einlage"}, {-120, 3, "Porto"}}));
  m.Save(May({{100, 1, "Wechselgeld"}, {-120, 3, "Porto"}}));
  m.Save(May({{100, 1, "Wechselgeld"}, {-150, 3, "Porto und Papier"}}));
  m.Save(May({{100, 1, "Wechselgeld"}, {-150, 3, "Porto und Papier"}, {-80, 5, "Kaffee"}}));
}

TEST(ReceiptNumbers, AnInsertTakesTheNextNumberADeletionFreesNoneAChangeKeepsIt) {
  for (const bool fromTail : {true, false}) {
    SCOPED_TRACE(fromTail ? "from the tail" : "from the whole log");
    LoggedMonth m;
    m.fromTail = fromTail;
    Build(m);
    const std::optional<LogReceipts> receipts = m.Receipts();
    ASSERT_TRUE(receipts);
    // In the order of the month: Wechselgeld was inserted third, Porto kept its second number
    // through the change of amount and text, and Kaffee took the fourth. 001 went with the deleted
    // Einlage.
    EXPECT_EQ(receipts->book.numbers,
              (std::vector<std::string>{"199405-003", "199405-002", "199405-004"}));
    EXPECT_EQ(receipts->book.lastSequence, 4);
    // What each record carries is what the replay gives it.
    std::vector<std::string> carried;
    int lastSaved = -1;
    for (const LogLine& line : Records(m.log)) {
      // Only the four records that enter a booking carry a number; the deletion and the change
      // leave the member empty.
      if (!line.record.receipt.empty()) carried.push_back(line.record.receipt);
      if (line.record.kind == RecordKind::Saved) lastSaved = line.record.lastReceipt;
    }
    EXPECT_EQ(carried,
              (std::vector<std::string>{"199405-001", "199405-002", "199405-003", "199405-004"}));
    // The save record counts the numbers given out, not the bookings present: 4 against the 3 left
    // in the month.
    EXPECT_EQ(lastSaved, 4);
    EXPECT_TRUE(m.Audit().findings.empty()) << m.Audit().findings.front().text;
  }
}

TEST(ReceiptNumbers, ALogWithoutNumbersNumbersTheSameAndASaveOnItGoesOn) {
  LoggedMonth old;
  old.withNumbers = false;
  Build(old);
  // Without its closing quote the search text catches both member names, "beleg" for one booking
  // and "belege" for a whole month.
  EXPECT_EQ(old.log.find("\"beleg"), std::string::npos);
  LoggedMonth now;
  Build(now);
  ASSERT_TRUE(old.Receipts());
  EXPECT_EQ(old.Receipts()->book.numbers, now.Receipts()->book.numbers);
  EXPECT_TRUE(old.Audit().findings.empty());
  // The tail of the old log names no sequence: the save reads the whole log for it.
  ASSERT_EQ(old.tail.lastReceipt, -1);
  old.withNumbers = true;
  old.fromTail = false;
  old.Save(May({{100, 1, "Wechselgeld"},
                {-150, 3, "Porto und Papier"},
                {-80, 5, "Kaffee"},
                {900, 6, "Verkauf"}}));
  EXPECT_EQ(Records(old.log).back().record.lastReceipt, 5);
  EXPECT_EQ(old.Receipts()->book.numbers.back(), "199405-005");
  EXPECT_TRUE(old.Audit().findings.empty());
}

TEST(ReceiptNumbers, ACarriedNumberTheReplayDoesNotGiveIsAFinding) {
  struct Case {
    const char* name;
    // Gets only the records of the second save: r[0] is the added booking, r[1] the save record.
    // The first save wrote four entries (creation, two bookings, save), which makes these entries
    // 5 and 6 in the findings.
    std::function<void(std::vector<ChangeRecord>&)> tamper;
    const char* finding;
  } cases[] = {
      {"a booking given another's number",
       [](std::vector<ChangeRecord>& r) { r[0].receipt = "199405-001"; },
       "Eintrag 5: trägt die Belegnummer 199405-001, nach den Einträgen davor 199405-003"},
      {"a save naming another sequence", [](std::vector<ChangeRecord>& r) { r[1].lastReceipt = 7; },
       "Eintrag 6: nennt 7 vergebene Belegnummern, nach den Einträgen davor 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedMonth m;
    m.Save(May({{500, 2, "Einlage"}, {-120, 3, "Porto"}}));
    const Ledger now = May({{500, 2, "Einlage"}, {-120, 3, "Porto"}, {-80, 5, "Kaffee"}});
    std::vector<ChangeRecord> records =
        SaveRecords(m.tail, m.disk, Sha256Hex(MonthFileBytes(*m.disk)), now, "MAI94.SAL",
                    Sha256Hex(MonthFileBytes(now)));
    NumberSaveRecords(records, nullptr, m.tail, m.disk);
    // Changed after the numbering but before the chaining, so the hash chain covers the false
    // value and stays intact. The audit then has nothing but the number to report, hence exactly
    // one finding.
    c.tamper(records);
    m.Append(records);
    m.disk = now;
    const MonthAudit audit = m.Audit();
    ASSERT_EQ(audit.findings.size(), 1u);
    EXPECT_EQ(audit.findings[0].text, c.finding);
  }
  // A receipt linked to a number no booking has.
  LoggedMonth m;
  m.Save(May({{500, 2, "Einlage"}}));
  ChangeRecord linked;
  linked.kind = RecordKind::Receipt;
  linked.receipt = "199405-002";
  linked.fileName = "199405-002.pdf";
  linked.sha256 = std::string(64, '0');
  m.Append({linked});
  ASSERT_EQ(m.Audit().findings.size(), 1u);
  EXPECT_EQ(m.Audit().findings[0].text,
            "Eintrag 4: Beleg zur Belegnummer 199405-002, die keine Buchung trägt");
  EXPECT_EQ(m.Audit().linkedReceipts.size(), 1u);
}

TEST(ReceiptNumbers, AWholeMonthKeepsTheNumbersOfItsCommonEndsAndTheDigitsGrow) {
  const std::vector<EnteredBooking> four = {{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}, {4, 4, "d"}};
  struct Case {
    const char* name;
    std::vector<EnteredBooking> now;
    std::vector<std::string> numbers;
  } cases[] = {
      {"one changed in the middle",
       {{1, 1, "a"}, {9, 2, "x"}, {3, 3, "c"}, {4, 4, "d"}},
       {"199405-997", "199405-1000", "199405-999", "199405-996"}},
      {"one added at the front",
       {{0, 1, "neu"}, {1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}, {4, 4, "d"}},
       {"199405-1000", "199405-997", "199405-998", "199405-999", "199405-996"}},
      {"all new", {{7, 1, "y"}}, {"199405-1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last sequence is 999, so the next number needs a fourth digit. 996 stands out of order
    // at the end to show that a booking keeps its number and is not renumbered by place. In the
    // first case a matches from the front, c and d from the back; only the changed booking between
    // them takes 1000, and 998 is dropped.
    ReceiptBook book{{"199405-997", "199405-998", "199405-999", "199405-996"}, 999};
    ChangeRecord taken = WholeMonthRecord(RecordKind::TakenOver, May(c.now));
    std::vector<std::string> given;
    FollowReceipts(book, May(four).bookings, May(c.now), taken, given);
    EXPECT_EQ(given, c.numbers);
    EXPECT_EQ(book.numbers, c.numbers);
  }
  // A month kept before its log: its first take-over numbers it in its order.
  ReceiptBook fresh;
  std::vector<std::string> given;
  FollowReceipts(fresh, {}, May(four), WholeMonthRecord(RecordKind::TakenOver, May(four)), given);
  EXPECT_EQ(given,
            (std::vector<std::string>{"199405-001", "199405-002", "199405-003", "199405-004"}));
  // A header with the month Floreal and the year 94 yields six zeros in place of year and month;
  // the sequence 12 is still padded to three digits.
  EXPECT_EQ(ReceiptNumberOf({"Kasse", 1, "Floreal", "94", 0}, 12), "000000-012");
}

TEST(ReceiptNumbers, RecordsReadBackAndTheLaterMembersMayBeMissingButNotWrong) {
  ChangeRecord linked;
  linked.kind = RecordKind::Receipt;
  linked.receipt = "199405-003";
  linked.fileName = "199405-003-2.pdf";
  linked.size = 70000000;
  linked.sha256 = std::string(64, 'a');
  linked.originalName = "Kassenzettel Bäckerei.pdf";
  const std::optional<LogLine> read = ParseRecordLine(RecordLine(4, TIME, "anna", linked, ""));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->record.receipt, linked.receipt);
  EXPECT_EQ(read->record.fileName, linked.fileName);
  EXPECT_EQ(read->record.size, linked.size);
  EXPECT_EQ(read->record.sha256, linked.sha256);
  EXPECT_EQ(read->record.originalName, linked.originalName);

  ChangeRecord taken = WholeMonthRecord(RecordKind::TakenOver, May({{1, 1, "a"}, {2, 2, "b"}}));
  taken.receipts = {"199405-001", "199405-002"};
  const std::string line = RecordLine(1, TIME, "anna", taken, "");
  ASSERT_TRUE(ParseRecordLine(line));
  EXPECT_EQ(ParseRecordLine(line)->record.receipts, taken.receipts);
  struct Case {
    const char* name;
    // A piece of the written line and what replaces it. The list may be absent, but if present it
    // must hold one text per booking: two bookings with one number are refused, as is a bare
    // number or an object in the list.
    std::string from, to;
    bool reads;
  } cases[] = {
      {"without the numbers (a log before them)", R"(,"belege":["199405-001","199405-002"])", "",
       true},
      {"one number short", R"("199405-001","199405-002")", R"("199405-001")", false},
      {"a number that is no text", R"("199405-001","199405-002")", R"("199405-001",2)", false},
      {"an object among them", R"("199405-001","199405-002")", R"("199405-001",{"a":1})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string changed = line;
    changed.replace(changed.find(c.from), c.from.size(), c.to);
    const std::optional<LogLine> got = ReadRecordObject(changed);
    EXPECT_EQ(got.has_value(), c.reads);
    if (got) {
      EXPECT_EQ(got->record.bookings.size(), 2u);
    }
  }
  ChangeRecord booked;
  booked.kind = RecordKind::Booked;
  booked.position = 1;
  booked.booking = {1, 1, 1, "a"};
  const std::string plain = RecordLine(2, TIME, "anna", booked, "");
  EXPECT_TRUE(ParseRecordLine(plain));
  std::string wrong = plain;
  // A replaced length of 0 makes this an insertion before the vorher member. The object stays
  // well-formed JSON, so the refusal is due to a number standing where text is expected.
  wrong.replace(wrong.find(R"(,"vorher")"), 0, R"(,"beleg":7)");
  EXPECT_FALSE(ReadRecordObject(wrong));
}

TEST(ReceiptNumbers, TheTailLooksPastReceiptRecordsToTheLockAndTheSave) {
  LoggedMonth m;
  m.Save(May({{500, 2, "Einlage"}, {-120, 3, "Porto"}}));
  ChangeRecord lock;
  lock.kind = RecordKind::Locked;
  lock.fileName = "MAI94.SAL";
  lock.sha256 = Sha256Hex(MonthFileBytes(*m.disk));
  m.Append({lock});
  ChangeRecord linked;
  linked.kind = RecordKind::Receipt;
  linked.receipt = "199405-001";
  linked.fileName = "199405-001.pdf";
  linked.originalName = std::string(3000, 'x');  // long lines: the tail reads further back
  linked.sha256 = std::string(64, '0');
  for (int i = 0; i < 3; ++i) m.Append({linked});
  const LogTail whole = TailOfLog(m.log);
  EXPECT_TRUE(whole.locked);
  EXPECT_EQ(whole.lockedHash, lock.sha256);
  EXPECT_EQ(whole.savedHash, lock.sha256);
  EXPECT_EQ(whole.lastReceipt, 2);
  // Entries 1 to 4 are the creation, two bookings and the save; the lock is entry 5 and the three
  // receipts are 6 to 8.
  EXPECT_EQ(whole.lastNumber, 8);
  EXPECT_EQ(whole.lastHash, m.tail.lastHash);
  EXPECT_TRUE(m.Audit().findings.empty());
  EXPECT_TRUE(m.Audit().locked);
  // Any end of the log either asks for more or tells the same.
  for (std::size_t from = 1; from < m.log.size(); from += 97) {
    const std::optional<LogTail> part = TailOfLogEnd(std::string_view(m.log).substr(from), false);
    if (!part) continue;
    EXPECT_EQ(part->locked, whole.locked) << from;
    EXPECT_EQ(part->savedHash, whole.savedHash) << from;
    EXPECT_EQ(part->lastNumber, whole.lastNumber) << from;
    EXPECT_EQ(part->lastReceipt, whole.lastReceipt) << from;
  }
  // Without the lock the save goes on from the saved state past the receipts.
  LoggedMonth open;
  open.Save(May({{500, 2, "Einlage"}}));
  open.Append({linked});
  EXPECT_FALSE(TailOfLog(open.log).locked);
  EXPECT_EQ(TailOfLog(open.log).savedHash, Sha256Hex(MonthFileBytes(*open.disk)));
}

// A count that books nothing leaves the file as saved: the next save goes on from the tail,
// without reading the log through, and gives the next receipt number.
TEST(ReceiptNumbers, TheTailLooksPastCountsThatBookNothing) {
  LoggedMonth m;
  m.Save(May({{500, 2, "Einlage"}, {-120, 3, "Porto"}}));
  ChangeRecord count;
  count.kind = RecordKind::CashCount;
  count.position = 2;
  count.cashCount.pieces[3] = 7;  // 7 x 50,00
  count.cashCount.pieces[9] = 1;  // and 0,50: 350,50 against 103,80
  count.cashCount.counted = 35050;
  // The opening 10000 plus 500 less 120; counted is 7 x 5000 plus 50.
  count.cashCount.bookBalance = 10380;
  count.cashCount.day = 3;
  count.cashCount.countedBy = "Anna";
  for (int i = 0; i < 3; ++i) m.Append({count});
  const LogTail whole = TailOfLog(m.log);
  EXPECT_FALSE(whole.locked);
  EXPECT_EQ(whole.savedHash, Sha256Hex(MonthFileBytes(*m.disk)));
  EXPECT_EQ(whole.lastReceipt, 2);
  EXPECT_EQ(whole.lastNumber, 7);
  for (std::size_t from = 1; from < m.log.size(); from += 61) {
    const std::optional<LogTail> part = TailOfLogEnd(std::string_view(m.log).substr(from), false);
    if (!part) continue;
    EXPECT_EQ(part->savedHash, whole.savedHash) << from;
    EXPECT_EQ(part->lastReceipt, whole.lastReceipt) << from;
  }
  // Replaces the tail kept by the appends with the one read back from the text, so the next save
  // depends on what TailOfLog found past the counts.
  m.tail = whole;
  m.Save(May({{500, 2, "Einlage"}, {-120, 3, "Porto"}, {40, 4, "Spende"}}));
  const std::vector<LogLine> lines = Records(m.log);
  ASSERT_EQ(lines.size(), 9u);
  // Seven entries stood before, so the new booking is entry 8, at index 7, and the save record is
  // entry 9.
  EXPECT_EQ(lines[7].record.kind, RecordKind::Booked);
  EXPECT_EQ(lines[7].record.receipt, "199405-003");
  EXPECT_TRUE(m.Audit().findings.empty());
}

}  // namespace
