/*
 * Pins down the table, the findings and the return value the summary gives for months built by
 * hand, with amounts in whole cents. A test takes the consistent quarter or its own list, spoils a
 * value where it needs one, and compares the findings of CheckMonths and the text of WriteSummary
 * with exact strings. Findings are told apart by their failure flag: failures make WriteSummary
 * return false, while notes such as a gap leave it true.
 */
#include "books/summary.h"

#include <gtest/gtest.h>

#include <sstream>

#include "books_fixture.h"
#include "platform/cp437.h"

namespace {

// The order is March, January, February, so a table in month order shows that the summary sorts,
// and tests reach March as months[0] and February as months[2]. The balances chain: 0.00 + 12.34 -
// 2.34 gives 10.00, February carries it unchanged, March opens with it and ends at 7.50.
std::vector<MonthFile> ConsistentQuarter() {
  std::vector<MonthFile> months;
  months.push_back(Month("MRZ94.SAL", "März"_cp, "1994", 1000, {{-300, 2, "a"}, {50, 9, "b"}}));
  months.push_back(Month("JAN94.SAL", "Januar", "1994", 0, {{1234, 1, "a"}, {-234, 5, "b"}}));
  months.push_back(Month("FEB94.SAL", "Februar", "1994", 1000, {}));
  return months;
}

// Keeps the order CheckMonths gave, so the expected lists fix that order too.
std::vector<std::string> Texts(const std::vector<Finding>& findings, bool failures) {
  std::vector<std::string> out;
  for (const Finding& f : findings) {
    if (f.failure == failures) out.push_back(f.text);
  }
  return out;
}

TEST(SummaryTest, TableInMonthOrderWithTotals) {
  std::ostringstream out;
  EXPECT_TRUE(WriteSummary(out, ConsistentQuarter()));
  EXPECT_EQ(out.str(),
            "Datei      Monat    Jahr  Buchungen  Anfangsbestand  Einnahmen  Ausgaben  Endbestand  "
            "Protokoll\n"
            "-----------------------------------------------------------------------------------"
            "------------\n"
            "JAN94.SAL  Januar   1994          2            0.00      12.34      2.34       10.00\n"
            "FEB94.SAL  Februar  1994          0           10.00       0.00      0.00       10.00\n"
            "MRZ94.SAL  März     1994          2           10.00       0.50      3.00        7.50\n"
            "-----------------------------------------------------------------------------------"
            "------------\n"
            "Summe                             4                      12.84      5.34\n"
            "\n"
            "Alle Bestände stimmen.\n");
}

TEST(SummaryTest, AWrongStoredBalanceIsNamedWithFileAndBooking) {
  std::vector<MonthFile> months = ConsistentQuarter();
  months[0].ledger.booking(1).balance = 800;  // März booking 1: 1000 - 300 would be 700
  std::vector<Finding> findings = CheckMonths(months);
  // Each booking is checked against the stored balance before it, not a recomputed one. The 8.00
  // is wrong after 10.00 - 3.00, and the untouched 7.50 is then wrong after 8.00 + 0.50, so one
  // bad value counts as two errors.
  EXPECT_EQ(Texts(findings, true),
            (std::vector<std::string>{
                "MRZ94.SAL, Buchung 1: Bestand 8.00 gespeichert, Anfangsbestand 10.00 plus "
                "Betrag -3.00 ergibt 7.00",
                "MRZ94.SAL, Buchung 2: Bestand 7.50 gespeichert, Bestand davor 8.00 plus "
                "Betrag 0.50 ergibt 8.50"}));
  std::ostringstream out;
  EXPECT_FALSE(WriteSummary(out, months));
  EXPECT_NE(out.str().find("\n2 Fehler in den Beständen.\n"), std::string::npos) << out.str();
}

TEST(SummaryTest, ABrokenCarryOverNamesBothMonths) {
  std::vector<MonthFile> months = ConsistentQuarter();
  // February has no bookings, so its opening balance is also its closing one: 10.01 clashes with
  // January before it and with March after it.
  months[2].ledger.openingBalance = 1001;        // February should open with January's 10.00
  months[2].ledger.accountName = " Haushalt  ";  // still the same account
  EXPECT_EQ(Texts(CheckMonths(months), true),
            (std::vector<std::string>{
                "FEB94.SAL: Anfangsbestand 10.01 ist nicht der Endbestand 10.00 von JAN94.SAL",
                "MRZ94.SAL: Anfangsbestand 10.00 ist nicht der Endbestand 10.01 von FEB94.SAL"}));
}

TEST(SummaryTest, GapsAndUnknownMonthsAreNotesAndAccountsDoNotMix) {
  std::vector<MonthFile> months;
  months.push_back(Month("WAS.SAL", "Thermidor", "1994", 5, {}));
  months.push_back(Month("DEZ93.SAL", "Dezember", "1993", 0, {{100, 1, ""}}));
  months.push_back(Month("FEB94.SAL", "Februar", "1994", 100, {}));
  // Opens with 7.77 although February ended at 1.00, yet no failure is expected: across missing
  // months only the gap is noted.
  months.push_back(Month("JUN94.SAL", "Juni", "1994", 777, {}));
  // Another account's January neither closes the gap before February nor has its 1.23 compared
  // with the other balances.
  months.push_back(Month("BANK.SAL", "Januar", "1994", 123, {}, "Bank"));
  std::vector<Finding> findings = CheckMonths(months);
  EXPECT_TRUE(Texts(findings, true).empty());
  EXPECT_EQ(Texts(findings, false),
            (std::vector<std::string>{
                "Lücke: Januar 1994 fehlt (zwischen DEZ93.SAL und FEB94.SAL)",
                "Lücke: März 1994 bis Mai 1994 fehlen (zwischen FEB94.SAL und JUN94.SAL)",
                "WAS.SAL: Monat \"Thermidor\" Jahr \"1994\" nicht erkennbar, am Ende aufgeführt"}));
  std::ostringstream out;
  EXPECT_TRUE(WriteSummary(out, months));
  // The unknown month is listed last.
  std::string table = out.str();
  // The padding blanks belong to the search text: they match the table row but not the note, which
  // begins "WAS.SAL:".
  EXPECT_LT(table.find("JUN94.SAL"), table.find("WAS.SAL    Thermidor"));
  EXPECT_LT(table.find("WAS.SAL    Thermidor"), table.find("Summe"));
}

TEST(SummaryTest, TotalsOfAYearOfLargeMonthsNeedSixtyFourBits) {
  std::vector<MonthFile> months;
  for (std::string_view name :
       {"Januar"_cp, "Februar"_cp, "März"_cp, "April"_cp, "Mai"_cp, "Juni"_cp, "Juli"_cp,
        "August"_cp, "September"_cp, "Oktober"_cp, "November"_cp, "Dezember"_cp}) {
    std::vector<EnteredBooking> lines;
    // The positive amount comes first and 998 is even, so the running balance swings between the
    // limit and 0, and each month closes at the 0 the next one opens with.
    for (int i = 0; i < 998; ++i) lines.push_back({i % 2 ? -BALANCE_LIMIT : BALANCE_LIMIT, 1, ""});
    months.push_back(Month(std::string(name), name, "2000", 0, lines));
  }
  // A single month already sums to 499 * 99,999,999 = 49,899,999,501 cents each way, far beyond 32
  // bits.
  std::ostringstream out;
  EXPECT_TRUE(WriteSummary(out, months));
  // 12 * 499 * 99,999,999 cents each way.
  const std::string table = out.str();
  const std::string total = table.substr(table.find("\nSumme ") + 1);
  EXPECT_EQ(total.substr(0, total.find('\n')),
            "Summe                           11976                  5987999940.12  5987999940.12")
      << table;
}

}  // namespace
