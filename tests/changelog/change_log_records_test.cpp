#include "changelog/change_log_records.h"

#include <gtest/gtest.h>

#include "changelog/change_log_reading.h"
#include "changelog/change_log_writer.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/log_schema.h"
#include "platform/cp437.h"
#include "support/months.h"

namespace {

constexpr const char* TIME = "1994-05-04T10:30:00+02:00";

Ledger SmallMonth() {
  // A control glyph and ä in the text.
  return StoredMonth({"Haushalt, \"Bar\"", 3, std::string("März"_cp), "1993", 900},
                     {{-250, 650, 4, std::string("Miete ") + '\x01' + '\x84'}});
}

TEST(ChangeLogRecords, LineHasItsFieldsInOrderAndHashesItsOwnBytes) {
  ChangeRecord r;
  r.kind = RecordKind::Booked;
  r.position = 1;
  r.booking = Booking{-250, 650, 4, "Miete"};
  const std::string line = RecordLine(1, TIME, "anna", r, "");
  const std::string body =
      "{\"nr\":1,\"zeit\":\"1994-05-04T10:30:00+02:00\",\"benutzer\":\"anna\",\"art\":\"gebucht\","
      "\"pos\":1,\"buchung\":{\"betrag\":-250,\"bestand\":650,\"tag\":4,\"text\":\"Miete\"},"
      "\"vorher\":\"\"";
  // The hash is that of the line without its hash member: the known digest of these bytes.
  EXPECT_EQ(line, body + ",\"hash\":\"" + Sha256Hex(body + "}") + "\"}");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  auto hashes = HashesOfLine(line);
  ASSERT_TRUE(hashes);
  EXPECT_EQ(hashes->computed, hashes->stated);
  std::string changed = line;
  changed[changed.find("-250")] = '+';
  EXPECT_NE(HashesOfLine(changed)->computed, HashesOfLine(changed)->stated);
  EXPECT_FALSE(HashesOfLine("{\"nr\":1}"));
}

ChangeRecord CashCountOf(const Pieces& pieces) {
  ChangeRecord r;
  r.kind = RecordKind::CashCount;
  r.position = 1;
  r.cashCount = {pieces, *CountedTotal(pieces), 650, 4, "Jürgen Bär", ""};
  return r;
}

TEST(ChangeLogRecords, EveryKindReadsBackAsWritten) {
  const Ledger month = SmallMonth();
  std::vector<ChangeRecord> records;
  records.push_back(WholeMonthRecord(RecordKind::Created, month));
  records.push_back(WholeMonthRecord(RecordKind::TakenOver, month));
  ChangeRecord rescued = WholeMonthRecord(RecordKind::Rescued, month);
  rescued.fileName = "MÄRZ93.SAL"_cp;
  records.push_back(rescued);
  for (RecordKind kind : {RecordKind::Booked, RecordKind::Inserted, RecordKind::Deleted}) {
    ChangeRecord r;
    r.kind = kind;
    r.position = 1;
    r.booking = month.booking(1);
    records.push_back(r);
  }
  ChangeRecord changed;
  changed.kind = RecordKind::Changed;
  changed.position = 1;
  changed.oldBooking = month.booking(1);
  changed.booking = Booking{-1, 899, 31, ""};
  records.push_back(changed);
  ChangeRecord header;
  header.kind = RecordKind::HeaderEdit;
  header.oldHeader = month.header();
  header.header = month.header();
  header.header.year = "1994";
  records.push_back(header);
  ChangeRecord saved;
  saved.kind = RecordKind::Saved;
  saved.fileName = "MRZ93.SAL";
  saved.sha256 = Sha256Hex("x");
  saved.bookings.resize(1);
  saved.closingBalance = 650;
  records.push_back(saved);
  ChangeRecord locked;
  locked.kind = RecordKind::Locked;
  locked.fileName = "MRZ93.SAL";
  locked.sha256 = saved.sha256;
  records.push_back(locked);
  ChangeRecord gone;
  gone.kind = RecordKind::FileDeleted;
  gone.fileName = "MRZ93.SAL";
  records.push_back(gone);
  records.push_back(CashCountOf({0, 0, 1, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 7}));

  std::string previous;
  int number = 0;
  for (const ChangeRecord& r : records) {
    SCOPED_TRACE(std::string(KindWord(r.kind)));
    const std::string line = RecordLine(++number, TIME, "jürgen", r, previous);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    std::optional<LogLine> read = ParseRecordLine(line);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->number, number);
    EXPECT_EQ(read->time, TIME);
    EXPECT_EQ(read->user, "jürgen");
    EXPECT_EQ(read->previous, previous);
    EXPECT_EQ(read->hash, HashesOfLine(line)->stated);
    EXPECT_EQ(read->record.cashCount, r.cashCount);
    // Written again from what was read, the line comes out byte for byte.
    EXPECT_EQ(RecordLine(number, TIME, "jürgen", read->record, previous), line);
    previous = read->hash;
  }
}

