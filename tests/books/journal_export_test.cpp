/*
 * Checks the plain text journal that WriteJournal makes from a set of months. Month() builds each
 * month from amounts in cents, days and texts; Journal() runs the export and Body() strips its
 * heading, so that entries can be compared literally. JournalDays and JournalAccount, which settle
 * dates and account names, are also tested on their own.
 */
#include "books/journal_export.h"

#include <gtest/gtest.h>

#include <sstream>

#include "books_fixture.h"
#include "platform/cp437.h"

namespace {

std::string Journal(const std::vector<MonthFile>& months,
                    std::vector<std::string>* skipped = nullptr) {
  std::ostringstream out;
  std::vector<std::string> left = WriteJournal(out, months);
  if (skipped) *skipped = left;
  return out.str();
}

// The journal without its two heading comment lines.
std::string Body(const std::string& journal) {
  // The inner find gives the first newline, the outer one the second. With fewer than two, npos +
  // 1 wraps to 0 and the whole journal comes back.
  std::size_t at = journal.find('\n', journal.find('\n') + 1);
  return journal.substr(at + 1);
}

TEST(JournalExportTest, DaysNeverGoBackAndImpossibleDaysTakeTheDayBefore) {
  // In May, 2 and 17 would go back and are lifted to 4 and 31, while 0 and 32 do not exist and
  // repeat the day before. With no day before, an impossible one becomes 1.
  const struct {
    int month;
    std::vector<int16_t> days;
    std::vector<int> journal;
  } cases[] = {
      {5, {4, 2, 0, 31, 32, 17}, {4, 4, 4, 31, 31, 31}},
      {4, {0, 3, 31, 30, 30}, {1, 3, 3, 30, 30}},
      {2, {29, 28, -1}, {1, 28, 28}},  // 1994 is no leap year
      {2, {}, {}},
  };
  for (const auto& c : cases) {
    std::vector<EnteredBooking> lines;
    for (int16_t d : c.days) lines.push_back({1, d, ""});
    MonthFile m = Month("M.SAL", "Mai", "1994", 0, lines);
    std::vector<int> days = JournalDays(m.ledger, 1994, c.month);
    // Slot 0 is skipped because bookings count from 1. It must exist even for a month without
    // bookings, or begin() + 1 would lie past the end.
    EXPECT_EQ(std::vector<int>(days.begin() + 1, days.end()), c.journal) << c.month;
  }
}

TEST(JournalExportTest, AccountNamesLoseWhatTheJournalSyntaxWouldRead) {
  // A semicolon would start a comment, a colon a subaccount, and two spaces would end the name, so
  // they become a comma, a hyphen and one space. A name equal to one of the journal's own
  // accounts, such as Einnahmen, goes below Kasse and stays apart from it; a longer name that
  // merely begins with one is kept.
  const struct {
    std::string in, out;
  } cases[] = {
      {"Haushalt", "Haushalt"},
      {"  Haus  halt ;  Bar:geld\t", "Haus halt , Bar-geld"},
      {"(privat) Kasse", "privat) Kasse"},
      {"*! [Konto]", "Konto]"},
      {"", "Kasse"},
      {"   ", "Kasse"},
      {"Einnahmen", "Kasse:Einnahmen"},
      {"Eigenkapital und mehr", "Eigenkapital und mehr"},
      {std::string("Käse"_cp), "Käse"},
      {"Ton\x07", "Ton•"},
  };
  for (const auto& c : cases) EXPECT_EQ(JournalAccount(c.in), c.out) << c.in;
}

TEST(JournalExportTest, OpeningOnceThenEveryBookingWithItsStoredBalance) {
  std::vector<MonthFile> months;
  // Given in the wrong order: the journal puts May first.
  months.push_back(Month("JUN94.SAL", "Juni", "1994", 650, {{1000, 1, "Lohn"}}));
  // May ends at 900 - 250 + 5 + 0 - 5 = 650 cents, exactly June's opening, so June gets no opening
  // entry. Booking 2 was entered for day 2 after day 4: it is dated the 4th and keeps its own day
  // in a Tag comment.
  months.push_back(Month(
      "mai94.sal", "Mai", "1994", 900,
      {{-250, 4, "Miete"}, {5, 2, "Bar; Kasse"}, {0, 0, "  *(x)  zwei  "}, {-5, 31, "Sp\x84t"}}));
  std::vector<std::string> skipped;
  EXPECT_EQ(Body(Journal(months, &skipped)),
            "\n"
            "; mai94.sal: Haushalt, Mai 1994, Seite 1\n"
            "\n"
            "1994-05-01 Anfangsbestand Mai 1994\n"
            "    Haushalt                                9.00 = 9.00\n"
            "    Eigenkapital:Anfangsbestand             -9.00\n"
            "\n"
            "1994-05-04 (1) Miete\n"
            "    Haushalt                                -2.50 = 6.50\n"
            "    Ausgaben                                2.50\n"
            "\n"
            "1994-05-04 (2) Bar, Kasse  ; Tag: 2\n"
            "    ; Text: \"Bar; Kasse\"\n"
            "    Haushalt                                0.05 = 6.55\n"
            "    Einnahmen                               -0.05\n"
            "\n"
            "1994-05-04 (3) *(x)  zwei  ; Tag: 0\n"
            "    ; Text: \"  *(x)  zwei  \"\n"
            "    Haushalt                                0.00 = 6.55\n"
            "    Einnahmen                               0.00\n"
            "\n"
            "1994-05-31 (4) Spät\n"
            "    Haushalt                                -0.05 = 6.50\n"
            "    Ausgaben                                0.05\n"
            "\n"
            "; JUN94.SAL: Haushalt, Juni 1994, Seite 1\n"
            "\n"
            "1994-06-01 (1) Lohn\n"
            "    Haushalt                                10.00 = 16.50\n"
            "    Einnahmen                               -10.00\n");
  EXPECT_TRUE(skipped.empty());
}

TEST(JournalExportTest, EmptyMonthsGapsAndOtherAccountsAreCheckedToo) {
  std::vector<MonthFile> months;
  // January closes at 100 - 1 = 99 cents, February's opening. May opens at 500 after that 99, so
  // its opening entry posts the difference, 4.01.
  months.push_back(Month("JAN.SAL", "Januar", "1995", 100, {{-1, 3, "a"}}));
  months.push_back(Month("FEB.SAL", "Februar", "1995", 99, {}));
  months.push_back(Month("MAI.SAL", "Mai", "1995", 500, {{1, 2, "b"}}));
  months.push_back(Month("BANK.SAL", "Februar", "1995", 7, {}, "Bank"));
  std::string journal = Body(Journal(months));
  // February carries January over with nothing booked: a zero posting checks its opening.
  EXPECT_NE(journal.find("1995-02-01 Anfangsbestand Februar 1995\n"
                         "    Haushalt                                0.00 = 0.99\n\n"),
            std::string::npos)
      << journal;
  // March and April are missing: May starts afresh from its own opening balance.
  EXPECT_NE(
      journal.find("1995-05-01 Anfangsbestand Mai 1995  ; es fehlen März 1995 bis April 1995\n"
                   "    Haushalt                                4.01 = 5.00\n"
                   "    Eigenkapital:Anfangsbestand             -4.01\n"),
      std::string::npos)
      << journal;
  // Another account has an opening of its own.
  EXPECT_NE(journal.find("1995-02-01 Anfangsbestand Februar 1995\n"
                         "    Bank                                    0.07 = 0.07\n"),
            std::string::npos)
      << journal;
}

TEST(JournalExportTest, AMonthThatCannotBeToldIsLeftOutAndNamed) {
  std::vector<MonthFile> months;
  months.push_back(Month("ALT.SAL", "Brumaire", "1994", 100, {{-1, 3, "a"}}));
  // A two-digit year is not completed to 1994; the month is left out like one with an unknown
  // name.
  months.push_back(Month("KURZ.SAL", "Mai", "94", 100, {{-1, 3, "a"}}));
  months.push_back(Month("MAI.SAL", "Mai", "1994", 100, {{-1, 3, "a"}}));
  std::vector<std::string> skipped;
  std::string journal = Journal(months, &skipped);
  ASSERT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0],
            "ALT.SAL: Monat \"Brumaire\" Jahr \"1994\" nicht erkennbar, nicht im Journal");
  EXPECT_NE(skipped[1].find("KURZ.SAL"), std::string::npos);
  EXPECT_EQ(journal.find("ALT.SAL"), std::string::npos);
  EXPECT_NE(journal.find("; MAI.SAL"), std::string::npos);
}

