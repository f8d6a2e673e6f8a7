#include "shell/cash_count_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "support/golden_screen.h"
#include "support/test_program.h"

namespace {

constexpr Date TODAY{7, 3, 1994};

MonthHeader May() {
  MonthHeader m;
  m.accountName = "Haushalt";
  m.firstPage = 1;
  m.monthName = "Mai";
  m.year = "1994";
  return m;
}

std::vector<KeyCode> Down(int times) {
  return std::vector<KeyCode>(static_cast<std::size_t>(times), keys::kDown);
}

// The screen's text and colours at its waits, on a month whose book balance is 1.694,51 after
// booking 4 on the 12th.
class CashCountScreenTest : public ::testing::Test {
 protected:
  TestProgram t;
  BookBalance soll{4, 169451};
  std::optional<CashCountEntry> entry;
  std::vector<std::string> shown;  // the whole screen at each wait

  void SetUp() override {
    t.screen().SetPalette(1);
    t.console.onWait = [this](const TextScreen& s) { shown.push_back(ScreenLines(s)); };
  }

  void Press(const std::vector<KeyCode>& keys) {
    for (const KeyCode& k : keys) t.console.Press(k);
  }
  void Type(std::string_view cp437Bytes) { t.console.Type(cp437Bytes); }

  // Runs the screen on the keys pressed; true when it returned before they ran out.
  bool Count(std::string_view countedBy = "Anna") {
    return !t.RunUntilScriptEnds(
        [&] { entry = EnterCashCount(t.screen(), May(), soll, 12, countedBy, TODAY); });
  }

  std::string Ist() const { return t.Text(10, 65, 76); }
  std::string Difference() const { return t.Text(15, 65, 76); }
  std::string KeyLine() const { return t.Row(25); }
};

// 100 x 12, 50 x 8, 20 x 4, 2 x 4, 0,50 x 3 and 0,01 x 1: 1.689,51, five euros short.
std::vector<KeyCode> GoldenCount() {
  std::vector<KeyCode> k = Down(2);
  for (const auto& part : std::vector<std::vector<KeyCode>>{{"1", "2"},
                                                            Down(1),
                                                            {"8"},
                                                            Down(1),
                                                            {"4"},
                                                            Down(3),
                                                            {"4"},
                                                            Down(2),
                                                            {"3"},
                                                            Down(5),
                                                            {"1"}})
    k.insert(k.end(), part.begin(), part.end());
  return k;
}

const char* const kCountScreen = &R"(
   Kassensturz                                               Datum: 07.03.1994
─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼─┼
─█▀▀▀▀▀▀▀▀▀▀▀▀▀▀ Zählung ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█┼─┼█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█─┼
─█           Wert     Anzahl     Betrag █▒▒┼█ Konto: Haushalt                █▒▒
─█──────────────────────────────────────█▒▒┼█                                █▒▒
─█ Scheine 500,00 x        0       0,00 █▒▒┼█ Monat: Mai 1994                █▒▒
─█         200,00 x        0       0,00 █▒▒┼█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒
─█         100,00 x       12   1.200,00 █▒▒┼─┼▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
─█          50,00 x        8     400,00 █▒▒┼█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█─┼
─█          20,00 x        4      80,00 █▒▒┼█ Ist (gezählt)         1.689,51 █▒▒
─█          10,00 x        0       0,00 █▒▒┼█                                █▒▒
─█           5,00 x        0       0,00 █▒▒┼█ Soll am 12.05.1994    1.694,51 █▒▒
─█ Münzen    2,00 x        4       8,00 █▒▒┼█ (nach Buchung 4)               █▒▒
─█           1,00 x        0       0,00 █▒▒┼█                                █▒▒
─█           0,50 x        3       1,50 █▒▒┼█ Differenz                -5,00 █▒▒
─█           0,20 x        0       0,00 █▒▒┼█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒
─█           0,10 x        0       0,00 █▒▒┼─┼▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
─█           0,05 x        0       0,00 █▒▒┼█▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀█─┼
─█           0,02 x        0       0,00 █▒▒┼█ Gezählt von:                   █▒▒
─█           0,01 x        1       0,01 █▒▒┼█ Anna                           █▒▒
─█──────────────────────────────────────█▒▒┼█ Zweite Person:                 █▒▒
─█ Summe                       1.689,51 █▒▒┼█                                █▒▒
─█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒┼█▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄█▒▒
─┼─▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒┼─┼▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
 Pfeil auf/ab, Enter = Feld   0-9, Rück = Anzahl   F10 = Fertig   Esc = Abbruch
)"[1];