TEST(ChangeLogRecords, TextsAreUtf8AndComeBackByteForByte) {
  ChangeRecord r = WholeMonthRecord(RecordKind::TakenOver, SmallMonth());
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != '\r') all += static_cast<char>(b);
  }
  r.bookings[0].text = all;
  const std::string line = RecordLine(1, TIME, "anna", r, "");
  EXPECT_NE(line.find("\"monat\":\"März\""), std::string::npos) << line;
  EXPECT_NE(line.find("Haushalt, \\\"Bar\\\""), std::string::npos) << line;
  auto read = ParseRecordLine(line);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->record.bookings[0].text, all);
  EXPECT_EQ(read->record.header, SmallMonth().header());
}

TEST(ChangeLogRecords, LinesThatAreNoRecordAreRefused) {
  ChangeRecord r;
  r.kind = RecordKind::FileDeleted;
  r.fileName = "A.SAL";
  const std::string good = RecordLine(1, TIME, "anna", r, "");
  ASSERT_TRUE(ParseRecordLine(good));
  for (std::string bad : {
           std::string("kein json"),
           std::string("[1,2]"),
           good.substr(0, good.size() - 1),
           std::string("{\"nr\":1,\"zeit\":\"t\",\"benutzer\":\"b\",\"art\":\"unbekannt\","
                       "\"vorher\":\"\",\"hash\":\"") +
               std::string(64, 'a') + "\"}",
           std::string(
               "{\"nr\":\"1\",\"zeit\":\"t\",\"benutzer\":\"b\",\"art\":\"datei-geloescht\","
               "\"datei\":\"A\",\"vorher\":\"\",\"hash\":\"") +
               std::string(64, 'a') + "\"}",
           std::string("{\"nr\":1,\"zeit\":\"t\",\"benutzer\":\"b\",\"art\":\"gebucht\",\"pos\":1,"
                       "\"buchung\":{\"betrag\":1,\"bestand\":1,\"tag\":99999,\"text\":\"\"},"
                       "\"vorher\":\"\",\"hash\":\"") +
               std::string(64, 'a') + "\"}",
           std::string("{\"nr\":1,\"zeit\":\"t\",\"benutzer\":\"b\",\"art\":\"datei-geloescht\","
                       "\"datei\":\"\u20ac\",\"vorher\":\"\",\"hash\":\"") +
               std::string(64, 'a') + "\"}",
           // 2^64 - 120: cast to a signed number it would read as -120.
           std::string("{\"nr\":1,\"zeit\":\"t\",\"benutzer\":\"b\",\"art\":\"gebucht\",\"pos\":1,"
                       "\"buchung\":{\"betrag\":18446744073709551496,\"bestand\":1,\"tag\":1,"
                       "\"text\":\"\"},\"vorher\":\"\",\"hash\":\"") +
               std::string(64, 'a') + "\"}",
           "\xEF\xBB\xBF" + good,
       }) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseRecordLine(bad));
  }
}