TEST(JournalExportTest, LargeAmountsAndControlBytesStayReadable) {
  std::vector<MonthFile> months;
  // The first booking cancels the opening and the second leaves -0.01, whose sign must survive
  // although the whole part is zero. Control bytes are escaped in the file name but shown as their
  // CP437 signs in a booking text.
  months.push_back(Month("\x1b]0;x\x07.SAL", "Mai", "1994", -99999999,
                         {{99999999, 1, "\x1b[2J\n"}, {-1, 1, ""}}));
  std::string journal = Body(Journal(months));
  EXPECT_NE(journal.find("; \\x1B]0;x\\x07.SAL: Haushalt"), std::string::npos) << journal;
  EXPECT_NE(journal.find("    Eigenkapital:Anfangsbestand             999999.99\n"),
            std::string::npos);
  EXPECT_NE(journal.find("1994-05-01 (1) ←[2J◙\n"), std::string::npos) << journal;
  // An empty text leaves no trailing space after the number.
  EXPECT_NE(journal.find("1994-05-01 (2)\n"), std::string::npos) << journal;
  EXPECT_NE(journal.find("-0.01 = -0.01\n"), std::string::npos) << journal;
  EXPECT_EQ(journal.find('\x1b'), std::string::npos);
}

}  // namespace