// In colour: the title bar on blue, the grid black on cyan, the windows yellow (frames,
// labels) and bright white (values) on blue, the field with the cursor and the frame's title
// black on cyan, the shortfall light red, the key line on green, the shadows black.
const char* const kCountScreenColour = &R"(
bbbWWWWWWWWWWWbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbWWWWWWWWWWWWWWWWWbb
gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg
gYYYYYYYYYYYYYYYgggggggggYYYYYYYYYYYYYYYYgggYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYgg
gYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYssgYYWWWWWWWWWWWWWWWYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYWWWWWWWWWWWWWWWYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgggssssssssssssssssssssssssssssssssss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYgg
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYWWWWWWWWWWWWWYYYYYWWWWWWWWWWWWYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYwwwwwwwwwwwwwwwwYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYWWWWWWWWWYYYYYYYYYRRRRRRRRRRRRYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgggssssssssssssssssssssssssssssssssss
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYgg
gYYYYYYYYYYWWWWWWYYYWWWWWWWWYWWWWWWWWWWYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYWWWWWWYYYggggggggYWWWWWWWWWWYYssgYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYYss
gYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWWWWWWWWWYYssgYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYYss
gYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYssgYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYss
gggssssssssssssssssssssssssssssssssssssssssgggssssssssssssssssssssssssssssssssss
KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK
)"[1];

TEST_F(CashCountScreenTest, GoldenScreenInColour) {
  Press(GoldenCount());
  EXPECT_FALSE(Count());
  EXPECT_EQ(ScreenLines(t.console.lastShown), kCountScreen);
  EXPECT_EQ(AttributeLines(t.console.lastShown, {{'b', 0x10},
                                                 {'W', 0x1F},
                                                 {'g', 0x30},
                                                 {'Y', 0x1E},
                                                 {'w', 0x17},
                                                 {'R', 0x1C},
                                                 {'s', 0x00},
                                                 {'K', 0x2F}}),
            kCountScreenColour);
  // The cursor stands on the last digit of the field being typed.
  EXPECT_TRUE(t.console.lastShown.cursorVisible);
  EXPECT_EQ(t.console.lastShown.cursorRow, 20);
  EXPECT_EQ(t.console.lastShown.cursorCol, 28);
}

const char* const kCountScreenMonochrome = &R"(
...BBBBBBBBBBB...............................................BBBBBBBBBBBBBBBBB..
rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr
rBBBBBBBBBBBBBBBrrrrrrrrrBBBBBBBBBBBBBBBBrrrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBrr
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrrrssssssssssssssssssssssssssssssssss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBrr
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBssssssssssssssssBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrrrssssssssssssssssssssssssssssssssss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBrr
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBrrrrrrrrBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBssrBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBss
rrrssssssssssssssssssssssssssssssssssssssssrrrssssssssssssssssssssssssssssssssss
BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB
)"[1];

// In monochrome the same picture: frames, labels and values bright white on black, the grid,
// the marked field and the frame's title black on light grey, the shadows and the note of the
// booking light grey on black, the title bar black.
TEST_F(CashCountScreenTest, GoldenScreenInMonochrome) {
  t.screen().SetPalette(0);
  Press(GoldenCount());
  EXPECT_FALSE(Count());
  EXPECT_EQ(ScreenLines(t.console.lastShown), kCountScreen);
  EXPECT_EQ(
      AttributeLines(t.console.lastShown, {{'.', 0x00}, {'B', 0x0F}, {'r', 0x70}, {'s', 0x07}}),
      kCountScreenMonochrome);
}