// The pieces of a count are one whole number from 0 on per denomination, or no record.
TEST(ChangeLogRecords, CashCountPiecesThatAreNoCountsAreRefused) {
  const std::string good = RecordLine(1, TIME, "anna", CashCountOf({}), "");
  ASSERT_TRUE(ParseRecordLine(good));
  const std::string pieces = "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
  ASSERT_NE(good.find(pieces), std::string::npos);
  for (std::string_view other :
       {"[0,0,0,0,0,0,0,0,0,0,0,0,0,0]", "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]",
        "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,-1]", "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,\"1\"]",
        "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,[1]]", "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,{}]",
        "[0,0,0,0,0,0,0,0,0,0,0,0,0,0,1.5]", "{}"}) {
    SCOPED_TRACE(other);
    std::string bad = good;
    bad.replace(bad.find(pieces), pieces.size(), other);
    EXPECT_FALSE(ParseRecordLine(bad));
  }
}

// --verify reads a line whose hash agrees without its hash member, and without the hash before
// when the line names the expected one: the record must come out as the whole line gives it.
TEST(ChangeLogRecords, CheckedLineReadsAsTheWholeLine) {
  const std::string before(64, 'c');
  const std::string head = "{\"nr\":2,\"zeit\":\"t\",\"benutzer\":\"b\",";
  const std::string booking =
      "\"pos\":1,\"buchung\":{\"betrag\":5,\"bestand\":5,\"tag\":1,\"text\":\"a\"}";
  struct Case {
    std::string body;      // the line up to its hash member
    std::string expected;  // the hash before CheckLine is given
    bool read;
    std::string previous;  // as read
  };
  const std::string named = ",\"vorher\":\"" + before + "\"";
  const std::vector<Case> cases = {
      {head + "\"art\":\"gebucht\"," + booking + named, before, true, before},
      {head + "\"art\":\"gebucht\"," + booking + named, std::string(64, 'd'), true, before},
      {head + "\"art\":\"gebucht\"," + booking + ",\"vorher\":\"\"", "", true, ""},
      // A member given twice counts with its last value, the cut ones too.
      {head + "\"vorher\":\"x\",\"hash\":7,\"art\":\"gebucht\"," + booking + named, before, true,
       before},
      {head + "\"art\":\"gebucht\"," + booking +
           ",\"buchung\":{\"betrag\":5,\"bestand\":5,\"tag\":1}" + named,
       before, false, ""},
      {head + "\"art\":\"gebucht\",\"x\":{\"a\":[1,{\"text\":2}]}," + booking + named, before, true,
       before},
      {head +
           "\"art\":\"gebucht\",\"pos\":1.0,\"buchung\":{\"betrag\":5,\"bestand\":5,"
           "\"tag\":1,\"text\":\"a\"}" +
           named,
       before, false, ""},
      // No record around the cut members, an empty object before them, no object at all.
      {"{" + named.substr(1), before, false, ""},
      {"{" + named, before, false, ""},
      {"[" + named.substr(1), before, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const std::string line = c.body + ",\"hash\":\"" + Sha256Hex(c.body + "}") + "\"}";
    const CheckedLine checked = CheckLine(line, c.expected);
    ASSERT_TRUE(checked.hashes);
    EXPECT_EQ(checked.hashes->computed, checked.hashes->stated);
    const std::optional<LogLine> whole = ParseRecordLine(line);
    EXPECT_EQ(bool(whole), c.read);
    ASSERT_EQ(bool(checked.line), c.read);
    if (!c.read) continue;
    EXPECT_EQ(checked.line->previous, c.previous);
    EXPECT_EQ(whole->previous, c.previous);
    EXPECT_EQ(checked.line->hash, checked.hashes->stated);
    EXPECT_EQ(checked.line->record.booking, whole->record.booking);
  }
}

}  // namespace
