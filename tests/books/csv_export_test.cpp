/*
 * Compares the CSV export with expected text byte for byte, separators, quotes and line ends
 * included. One test puts single fields through CsvField; the others build months with the Month
 * helper, write them with WriteCsv into a string stream and look at the whole result. The helper's
 * balances follow from opening and amounts, so the expected Bestand column can be worked out by
 * adding up.
 */
#include "books/csv_export.h"

#include <gtest/gtest.h>

#include <sstream>

#include "books_fixture.h"
#include "platform/cp437.h"

namespace {

TEST(CsvExportTest, FieldsAreQuotedOnlyWhenTheyMustBe) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"Miete", "Miete"},
      {"", ""},
      {"  Blanks bleiben ", "  Blanks bleiben "},
      {"a;b", "\"a;b\""},
      {"12\" Zoll", "\"12\"\" Zoll\""},
      {"\"", "\"\"\"\""},
      {"zwei\r\nZeilen", "\"zwei\r\nZeilen\""},
      {"lf\nallein", "\"lf\nallein\""},
  };
  // A quote inside a field is doubled and the field then wrapped, so a lone quote comes out as
  // four. Blanks at the ends need no quotes and are kept.
  for (const auto& c : cases) EXPECT_EQ(CsvField(c.in), c.out) << c.in;
}

TEST(CsvExportTest, OneRowPerBookingInMonthOrderWithGermanNumbersAndRealDates) {
  std::vector<MonthFile> months;
  // Given out of order: April first, then March, then a month nobody can tell.
  months.push_back(
      Month("APR94.SAL", "April", "1994", -150,
            {{-99999999, 31, std::string("Zu \"groß\"; ja"_cp)}, {2, 30, "zwei\nZeilen"}}));
  // \x84 is ä in code page 437 and comes out as UTF-8, while the escape byte passes unchanged. The
  // amount 0 fills neither Einnahme nor Ausgabe.
  months.push_back(Month("MRZ94.SAL", "März"_cp, "1994", 0,
                         {{123456, 4, "K\x84se \x1b[1m"}, {0, 0, "Null"}}, "Konto; privat"));
  // A month name that is not recognised sorts last and leaves Datum and Beleg empty, even though
  // year and day are given.
  months.push_back(Month("X.SAL", "Mittsommer", "1994", 5, {{-5, 1, ""}}));
  // 30 February keeps its Tag but gets no Datum; the balance counts it all the same, 7 + 1 = 8
  // cents.
  months.push_back(Month("FEB94.SAL", "Feb", "1994", 7, {{1, 30, "30. Februar"}, {1, 28, ""}}));
  std::ostringstream out;
  // The April balances show a negative amount with seven digits before the comma: -150 - 99999999
  // = -100000149 cents, written -1000001,49.
  WriteCsv(out, months);
  EXPECT_EQ(out.str(),
            "Datei;Konto;Monat;Jahr;Nr;Tag;Datum;Einnahme;Ausgabe;Bestand;Text;Beleg\r\n"
            "FEB94.SAL;Haushalt;Feb;1994;1;30;;0,01;;0,08;30. Februar;199402-001\r\n"
            "FEB94.SAL;Haushalt;Feb;1994;2;28;28.02.1994;0,01;;0,09;;199402-002\r\n"
            "MRZ94.SAL;\"Konto; privat\";März;1994;1;4;04.03.1994;1234,56;;1234,56;"
            "Käse \x1b[1m;199403-001\r\n"
            "MRZ94.SAL;\"Konto; privat\";März;1994;2;0;;;;1234,56;Null;199403-002\r\n"
            "APR94.SAL;Haushalt;April;1994;1;31;;;999999,99;-1000001,49;"
            "\"Zu \"\"groß\"\"; ja\";199404-001\r\n"
            "APR94.SAL;Haushalt;April;1994;2;30;30.04.1994;0,02;;-1000001,47;\"zwei\nZeilen\";"
            "199404-002\r\n"
            "X.SAL;Haushalt;Mittsommer;1994;1;1;;;0,05;0,00;;\r\n");
}

TEST(CsvExportTest, WithoutBookingsOnlyTheHeader) {
  std::vector<MonthFile> months;
  // The opening of 900 leaves no trace in the output, since rows come from bookings alone.
  months.push_back(Month("MAI94.SAL", "Mai", "1994", 900, {}));
  std::ostringstream out;
  WriteCsv(out, months);
  EXPECT_EQ(out.str(),
            "Datei;Konto;Monat;Jahr;Nr;Tag;Datum;Einnahme;Ausgabe;Bestand;Text;Beleg\r\n");
}

TEST(CsvExportTest, FormulaSafeGuardsTextCellsThatBeginLikeAFormulaAndNoNumber) {
  std::vector<MonthFile> months;
  months.push_back(Month("=A1.SAL", "Mai", "1994", 0,
                         {{100, 1, "=1+1"},
                          {-300, 2, "+49 Tel"},
                          {1, 3, "@SUM(A1)"},
                          {1, 4, "-\"; Minus"},
                          {1, 5, "a=b"},
                          {1, 6, ""}},
                         "@Konto"));
  std::ostringstream out;
  // The apostrophe goes in before the quoting: -"; Minus first becomes '-"; Minus and is then
  // wrapped with its quote doubled. Amounts are not guarded, so -2,00 stays a number.
  WriteCsv(out, months, CsvCells::FormulaSafe);
  EXPECT_EQ(out.str(),
            "Datei;Konto;Monat;Jahr;Nr;Tag;Datum;Einnahme;Ausgabe;Bestand;Text;Beleg\r\n"
            "'=A1.SAL;'@Konto;Mai;1994;1;1;01.05.1994;1,00;;1,00;'=1+1;199405-001\r\n"
            "'=A1.SAL;'@Konto;Mai;1994;2;2;02.05.1994;;3,00;-2,00;'+49 Tel;199405-002\r\n"
            "'=A1.SAL;'@Konto;Mai;1994;3;3;03.05.1994;0,01;;-1,99;'@SUM(A1);199405-003\r\n"
            "'=A1.SAL;'@Konto;Mai;1994;4;4;04.05.1994;0,01;;-1,98;\"'-\"\"; Minus\";199405-004\r\n"
            "'=A1.SAL;'@Konto;Mai;1994;5;5;05.05.1994;0,01;;-1,97;a=b;199405-005\r\n"
            "'=A1.SAL;'@Konto;Mai;1994;6;6;06.05.1994;0,01;;-1,96;;199405-006\r\n");
  std::ostringstream plain;
  WriteCsv(plain, months);
  // The CR LF at the front of the searched text ties the match to the start of a row; a guarded
  // =A1.SAL would have an apostrophe in between.
  EXPECT_NE(
      plain.str().find("\r\n=A1.SAL;@Konto;Mai;1994;1;1;01.05.1994;1,00;;1,00;=1+1;199405-001\r\n"),
      std::string::npos);
}

}  // namespace
