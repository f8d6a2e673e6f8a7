#include "platform/dos/dos_names.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

TEST(DosNames, UpperCaseTakesTheCodePageCapitalsOnlyForDos) {
  EXPECT_EQ(UpperDos(std::string_view("m\x84rz94.sal \x81\x94\x82\xa4\x87\x86\x91")),
            "M\x8eRZ94.SAL \x9a\x99\x90\xa5\x80\x8f\x92");
  EXPECT_EQ(UpperDos(std::string_view("\x8e\xe1{}~09")), "\x8e\xe1{}~09");  // no small letter
  EXPECT_EQ(UpperAscii("m\x84rz94.sal"), "M\x84RZ94.SAL");
}

TEST(DosNames, GivenNamesAreCutTo83AndUpperCased) {
  struct Case {
    std::string_view given;
    std::string_view normal;
  } cases[] = {
      {"abcdefghij.txtx", "ABCDEFGH.TXT"},
      {"AbCdEfGhXYZ.TxT", "ABCDEFGH.TXT"},
      {"mai93.sal  ", "MAI93.SAL"},  // trailing blanks go, also before the dot
      {"ab  .sal", "AB.SAL"},
      {"liesmich", "LIESMICH"},
      {"a.", "A"},
      {"m\x84rz94.sal", "M\x8eRZ94.SAL"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDosName(c.given), c.normal) << c.given;

  for (std::string_view bad :
       {"A*B.SAL", "A+B",   "A,B",  "AB:C",    "A;B",  "A<B",   "A=B", "A>B",
        "A?",      "A[B",   "A]B",  "A|B",     "A\"B", "A.B.C", "A/B", "A\\B",
        "A\x01",   "A\x7f", ".SAL", "A B.SAL", "",     "   "}) {
    EXPECT_EQ(NormalizeDosName(bad), std::nullopt) << bad;
  }
}

TEST(DosNames, HostNamesFitWhenTheyAre83InCodePage437) {
  struct Case {
    std::string_view host;
    std::string_view dos;
  } fitting[] = {
      {"MAI93.SAL", "MAI93.SAL"},
      {"mai93.sal", "MAI93.SAL"},
      {"LIESMICH", "LIESMICH"},
      {"12345678.123", "12345678.123"},
      {"M\xc3\x84RZ94.SAL", "M\x8eRZ94.SAL"},  // MÄRZ94.SAL as the program writes it
      {"m\xc3\xa4rz94.sal", "M\x8eRZ94.SAL"},  // märz94.sal
      {"m\xc3\xbcller.sal", "M\x9aLLER.SAL"},  // müller.sal
      {"STRA\xc3\x9f"
       "E.TXT",
       "STRA\xe1"
       "E.TXT"},                               // ß has no capital
      {"ABCDEFG\xc3\x96.X", "ABCDEFG\x99.X"},  // eight characters, nine bytes
      {"\xe2\x94\x80.\xc2\xa0", "\xc4.\xff"},  // any glyph of the upper half
  };
  for (const auto& c : fitting) {
    EXPECT_EQ(FittingDosName(c.host), c.dos) << c.host;
    EXPECT_TRUE(FitsDosName(c.host)) << c.host;
  }
  for (std::string_view unfit :
       {"", ".versteckt", "123456789", "A.BCDE", "A.", ".SAL", "A.B.C", "Langer Name.txt", "A+B",
        "A~B\x01", "ABCDEFGH\xc3\x84.SAL",         // nine characters
        "\xe2\x82\xac.SAL",                        // the euro sign has no code page 437 form
        "\xe2\x98\xba.SAL",                        // the picture of 0x01 stands for a control byte
        "\xce\xbc.SAL",                            // Greek mu: code page 437 shows the micro sign
        "M\xc3RZ.SAL", "\xc3", "\xc1\x81.SAL"}) {  // broken and overlong UTF-8
    EXPECT_EQ(FittingDosName(unfit), std::nullopt) << unfit;
  }
}

TEST(DosNames, NamesInCapitalsHoldTheirDosNameWithoutAListing) {
  for (std::string_view holds : {"MAI93.SAL", "M\xc3\x84RZ94.SAL", "LANGER~1.TXT", "A1"})
    EXPECT_TRUE(HoldsItsDosName(holds)) << holds;
  for (std::string_view not_ : {"mai93.sal", "Mai93.SAL", "M\xc3\xa4RZ94.SAL", "Langer Name.txt"})
    EXPECT_FALSE(HoldsItsDosName(not_)) << not_;
  // What makes that true: the capital of every letter sorts before the small letter on the
  // host, in ASCII and among the accented letters alike.
  for (int b = 0; b < 256; ++b) {
    auto small = static_cast<unsigned char>(b);
    unsigned char capital = UpperDos(small);
    if (capital == small) continue;
    EXPECT_LT(HostNameFor(std::string(1, static_cast<char>(capital))),
              HostNameFor(std::string(1, static_cast<char>(small))))
        << b;
  }
}

TEST(DosNames, AliasCharactersKeepCodePageLetters) {
  EXPECT_EQ(AliasChars("M\xc3\xbcller Konto"), "M\x9aLLERKONTO");
  EXPECT_EQ(AliasChars("\xe2\x82\xac uro.a+b"), "_UROA_B");
  EXPECT_EQ(AliasChars("a\xe2\x98\xba"
                       "b\xc3"),
            "A_B_");  // control picture, broken end
}

// DOS names of a folder listing, given its host names in any order.
std::vector<std::string> Listing(std::vector<std::string_view> hosts) {
  std::sort(hosts.begin(), hosts.end());
  return DosNamesOf(hosts);
}

TEST(DosNames, UnfitHostNamesGetAliasesNumberedInHostOrder) {
  // Host-name order: upper case sorts first, so "MAI93.SAL" keeps its name and its case twin
  // is the one aliased.
  EXPECT_THAT(Listing({"Langer Name.txt", "m\xc3\xbcller.sal", "a.b.c", "verylongname.sal",
                       "mai93.sal", "MAI93.SAL", "Kasse.sal", ".versteckt", "Daten"}),
              ElementsAre("VERSTE~1", "DATEN", "KASSE.SAL", "LANGER~1.TXT", "MAI93.SAL", "AB~1.C",
                          "MAI93~1.SAL", "M\x9aLLER.SAL", "VERYLO~1.SAL"));
  // Case twins with umlauts: the one in capitals keeps the name, whatever the listing order.
  EXPECT_THAT(Listing({"m\xc3\xa4rz94.sal", "M\xc3\xa4RZ94.SAL", "M\xc3\x84RZ94.SAL",
                       "Kasse M\xc3\xa4rz.sal"}),
              ElementsAre("KASSEM~1.SAL", "M\x8eRZ94.SAL", "M\x8eRZ94~1.SAL", "M\x8eRZ94~2.SAL"));
  EXPECT_THAT(Listing({"Meine Daten", "Konto 1994", "..."}),
              ElementsAre("_~1", "KONTO1~1", "MEINED~1"));
  // An alias never takes a name that a fitting host name holds.
  EXPECT_THAT(Listing({"LANGER~1.TXT", "Langer Name.txt"}),
              ElementsAre("LANGER~1.TXT", "LANGER~2.TXT"));
}

TEST(DosNames, FromTheTenthAliasTheBaseGivesUpACharacter) {
  std::vector<std::string> hosts;
  for (int i = 1; i <= 12; ++i) hosts.push_back("Rechnung " + std::to_string(i) + ".txt");
  std::vector<std::string_view> views(hosts.begin(), hosts.end());
  // Sorted: "Rechnung 1", "Rechnung 10", "Rechnung 11", "Rechnung 12", "Rechnung 2" ...
  EXPECT_THAT(Listing(views),
              ElementsAreArray({"RECHNU~1.TXT", "RECHNU~2.TXT", "RECHNU~3.TXT", "RECHNU~4.TXT",
                                "RECHNU~5.TXT", "RECHNU~6.TXT", "RECHNU~7.TXT", "RECHNU~8.TXT",
                                "RECHNU~9.TXT", "RECHN~10.TXT", "RECHN~11.TXT", "RECHN~12.TXT"}));
}

TEST(DosNames, WildcardsMatchBaseAndExtensionApart) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool matches;
  } cases[] = {
      {"*.*", "LIESMICH", true},      {"*", "MAI93.SAL", true},
      {"*.SAL", "MAI93.SAL", true},   {"*.SAL", "MAI93.SA", false},
      {"*.SAL", "LIESMICH", false},   {"*.", "LIESMICH", true},
      {"*.", "MAI93.SAL", false},     {"M?I93.*", "MAI93.SAL", true},
      {"M?I93.*", "MI93.SAL", false}, {"MAI*.S?L", "MAI94.SOL", true},
      {"MAI93", "MAI93.SAL", false},  {"MAI9?", "MAI9", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchDosPattern(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(DosNames, PathsSplitIntoDriveAndParts) {
  struct Case {
    std::string_view path;
    std::optional<char> drive;
    bool absolute;
    std::vector<std::string_view> parts;
  } cases[] = {
      {"C:\\DATEN\\MAI93.SAL", 'C', true, {"DATEN", "MAI93.SAL"}},
      {"d:daten", 'D', false, {"daten"}},
      {"\\", std::nullopt, true, {}},
      {"C:\\", 'C', true, {}},
      {"..\\ALT\\", std::nullopt, false, {"..", "ALT", ""}},
      {"DATEN\\\\X", std::nullopt, false, {"DATEN", "", "X"}},
      {"", std::nullopt, false, {}},
  };
  for (const auto& c : cases) {
    DosPath p = SplitDosPath(c.path);
    EXPECT_EQ(p.drive, c.drive) << c.path;
    EXPECT_EQ(p.absolute, c.absolute) << c.path;
    EXPECT_EQ(p.parts, c.parts) << c.path;
  }
}

TEST(DosNames, NewHostNamesCarryCodePageLettersAsUtf8) {
  EXPECT_EQ(HostNameFor("M\x8eRZ94.SAL"), "M\xc3\x84RZ94.SAL");
  EXPECT_EQ(HostNameFor("MAI93.SAL"), "MAI93.SAL");
}

}  // namespace
