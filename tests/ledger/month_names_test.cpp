/*
 * Checks the conversions between month names, years and dates: MonthNumber and YearNumber take
 * loosely typed text and give nullopt for what they don't know, while GermanDate gives an empty
 * text for a day the calendar lacks.
 */
#include "ledger/month_names.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

// An umlaut counts in code page bytes, as two UTF-8 bytes and spelled out as "ae"; blanks around
// the name are ignored.
TEST(MonthNamesTest, NamesAsWrittenTheirVariantsAndAnyCaseGiveTheMonth) {
  const struct {
    std::string name;
    int month;
  } cases[] = {
      {"Januar", 1},
      {"Februar", 2},
      {std::string("März"_cp), 3},
      {"April", 4},
      {"Mai", 5},
      {"Juni", 6},
      {"Juli", 7},
      {"August", 8},
      {"September", 9},
      {"Oktober", 10},
      {"November", 11},
      {"Dezember", 12},
      {"Maerz", 3},
      {std::string("Mär"_cp), 3},
      {"Mrz", 3},
      {"jan", 1},
      {"FEB", 2},
      {"Sep", 9},
      {"Sept.", 9},
      {"okt.", 10},
      {"Dez", 12},
      {std::string("MÄRZ"_cp), 3},
      {"MAERZ", 3},
      {"m\xC3\xA4rz", 3},
      {"  Mai ", 5},
      {std::string("Jänner"_cp), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MonthNumber(c.name), c.month) << cp437::ToUtf8(c.name);
  }
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(MonthNumber(MonthName(m)), m);
}

TEST(MonthNamesTest, AnythingElseIsNoMonth) {
  // A dot may follow a short form such as "okt." but not the full name.
  for (std::string name : {"", "Ma", "Mar", "Januar.", "Juno", "5", "Mai 1994", "Märzen", "Ja n"}) {
    EXPECT_EQ(MonthNumber(name), std::nullopt) << name;
  }
}

TEST(MonthNamesTest, YearsAreFourDigits) {
  EXPECT_EQ(YearNumber("1994"), 1994);
  EXPECT_EQ(YearNumber(" 2024 "), 2024);
  // Four digits are not enough: "0000" is refused as well.
  for (std::string year : {"", "94", "19 4", "199x", "12345", "0000", "-994"}) {
    EXPECT_EQ(YearNumber(year), std::nullopt) << year;
  }
}

// 1900 is divisible by 100 but not by 400, so it has no 29 February; 2000 has one.
TEST(MonthNamesTest, GermanDatesOnlyForRealDays) {
  EXPECT_EQ(GermanDate(1994, 5, 4), "04.05.1994");
  EXPECT_EQ(GermanDate(1996, 2, 29), "29.02.1996");
  EXPECT_EQ(GermanDate(2000, 2, 29), "29.02.2000");
  EXPECT_EQ(GermanDate(1900, 2, 29), "");
  EXPECT_EQ(GermanDate(1994, 2, 30), "");
  EXPECT_EQ(GermanDate(1994, 4, 31), "");
  EXPECT_EQ(GermanDate(1994, 12, 31), "31.12.1994");
  EXPECT_EQ(GermanDate(1994, 1, 0), "");
  EXPECT_EQ(IsoDate(994, 1, 2), "0994-01-02");
}

}  // namespace