TEST_F(CashCountScreenTest, SumsFollowEveryDigitAndBackspace) {
  std::vector<std::string> ist, difference;
  t.console.onWait = [&](const TextScreen&) {
    ist.push_back(Ist());
    difference.push_back(Difference());
  };
  // 500 x 3, then 34 -> 3 on the 200, then 0,02 x 7.
  Press({"3", keys::kDown, "3", "4", keys::kBackspace});
  Press(Down(12));
  Press({"7", keys::kBackspace, keys::kBackspace, "7", keys::F(10)});
  ASSERT_TRUE(Count());
  const std::vector<std::string> expectedIst = {"        0,00", "    1.500,00", "    1.500,00",
                                                "    2.100,00", "    8.300,00", "    2.100,00"};
  ASSERT_GE(ist.size(), expectedIst.size());
  EXPECT_EQ(std::vector<std::string>(ist.begin(), ist.begin() + 6), expectedIst);
  EXPECT_EQ(ist.back(), "    2.100,14");
  EXPECT_EQ(difference.front(), "   -1.694,51");
  EXPECT_EQ(difference.back(), "      405,63");
  ASSERT_TRUE(entry);
  Pieces expected{};
  expected[0] = 3;
  expected[1] = 3;
  expected[13] = 7;
  EXPECT_EQ(entry->pieces, expected);
  EXPECT_EQ(CountedTotal(entry->pieces), 210014);
  // The row shows its amount, the table its sum.
  EXPECT_EQ(t.Text(7, 21, 39), "       3     600,00");
  EXPECT_EQ(t.Text(22, 30, 39), "  2.100,14");
}

TEST_F(CashCountScreenTest, UpDownAndEnterGoRoundTheFieldsAndTheNamesAreEdited) {
  // Enter to the 200; Up twice wraps from the 500 to the second person; Down back to the 500.
  Press({keys::kEnter, "5", keys::kUp, "7", keys::kUp});
  Type("Jürgen Groß"_cp);
  Press({keys::kDown, "0", keys::kUp, keys::kUp});
  // On "Gezählt von": the cursor after the name, Backspace takes its last letters.
  Press({keys::kBackspace, keys::kBackspace});
  Type("ja");
  Press({keys::F(10)});
  ASSERT_TRUE(Count());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->pieces[0], 70);
  EXPECT_EQ(entry->pieces[1], 5);
  EXPECT_EQ(CountedTotal(entry->pieces), 3600000);
  EXPECT_EQ(entry->countedBy, "Anja");
  EXPECT_EQ(entry->secondPerson, "Jürgen Groß");
  EXPECT_EQ(t.Text(20, 47, 76), "Anja                          ");
  EXPECT_EQ(t.Text(22, 47, 76), "Jürgen Groß                   ");
  EXPECT_EQ(t.console.beeps, 0);
}

TEST_F(CashCountScreenTest, ANameLeftAsShownComesBackAsGiven) {
  // "Ł" has no place on the screen; the name is shown without it but not changed by that.
  Press({keys::kUp, keys::kUp, keys::kEnter, keys::F(10)});
  ASSERT_TRUE(Count("Łukasz Öztürk"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->countedBy, "Łukasz Öztürk");
  EXPECT_EQ(entry->secondPerson, "");
  EXPECT_EQ(t.Text(20, 47, 60), "ukasz Öztürk  ");
  // A name longer than the field is shown cut and, unchanged, comes back whole.
  shown.clear();
  const std::string longName(40, 'x');
  Press({keys::F(10)});
  ASSERT_TRUE(Count(longName));
  EXPECT_EQ(entry->countedBy, longName);
  EXPECT_EQ(t.Text(20, 47, 80), std::string(30, 'x') + " █▒▒");
}

TEST_F(CashCountScreenTest, F10WithoutAPersonCountingIsRefusedAtTheName) {
  Press({"2", keys::F(10)});
  Type("Eva");
  Press({keys::F(10)});
  std::vector<std::string> keyLines;
  t.console.onWait = [&](const TextScreen&) { keyLines.push_back(KeyLine()); };
  ASSERT_TRUE(Count(""));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->countedBy, "Eva");
  EXPECT_EQ(entry->pieces[0], 2);
  EXPECT_EQ(t.console.beeps, 1);
  // The note stands while the name is typed, and the keys come back when the field is left.
  ASSERT_EQ(keyLines.size(), 6u);
  EXPECT_EQ(keyLines[1].find("Bitte"), std::string::npos);
  for (std::size_t k = 2; k < keyLines.size(); ++k)
    EXPECT_NE(keyLines[k].find("Bitte eintragen, wer gezählt hat"), std::string::npos) << k;
  EXPECT_EQ(KeyLine().find("Bitte"), std::string::npos);
  EXPECT_NE(KeyLine().find("F10 = Fertig"), std::string::npos);
}

