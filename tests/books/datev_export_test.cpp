/*
 * Checks the DATEV batch made from month files: its header, its booking lines, the notes that
 * accompany it and the errors that prevent it. The usual path is that Month or Jan builds the
 * months, Batch adds settings, locks and a fixed moment, and Lines and Fields take the resulting
 * bytes apart again. Line index 0 is the header, index 1 the column names, and bookings start at
 * index 2. The opening balance is reported as a note, which is why the expected note counts start
 * at one.
 */
#include "books/datev_export.h"

#include <gtest/gtest.h>

#include <map>

#include "books/summary.h"
#include "books/windows1252.h"
#include "books_fixture.h"
#include "ledger/month_names.h"
#include "platform/cp437.h"

namespace {

// Standard settings of the tests, with a default account for each side and one rule. "4910 9" is a
// contra account followed by a key, which the batch puts into two separate fields. No start of the
// fiscal year is given, so it begins in January.
DatevSettings Settings() {
  SettingsReading r = ParseDatevSettings(
      "Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR03\n"
      "Einnahmen = 8400\nAusgaben = 4980\n[Gegenkonten]\nPorto* = 4910 9\n",
      "DATEV.INI");
  EXPECT_TRUE(r.errors.empty());
  return *r.settings;
}

// Fixed so that header field 6 can be compared exactly: day 5, month 2, year 2025, then 9:30:07
// and 42 milliseconds give 20250205093007042.
const BatchMoment MOMENT{Date{5, 2, 2025}, 9, 30, 7, 42};

DatevBatch Batch(const std::vector<MonthFile>& months, const DatevSettings& settings = Settings(),
                 std::vector<MonthLockState> locks = {}) {
  // Brings the locks to one per month, in the order of the months. A test that passes none gets
  // default states, which count as open.
  locks.resize(months.size());
  return MakeDatevBatch(months, locks, settings, MOMENT);
}

// The lines of a batch without their CR LF, which every line must have.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "line without CR LF at " << at;
    // Without this break the failed search would go on with npos: end + 2 would wrap round to 1
    // and the loop would start over near the front.
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The fields of a line, texts unquoted (a doubled quote read as one).
std::vector<std::string> Fields(const std::string& line) {
  // Starts with one empty field because a line has one field more than it has separators; even an
  // empty line yields one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // This must be tested before the plain quote below, or a doubled quote would close and reopen
    // the text and be lost. "a""b" is read as a"b, whereas in an empty "" the second quote is
    // followed by a separator and closes the text.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The default opening of 10000 cents is the 100,00 that the first test looks for in the notes.
MonthFile Jan(const std::vector<EnteredBooking>& lines, int32_t opening = 10000) {
  return Month("JAN25.SAL", "Januar", "2025", opening, lines);
}

std::string HeaderField(const DatevBatch& b, std::size_t n) {
  return Fields(Lines(b.bytes).at(0)).at(n - 1);
}

TEST(DatevExportTest, HeaderAndLinesCarryEveryFieldInItsPlace) {
  // February is given first so that the order of the booking lines shows the sorting by month.
  std::vector<MonthFile> months = {
      Month("FEB25.SAL", "Februar", "2025", 9500, {{2000, 3, "Verkauf"}}),
      Jan({{-500, 2, "Porto Januar"}, {1, 31, "Zins"}})};
  DatevBatch b = Batch(months);
  ASSERT_TRUE(b.errors.empty()) << b.errors.front();
  std::vector<std::string> lines = Lines(b.bytes);
  ASSERT_EQ(lines.size(), 5u);
  const std::vector<std::string> header = Fields(lines[0]);
  ASSERT_EQ(header.size(), std::size_t{HEADER_FIELDS});
  // Keys are field numbers counted from 1, hence header[n - 1] below. Header fields that are not
  // listed here are not compared.
  const std::map<std::size_t, std::string> expected = {{1, "EXTF"},
                                                       {2, "700"},
                                                       {3, "21"},
                                                       {4, "Buchungsstapel"},
                                                       {5, "13"},
                                                       {6, "20250205093007042"},
                                                       {11, "29098"},
                                                       {12, "55003"},
                                                       {13, "20250101"},
                                                       {14, "4"},
                                                       {15, "20250101"},
                                                       {16, "20250228"},
                                                       {17, "Haushalt 01/2025-02/2025"},
                                                       {18, ""},
                                                       {19, "1"},
                                                       {21, "0"},
                                                       {22, "EUR"},
                                                       {27, "03"}};
  for (const auto& [n, value] : expected) EXPECT_EQ(header[n - 1], value) << "header field " << n;
  EXPECT_EQ(Fields(lines[1]).size(), std::size_t{BATCH_FIELDS});
  // \xFC is ü in Windows-1252: the column names are in the same encoding as the booking texts.
  EXPECT_EQ(Fields(lines[1])[7], "Gegenkonto (ohne BU-Schl\xFCssel)");

  // January first, whatever the order of the files; the opening balance is no booking.
  const struct {
    // Amounts are written without a sign, and the side carries it: -500 cents become 5,00 with H,
    // +1 cent becomes 0,01 with S. The date is day and month without the year, so 0201 is 2
    // January. The receipt number starts again at 001 in each month.
    std::string amount, side, account, contra, key, date, receipt, text;
  } bookings[] = {{"5,00", "H", "1000", "4910", "9", "0201", "202501-001", "Porto Januar"},
                  {"0,01", "S", "1000", "8400", "", "3101", "202501-002", "Zins"},
                  {"20,00", "S", "1000", "8400", "", "0302", "202502-001", "Verkauf"}};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::vector<std::string> f = Fields(lines[i + 2]);
    ASSERT_EQ(f.size(), std::size_t{BATCH_FIELDS}) << i;
    const auto& e = bookings[i];
    EXPECT_EQ((std::vector<std::string>{f[0], f[1], f[6], f[7], f[8], f[9], f[10], f[13]}),
              (std::vector<std::string>{e.amount, e.side, e.account, e.contra, e.key, e.date,
                                        e.receipt, e.text}))
        << i;
    // Indices count from 0 and the message adds 1, so that a failure names the field by its number
    // in the format.
    for (std::size_t k : {2u, 3u, 4u, 5u, 11u, 12u}) EXPECT_EQ(f[k], "") << i << " field " << k + 1;
    for (std::size_t k = 14; k < f.size(); ++k) EXPECT_EQ(f[k], "") << i << " field " << k + 1;
  }
  EXPECT_NE(b.notes.at(0).find("Anfangsbestand 100,00"), std::string::npos) << b.notes.at(0);
}

// The bookings a count leaves go out with the accounts of a count's difference, by their sign.
TEST(DatevExportTest, ACountsBookingsGoToTheirOwnAccounts) {
  // Settings() names neither 2309 nor 2709, so these accounts come from the export itself, chosen
  // by the booking's text and sign: -50 goes to 2309, +200 to 2709. Tageseinnahme is no difference
  // and takes the ordinary income account 8400.
  DatevBatch b = Batch({Jan({{-50, 3, std::string("Kassendifferenz Zählung 1"_cp)},
                             {200, 3, std::string("Kassendifferenz Zählung 2"_cp)},
                             {12000, 4, std::string("Tageseinnahme Zählung 3"_cp)}})});
  ASSERT_TRUE(b.errors.empty()) << b.errors.front();
  const std::vector<std::string> lines = Lines(b.bytes);
  ASSERT_EQ(lines.size(), 5u);
  const std::vector<std::vector<std::string>> expected = {{"0,50", "H", "1000", "2309"},
                                                          {"2,00", "S", "1000", "2709"},
                                                          {"120,00", "S", "1000", "8400"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::vector<std::string> f = Fields(lines[i + 2]);
    EXPECT_EQ((std::vector<std::string>{f[0], f[1], f[6], f[7]}), expected[i]) << i;
  }
}

TEST(DatevExportTest, TextsGoOverInWindows1252QuotedAsTheFormatWants) {
  // Some expected literals are split because a hex escape takes in every hex digit that follows:
  // the c after \xE4, the e after \xDF and the b after \xDC would otherwise become part of the
  // escape.
  const struct {
    std::string text;      // code page 437
    std::string written;   // the field as it stands in the line, Windows-1252
    bool standIn = false;  // named in a note, the batch written all the same
  } cases[] = {
      {"Brot \"frisch\"", "\"Brot \"\"frisch\"\"\""},
      {"Brot; Milch", "\"Brot; Milch\""},
      {std::string("Bäcker Größe Übel"_cp),
       "\"B\xE4"
       "cker Gr\xF6\xDF"
       "e \xDC"
       "bel\""},
      {std::string("§ 4 ½ µ"_cp), "\"\xA7 4 \xBD \xB5\""},
      {std::string(TEXT_LENGTH, 'x'), "\"" + std::string(TEXT_LENGTH, 'x') + "\""},
      {"", "\"\""},
      {std::string("Kasse ─ Bank"_cp), "\"Kasse - Bank\"", true},
      {"Smiley \x01", "\"Smiley ?\"", true},
  };
  for (const auto& c : cases) {
    // The text under test is the second booking, so its receipt number is 202501-002 and its line
    // has index 3. The plain Porto before it adds no note.
    DatevBatch b = Batch({Jan({{-100, 2, "Porto"}, {100, 3, c.text}})});
    ASSERT_TRUE(b.errors.empty()) << c.text << ": " << b.errors.front();
    ASSERT_EQ(b.notes.size(), c.standIn ? 2u : 1u) << c.text;  // after the opening balance
    if (c.standIn) {
      EXPECT_NE(b.notes[1].find("JAN25.SAL, Buchung 2"), std::string::npos) << b.notes[1];
      EXPECT_NE(b.notes[1].find("Windows-1252"), std::string::npos) << b.notes[1];
    }
    const std::string line = Lines(b.bytes).at(3);
    // Searched in the raw line because Fields() removes the quotes that matter here. The receipt
    // number and the two empty fields after it tie the match to field 14.
    EXPECT_NE(line.find(";\"202501-002\";;;" + c.written + ";"), std::string::npos) << line;
    // A separator or quote written wrongly in the text would shift the field count.
    EXPECT_EQ(Fields(line).size(), std::size_t{BATCH_FIELDS}) << c.text;
  }
}

TEST(DatevExportTest, EveryCodePage437ByteIsWrittenAsAWindows1252Character) {
  // Bytes Windows-1252 leaves undefined, and the controls, must never reach the batch.
  auto defined = [](unsigned char w) {
    // Excludes the control characters, DEL and the five byte values to which Windows-1252 assigns
    // no character.
    return w >= 0x20 && w != 0x7F && w != 0x81 && w != 0x8D && w != 0x8F && w != 0x90 && w != 0x9D;
  };
  for (int b = 0; b < 256; ++b) {
    const auto written = static_cast<unsigned char>(windows1252::WRITTEN_FROM_CP437[b]);
    EXPECT_TRUE(defined(written)) << "byte " << b;
    if (windows1252::FROM_CP437[b] >= 0) {
      EXPECT_EQ(written, windows1252::FROM_CP437[b]) << b;
    }
  }
  const struct {
    const char* glyph;  // UTF-8, one code page 437 glyph
    char written;
  } cases[] = {{"─", '-'},    {"═", '-'},    {"│", '|'},    {"║", '|'},    {"┌", '+'},
               {"╬", '+'},    {"╡", '+'},    {"░", '#'},    {"█", '#'},    {"■", '#'},
               {"α", 'a'},    {"Σ", 'S'},    {"Ω", 'O'},    {"π", 'p'},    {"≥", '>'},
               {"≤", '<'},    {"→", '>'},    {"▼", 'v'},    {"≡", '='},    {"∞", '?'},
               {"√", '?'},    {"☺", '?'},    {"⌂", '?'},    {"∙", '\xB7'}, {"ä", '\xE4'},
               {"§", '\xA7'}, {"ß", '\xDF'}, {"µ", '\xB5'}, {"•", '\x95'}};
  for (const auto& c : cases) {
    const std::string cp = cp437::FromUtf8(c.glyph);
    // The case is only meaningful if the glyph is a single code page 437 byte; cp[0] is used as
    // the table index below.
    ASSERT_EQ(cp.size(), 1u) << c.glyph;
    std::string out = "x";
    const bool exact = windows1252::AppendFromCp437(out, cp + "y");
    EXPECT_EQ(out, std::string("x") + c.written + "y") << c.glyph;
    // The return value tells whether the conversion was exact: ä gives true, while ─ is written as
    // - and gives false.
    EXPECT_EQ(exact, windows1252::FROM_CP437[static_cast<unsigned char>(cp[0])] >= 0) << c.glyph;
  }
}

TEST(DatevExportTest, ALongTextKeepsItsFirst60AndGoesWholeIntoZusatzinformation1) {
  // 6 characters of "Porto " and 54 x make exactly 60, the longest text that still fits the
  // booking text field.
  const std::string sixty = "Porto " + std::string(54, 'x');
  const struct {
    std::string text;                   // code page 437
    std::string bookingText, addition;  // fields 14 and 49 as read back, Windows-1252
    std::size_t notes;                  // about this booking
  } cases[] = {
      {sixty, sixty, "", 0},
      {sixty + "y", sixty, sixty + "y", 1},
      {sixty + "\"Brief\" 1", sixty, sixty + "\"Brief\" 1", 1},
      {sixty + std::string(150, 'z'), sixty, sixty + std::string(150, 'z'), 1},
      {sixty + std::string(151, 'z'), sixty, sixty + std::string(150, 'z'), 1},
      {sixty + std::string("═ α"_cp), sixty, sixty + "- a", 2},
      {std::string("Porto ═"_cp) + std::string(64, 'x'), "Porto -" + std::string(53, 'x'),
       "Porto -" + std::string(64, 'x'), 2},
  };
  const MonthLockState open{}, locked{MonthLock::Locked, ""};
  // Runs the same cases with an open and a locked month, since the lock may change header field 21
  // but nothing in the booking lines.
  for (const MonthLockState& lock : {open, locked}) {
    for (const auto& c : cases) {
      DatevBatch b = Batch({Jan({{-100, 2, c.text}, {-100, 3, "Porto"}})}, Settings(), {lock});
      ASSERT_TRUE(b.errors.empty()) << c.text << ": " << b.errors.front();
      EXPECT_EQ(HeaderField(b, 21), lock.lock == MonthLock::Locked ? "1" : "0");
      const std::vector<std::string> lines = Lines(b.bytes);
      ASSERT_EQ(lines.size(), 4u) << c.text;
      const std::vector<std::string> f = Fields(lines[2]);
      ASSERT_EQ(f.size(), std::size_t{BATCH_FIELDS}) << c.text;
      EXPECT_EQ(f[13], c.bookingText);
      // The addition takes a pair of fields, its kind in field 48 and its content in field 49.
      // Both stay empty when the text fits, so no label stands without content.
      EXPECT_EQ(f[47], c.addition.empty() ? "" : "Buchungstext") << c.text;
      EXPECT_EQ(f[48], c.addition) << c.text;
      // Starts after the booking text and skips only the pair, so a long text spilling into some
      // other field is caught.
      for (std::size_t k = 14; k < f.size(); ++k) {
        if (k != 47 && k != 48) {
          EXPECT_EQ(f[k], "") << c.text << " field " << k + 1;
        }
      }
      EXPECT_EQ(Fields(lines[3]).at(13), "Porto");  // the next line as ever
      ASSERT_EQ(b.notes.size(), 1 + c.notes) << c.text;
      for (std::size_t n = 1; n < b.notes.size(); ++n) {
        // rfind with position 0 can match only at the very start, so this asks whether the note
        // begins with the booking's name.
        EXPECT_EQ(b.notes[n].rfind("JAN25.SAL, Buchung 1", 0), 0u) << b.notes[n];
      }
    }
  }
  // 60 + 300 = 360 characters: the note must give the full length and also say that only the first
  // 210 are kept.
  DatevBatch longest = Batch({Jan({{-100, 2, sixty + std::string(300, 'z')}})});
  EXPECT_NE(longest.notes.at(1).find("länger als 60 Zeichen (360)"), std::string::npos)
      << longest.notes[1];
  EXPECT_NE(longest.notes[1].find("in Zusatzinformation 1 die ersten 210"), std::string::npos)
      << longest.notes[1];
}

TEST(DatevExportTest, StandInsAreNamedWithTheirBookingAndCharacter) {
  DatevBatch b = Batch(
      {Month("JAN25.SAL", "Januar", "2025", 0, {{-100, 2, std::string("Kasse ═ Bank ═ α"_cp)}},
             std::string("Kasse ║ Laden"_cp))});
  ASSERT_TRUE(b.errors.empty()) << b.errors.front();
  EXPECT_EQ(HeaderField(b, 17), "Kasse | Laden 01/2025");
  // The note on the account name comes first and the booking's last; an opening of 0 still gets
  // its note between them.
  ASSERT_EQ(b.notes.size(), 3u);
  EXPECT_EQ(b.notes[0],
            "JAN25.SAL, Kontoname \"Kasse ║ Laden\": das Zeichen \"║\" (U+2551) gibt es in "
            "Windows-1252 nicht, im Stapel steht \"|\"");
  // Each character once, however often the text holds it.
  EXPECT_EQ(b.notes[2],
            "JAN25.SAL, Buchung 1 \"Kasse ═ Bank ═ α\": das Zeichen \"═\" (U+2550) gibt es in "
            "Windows-1252 nicht, im Stapel steht \"-\"; das Zeichen \"α\" (U+03B1) gibt es in "
            "Windows-1252 nicht, im Stapel steht \"a\"");
  // Both ═ are replaced in the text although the note names the character once.
  EXPECT_EQ(Fields(Lines(b.bytes).at(2)).at(13), "Kasse - Bank - a");
}

TEST(DatevExportTest, RulesMatchTheWholeTextInAnyCaseWithStars) {
  const struct {
    std::string pattern, text;
    bool match;
  } cases[] = {
      {"Porto", "porto", true},
      {"Porto", "  Porto  ", true},
      {"Porto", "Porto 2", false},
      {"Porto*", "Porto 2", true},
      {"*Miete*", "Hallenmiete Mai", true},
      {"M*e", "Miete", true},
      {"M*e", "Mieter", false},
      {"*", "", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXcYb", false},
      {std::string("Bäcker*"_cp), std::string("BÄCKER Schmidt"_cp), true},
  };
  for (const auto& c : cases) {
    // Without a star the pattern must cover the whole text apart from blanks at the ends. Between
    // stars the pieces must come in order: a*b*c fits aXbYbZc but not aXcYb, where no c follows
    // the b.
    EXPECT_EQ(MatchesRule(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
  }
}

TEST(DatevExportTest, BookingsWithoutContraAccountAreAllListedAndNothingIsWritten) {
  // There is no Ausgaben line, so an expense needs a rule, while an income can still fall back on
  // 4200. The two Miete rules differ in case and star and cover "Miete" and "Mietekaution".
  SettingsReading r = ParseDatevSettings(
      "Beraternummer = 29098\nMandantennummer = 1\nKontenrahmen = SKR04\nEinnahmen = 4200\n"
      "[Gegenkonten]\nMiete = 6310\nmiete* = 6999\n",
      "DATEV.INI");
  ASSERT_TRUE(r.settings);
  DatevBatch b = Batch({Jan({{-100, 2, "Miete"},
                             {-100, 3, "Blumen"},
                             {500, 4, "Blumen"},
                             {-100, 5, "Blumen "},
                             {-100, 6, "Mietekaution"}})},
                       *r.settings);
  // A single expense without a contra account holds back the whole batch, including the bookings
  // that have one.
  EXPECT_TRUE(b.bytes.empty());
  // Bookings are grouped by side and text: "Blumen" and "Blumen " with a blank at the end count as
  // one entry with 2 bookings, named by the first of them. The income "Blumen" is not among them.
  // The second message gives the total.
  ASSERT_EQ(b.errors.size(), 2u);
  EXPECT_EQ(b.errors[0],
            "Ausgabe \"Blumen\": keine Regel und kein Ausgaben-Konto, 2 Buchungen (zuerst "
            "JAN25.SAL, Buchung 2)");
  EXPECT_NE(b.errors[1].find("2 Buchungen haben kein Gegenkonto"), std::string::npos)
      << b.errors[1];
}

TEST(DatevExportTest, FestschreibungFollowsTheLocksOfAllMonths) {
  // February has no bookings, yet its lock counts for the header field as much as January's.
  std::vector<MonthFile> months = {Jan({{-100, 2, "Porto"}}),
                                   Month("FEB25.SAL", "Februar", "2025", 9900, {})};
  const MonthLockState open{}, locked{MonthLock::Locked, ""},
      broken{MonthLock::LockedBroken, "Buchung 3 geändert nach dem Festschreiben"};
  // The field is 1 only when both months are locked; one open month turns it to 0 for the whole
  // batch.
  EXPECT_EQ(HeaderField(Batch(months, Settings(), {locked, locked}), 21), "1");
  EXPECT_EQ(HeaderField(Batch(months, Settings(), {locked, open}), 21), "0");
  EXPECT_EQ(HeaderField(Batch(months, Settings(), {open, open}), 21), "0");
  // A broken lock is not treated as an open month: it refuses the batch, and the error names the
  // file and passes on the reason from the lock state.
  DatevBatch b = Batch(months, Settings(), {locked, broken});
  EXPECT_TRUE(b.bytes.empty());
  ASSERT_EQ(b.errors.size(), 1u);
  EXPECT_NE(b.errors[0].find("FEB25.SAL"), std::string::npos) << b.errors[0];
  EXPECT_NE(b.errors[0].find("Buchung 3 geändert"), std::string::npos) << b.errors[0];
}

TEST(DatevExportTest, OneFiscalYearOneAccountEachMonthOnce) {
  SettingsReading july = ParseDatevSettings(
      "Beraternummer=1001\nMandantennummer=7\nKontenrahmen=SKR03\nEinnahmen=8400\n"
      "Ausgaben=4980\nWirtschaftsjahresbeginn=01.07.\n",
      "W.INI");
  ASSERT_TRUE(july.settings);
  // June and July 2025 lie in two fiscal years beginning in July; July 2025 to June 2026 in one.
  std::vector<MonthFile> split = {Month("JUN.SAL", "Juni", "2025", 0, {{1, 1, "a"}}),
                                  Month("JUL.SAL", "Juli", "2025", 1, {{1, 1, "a"}})};
  // June 2025 still belongs to the year that began on 01.07.2024. Instead of one batch across two
  // years there is a single error that gives a command for each year with the files belonging to
  // it.
  DatevBatch b = Batch(split, *july.settings);
  ASSERT_EQ(b.errors.size(), 1u);
  EXPECT_NE(b.errors[0].find("ab 01.07.2024: saldimora --export datev JUN.SAL"), std::string::npos)
      << b.errors[0];
  EXPECT_NE(b.errors[0].find("ab 01.07.2025: saldimora --export datev JUL.SAL"), std::string::npos)
      << b.errors[0];
  // These two months lie eleven apart and in different calendar years but in one fiscal year, so
  // the batch is made. Its year starts on 20250701 and its period ends with the last day of June
  // 2026.
  std::vector<MonthFile> one = {Month("JUL.SAL", "Juli", "2025", 0, {{1, 1, "a"}}),
                                Month("JUN.SAL", "Juni", "2026", 1, {{1, 1, "a"}})};
  DatevBatch fiscal = Batch(one, *july.settings);
  ASSERT_TRUE(fiscal.errors.empty()) << fiscal.errors.front();
  EXPECT_EQ(HeaderField(fiscal, 13), "20250701");
  EXPECT_EQ(HeaderField(fiscal, 16), "20260630");

  // "Januar" and "Jan" are recognised as the same month, and the second file is refused even
  // though it has no bookings.
  DatevBatch twice = Batch({Jan({{1, 1, "a"}}), Month("J2.SAL", "Jan", "2025", 0, {})});
  ASSERT_EQ(twice.errors.size(), 1u);
  EXPECT_NE(twice.errors[0].find("steht schon in JAN25.SAL"), std::string::npos);
  // The account is compared by its name in the month, not by the file name.
  DatevBatch accounts =
      Batch({Jan({{1, 1, "a"}}), Month("BANK.SAL", "Februar", "2025", 0, {}, "Bank")});
  ASSERT_EQ(accounts.errors.size(), 1u);
  EXPECT_NE(accounts.errors[0].find("BANK.SAL: Konto \"Bank\""), std::string::npos);
}

TEST(DatevExportTest, AYearBeforeOneThousandKeepsTheHeaderDatesInEightDigits) {
  // The year must be padded with zeros in the dates, the title and the receipt number; 996 without
  // its zero would leave seven digits in the header dates.
  DatevBatch b = Batch({Month("MAI.SAL", "Mai", "0996", 0, {{-250, 4, "Porto"}})});
  ASSERT_TRUE(b.errors.empty()) << b.errors.front();
  EXPECT_EQ(HeaderField(b, 13), "09960101");
  EXPECT_EQ(HeaderField(b, 15), "09960501");
  EXPECT_EQ(HeaderField(b, 16), "09960531");
  EXPECT_EQ(HeaderField(b, 17), "Haushalt 05/0996");
  EXPECT_EQ(Fields(Lines(b.bytes).at(2)).at(10), "099605-001");
}

TEST(DatevExportTest, ImpossibleDaysTakeTheLatestRealDayAndAreNamed) {
  // Day 0 has no booking before it and becomes 1 April. Day 31 takes the 12 of the booking before
  // it, neither the last day of April nor the 30 that comes later. The real days, 4 after 12
  // included, stay as entered.
  MonthFile april = Month("APR.SAL", "April", "2025", 0,
                          {{1, 0, "a"}, {1, 12, "a"}, {1, 31, "a"}, {1, 4, "a"}, {1, 30, "a"}});
  DatevBatch b = Batch({april});
  ASSERT_TRUE(b.errors.empty());
  std::vector<std::string> dates;
  for (const std::string& line : Lines(b.bytes)) dates.push_back(Fields(line)[9]);
  // Field 10 was collected from the header and the column names too, so the first two entries are
  // skipped.
  EXPECT_EQ(std::vector<std::string>(dates.begin() + 2, dates.end()),
            (std::vector<std::string>{"0104", "1204", "1204", "0404", "3004"}));
  ASSERT_EQ(b.notes.size(), 3u);  // the opening balance, day 0, 31 April
  EXPECT_EQ(b.notes[1], "APR.SAL, Buchung 1: Tag 0 gibt es im April 2025 nicht, Belegdatum 01.04.");
  EXPECT_EQ(b.notes[2],
            "APR.SAL, Buchung 3: Tag 31 gibt es im April 2025 nicht, Belegdatum 12.04.");
}

TEST(DatevExportTest, DebitLessCreditOfEachMonthIsItsClosingLessOpening) {
  std::vector<MonthFile> months;
  // Carried from month to month: the closing of one becomes the opening of the next, so the twelve
  // months form an unbroken chain.
  int32_t opening = 123456;
  for (int m = 1; m <= 12; ++m) {
    std::vector<EnteredBooking> lines;
    for (int i = 0; i < 40; ++i) {
      // Spreads the amounts over -100000 to 100000 cents so that both sides occur; for m = 1 and i
      // = 0 it is 104729 - 100000 = 4729. The days run from 1 to 28, which exist in every month,
      // so no date is replaced.
      lines.push_back({(i * 7919 + m * 104729) % 200001 - 100000, static_cast<int16_t>(i % 28 + 1),
                       i % 3 ? "Porto" : "Verkauf"});
    }
    months.push_back(Month("M" + std::to_string(m) + ".SAL", MonthName(m), "2025", opening, lines));
    opening = TotalsOf(months.back().ledger).closing;
  }
  DatevBatch b = Batch(months);
  ASSERT_TRUE(b.errors.empty());
  std::map<std::string, int64_t> byMonth;
  std::vector<std::string> lines = Lines(b.bytes);
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::vector<std::string> f = Fields(lines[i]);
    const std::size_t comma = f[0].find(',');
    // Reads the amount back in whole cents without floating point: 47,29 gives 47 * 100 + 29 =
    // 4729.
    int64_t cents = std::stoll(f[0].substr(0, comma)) * 100 + std::stoll(f[0].substr(comma + 1));
    // The date is day and month, so substr(2) leaves the month: 0302 is counted under 02. S adds
    // and H subtracts, which restores the sign that the amount field does not carry.
    byMonth[f[9].substr(2)] += f[1] == "S" ? cents : -cents;
  }
  for (int m = 1; m <= 12; ++m) {
    MonthTotals t = TotalsOf(months[static_cast<std::size_t>(m - 1)].ledger);
    // Room for two digits and the terminating zero; the padding makes the key match the month
    // digits cut from the date.
    char key[3];
    std::snprintf(key, sizeof key, "%02d", m);
    // A booking that was dropped, doubled or put on the wrong side would show here as a difference
    // in its month.
    EXPECT_EQ(byMonth[key], t.closing - t.opening) << m;
  }
}

}  // namespace