struct EscCase {
  const char* name;
  std::vector<KeyCode> keys;
  bool returned;    // the screen returned before the keys ran out
  bool counted;     // it returned a count
  bool asked;       // the question was shown
  int64_t pieces0;  // the 500s of the count
};

class CashCountEscTest : public CashCountScreenTest,
                         public ::testing::WithParamInterface<EscCase> {};

TEST_P(CashCountEscTest, EscAsksOnlyWhenSomethingWouldBeLost) {
  const EscCase& c = GetParam();
  Press(c.keys);
  EXPECT_EQ(Count(), c.returned);
  EXPECT_EQ(entry.has_value(), c.counted);
  if (entry) {
    EXPECT_EQ(entry->pieces[0], c.pieces0);
  }
  const bool asked = std::any_of(shown.begin(), shown.end(), [](const std::string& screen) {
    return screen.find("verwerfen ?  [J/N]") != std::string::npos;
  });
  EXPECT_EQ(asked, c.asked);
  // Whatever was answered, the question's window is gone.
  if (c.returned) {
    EXPECT_EQ(t.screen().windowLevel, 0);
    EXPECT_EQ(t.Row(12).find("verwerfen"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CashCountEscTest,
    ::testing::Values(
        EscCase{"nothing_typed", {keys::kEsc}, true, false, false, 0},
        EscCase{"typed_and_taken_back", {"5", keys::kBackspace, keys::kEsc}, true, false, false, 0},
        EscCase{"count_discarded", {"5", keys::kEsc, "j"}, true, false, true, 0},
        EscCase{"count_kept_with_n",
                {"5", keys::kEsc, "x", "N", "1", keys::F(10)},
                true,
                true,
                true,
                51},
        EscCase{
            "count_kept_with_esc", {"5", keys::kEsc, keys::kEsc, keys::F(10)}, true, true, true, 5},
        EscCase{"second_person_typed", {keys::kUp, "B", keys::kEsc, "J"}, true, false, true, 0},
        EscCase{"question_waits", {"5", keys::kEsc, "1", "q"}, false, false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct LimitCase {
  const char* name;
  std::vector<KeyCode> keys;
  int64_t ist;  // what was counted when the keys ran out
  int beeps;
};

class CashCountLimitTest : public CashCountScreenTest,
                           public ::testing::WithParamInterface<LimitCase> {};

// Ist may reach BALANCE_LIMIT but never pass it; the refused digit is not taken.
TEST_P(CashCountLimitTest, ADigitTakingIstBeyondTheLimitIsRefused) {
  const LimitCase& c = GetParam();
  Press(c.keys);
  Press({keys::F(10)});
  ASSERT_TRUE(Count());
  ASSERT_TRUE(entry);
  EXPECT_EQ(CountedTotal(entry->pieces), c.ist);
  EXPECT_EQ(t.console.beeps, c.beeps);
}

std::vector<KeyCode> Keys(std::vector<KeyCode> head, const std::string& digits) {
  for (char d : digits) head.push_back(KeyCode(1, d));
  return head;
}

std::vector<KeyCode> Then(std::vector<KeyCode> head, const std::vector<KeyCode>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CashCountLimitTest,
    ::testing::Values(LimitCase{"two_thousand_500s", Keys({}, "2000"), 10000000, 1},
                      LimitCase{"cents_up_to_the_limit", Keys(Down(14), "99999999"), 99999999, 0},
                      LimitCase{"cents_past_the_limit", Keys(Down(14), "9999999999"), 99999999, 2},
                      // 1999 x 500, 499 x 1 (a fifth digit refused), 99 x 0,01 (a third refused).
                      LimitCase{
                          "limit_reached_over_three_rows",
                          Then(Keys(Then(Keys({}, "1999"), Down(8)), "4999"), Keys(Down(6), "999")),
                          99999999, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys the screen has no use for, and what a terminal sends for keys and events it does not
// know, change nothing: the screen stays as it was, nothing beeps, the count is as typed.
TEST_F(CashCountScreenTest, StrayKeysAndSequencesDoNothing) {
  KeyDecoder decoder;
  // Shift+Tab, F12, Alt+PgUp, a device report, focus in and out, a mouse click, a paste's
  // brackets, a sequence with too many parameters and one cut off.
  decoder.Feed(
      "\x1b[Z\x1b[24~\x1b[5;3~\x1b[?1;2c\x1b[I\x1b[O\x1b[<0;12;5M\x1b[200~\x1b[201~"
      "\x1b[9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9;9~\x1b[");
  decoder.Flush();
  std::vector<KeyCode> stray = {keys::F(1),
                                keys::F(5),
                                keys::F(9),
                                keys::kAltF,
                                keys::kPgUp,
                                keys::kPgDn,
                                keys::kLeft,
                                keys::kRight,
                                keys::kHome,
                                keys::kEnd,
                                keys::kIns,
                                keys::kDel,
                                keys::kTab,
                                ExtendedKey(0x99),
                                "a",
                                "H",
                                "P",
                                "-",
                                ",",
                                "\x7f",
                                std::string(1, '\0')};
  while (decoder.HasKey()) stray.push_back(decoder.TakeKey());
  Press({"5"});
  Press(stray);
  // The same on "Gezählt von": the field editor takes no key of these as a letter but "aHP-,".
  Press({keys::kUp, keys::kUp, keys::F(1), keys::kAltF, keys::kPgUp, keys::kIns, keys::kIns,
         keys::kDown, keys::kDown, keys::F(10)});
  ASSERT_TRUE(Count());
  ASSERT_TRUE(entry);
  EXPECT_EQ(t.console.beeps, 0);
  EXPECT_EQ(entry->pieces[0], 5);
  EXPECT_EQ(CountedTotal(entry->pieces), 250000);
  EXPECT_EQ(entry->countedBy, "Anna");
  // The screen after the 5 and after the last stray key on the same field.
  ASSERT_GE(shown.size(), stray.size() + 2);
  EXPECT_EQ(shown[1], shown[stray.size() + 1]);
}

struct SollCase {
  const char* name;
  const char* monthName;
  const char* year;
  int day;
  int position;
  const char* label;  // row 12 from column 47
  const char* note;   // row 13
};

class CashCountSollTest : public CashCountScreenTest,
                          public ::testing::WithParamInterface<SollCase> {};

TEST_P(CashCountSollTest, SollNamesItsDayAndItsBooking) {
  const SollCase& c = GetParam();
  MonthHeader month = May();
  month.monthName = c.monthName;
  month.year = c.year;
  EXPECT_TRUE(t.RunUntilScriptEnds([&] {
    EnterCashCount(t.screen(), month, BookBalance{c.position, -250}, c.day, "Anna", TODAY);
  }));
  EXPECT_EQ(t.Text(12, 47, 76), std::string(c.label));
  EXPECT_EQ(t.Text(13, 47, 62), std::string(c.note));
  EXPECT_EQ(t.Text(6, 47, 76), "Monat: " + cp437::ToUtf8(month.monthName) + " " + c.year +
                                   std::string(30 - 8 - month.monthName.size() - 4, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CashCountSollTest,
    ::testing::Values(
        SollCase{"a_day", "Mai", "1994", 31, 12, "Soll am 31.05.1994       -2,50",
                 "(nach Buchung 12"},
        SollCase{"leap_day", "Februar", "1996", 29, 1, "Soll am 29.02.1996       -2,50",
                 "(nach Buchung 1)"},
        SollCase{"no_day", "Mai", "1994", 0, 0, "Soll                     -2,50",
                 "(Anfangsbestand)"},
        // A day the month lacks, or a month name the calendar does not know: the day alone.
        SollCase{"day_the_month_lacks", "Februar", "1995", 30, 3, "Soll am 30.              -2,50",
                 "(nach Buchung 3)"},
        SollCase{"unknown_month", "Kasse", "1994", 5, 3, "Soll am 5.               -2,50",
                 "(nach Buchung 3)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CashCountScreenTest, LongHeaderTextsStayInTheirWindow) {
  MonthHeader month = May();
  month.accountName = std::string(45, 'K');
  month.monthName = std::string(20, 'M');
  month.year = "19941994";
  EXPECT_TRUE(
      t.RunUntilScriptEnds([&] { EnterCashCount(t.screen(), month, soll, 12, "Anna", TODAY); }));
  EXPECT_EQ(t.Text(4, 45, 80), "█ Konto: " + std::string(23, 'K') + " █▒▒");
  EXPECT_EQ(t.Text(6, 45, 80), "█ Monat: " + std::string(20, 'M') + " 19 █▒▒");
  // Without a month the calendar knows, the day stands alone.
  EXPECT_EQ(t.Text(12, 47, 58), "Soll am 12. ");
}

}  // namespace
