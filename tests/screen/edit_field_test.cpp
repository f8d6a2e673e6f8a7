/*
 * These tests run the field editor against a scripted console: keys are queued first, then
 * EditField reads them until an exit key ends the edit. What the editor leaves behind is checked
 * in three places: the returned text, the exit key and the screen cells. Most behaviour sits in
 * one table of cases that Run plays through on a shared screen, while the other tests look at the
 * accepted characters, the colours and cursor, and text longer than the field. A script without an
 * exit key ends in ScriptExhausted.
 */
#include "screen/edit_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/test_console.h"

namespace {

constexpr int kRow = 4;
constexpr int kFirst = 12;

// One edit from start to finish: the field's state before the call, the keys pressed, and the text
// and exit key that must come back.
struct Case {
  const char* name;
  int width;
  std::string shown;    // what the screen shows in the field before the call
  std::string initial;  // the text argument
  // Held as a plain int and cast at the call, so that a row can also pass 0, a mode in which
  // letters are not typed.
  int mode;
  // Counts from 1 inside the field: 3 in a field that starts in column 12 is screen column 14.
  int cursorPos;
  // Empty leaves the editor its default, in which Enter ends the edit while Esc and F1 do not.
  KeyCode exitKeys;
  std::vector<KeyCode> keys;
  std::string expectText;
  KeyCode expectExit;
};

KeyCode K(const char* s) {
  return KeyCode(s);
}

class EditFieldTest : public ::testing::Test {
 protected:
  // Must be declared before the screen, which is constructed from it; members are initialised in
  // order of declaration.
  TestConsole console;
  Screen s{console};

  // The exit argument works in both directions: it carries the allowed exit keys in and the key
  // that ended the edit out. The text does the same with the initial and the edited content.
  std::string Run(const Case& c, KeyCode& exit) {
    // The cases share one screen, so without this the field of the previous case would still be
    // there, and an empty initial text takes over what the screen shows.
    s.ClearScreen();
    s.PrintAt(kRow, kFirst, c.shown, 7, 0);
    for (const auto& k : c.keys) console.Press(k);
    std::string text = c.initial;
    exit = c.exitKeys;
    // The last column is inclusive: width 3 gives columns 12 to 14.
    EditField(s, kRow, kFirst, kFirst + c.width - 1, text, 14, 1, exit,
              static_cast<InputMode>(c.mode), c.cursorPos);
    return text;
  }
  // Reads the cells back as raw screen bytes, trailing blanks included, so that the result can be
  // compared with a padded text.
  std::string Field(int width) const {
    std::string out;
    for (int c = kFirst; c < kFirst + width; ++c)
      out += static_cast<char>(s.ReadScreenChar(kRow, c));
    return out;
  }
};

// The cursor stays on the last column once it gets there, so a, b, c, d typed into three columns
// leave "abd". In insert mode the characters to the right move along and the one in the last
// column drops out: x typed at position 2 of "abc" gives "axb" in a field of three.
TEST_F(EditFieldTest, EditingKeysAndModes) {
  const KeyCode enter = keys::kEnter, esc = keys::kEsc, bs = keys::kBackspace;
  const KeyCode left = keys::kLeft, right = keys::kRight, ins = keys::kIns, del = keys::kDel;
  // Exit keys are joined into one string. F1 has the scan code of the semicolon, so the row with
  // F1 as exit key types a semicolon first to show that the plain character does not end the edit.
  const KeyCode enterEsc = enter + esc;
  // Two rows are worth tracing. Insert, Esc, x, y, left, left, z gives "zy": Esc blanks the field,
  // returns to its first column and ends insert mode, otherwise z would give "zxy". In digit mode,
  // M, S, R, 7 on "123" gives "173": M moves right to the 2, S deletes it, R turns insert on and 7
  // goes in before the 3. In decimal mode a comma is stored as a point, and a second separator is
  // ignored.
  const Case cases[] = {
      {"typed text",
       45,
       "",
       "",
       INPUT_TEXT,
       1,
       "",
       {K("G"), K("i"), K("r"), K("o"), enter},
       "Giro",
       enter},
      {"last column is overwritten",
       3,
       "",
       "",
       INPUT_TEXT,
       1,
       "",
       {K("a"), K("b"), K("c"), K("d"), enter},
       "abd",
       enter},
      {"insert in a wide field",
       10,
       "abc",
       "",
       INPUT_TEXT,
       2,
       "",
       {ins, K("x"), enter},
       "axbc",
       enter},
      {"insert loses the last column",
       3,
       "abc",
       "",
       INPUT_TEXT,
       2,
       "",
       {ins, K("x"), enter},
       "axb",
       enter},
      {"insert toggles back to overwrite",
       10,
       "abc",
       "",
       INPUT_TEXT,
       2,
       "",
       {ins, ins, K("x"), enter},
       "axc",
       enter},
      {"backspace closes up",
       10,
       "abc",
       "",
       INPUT_TEXT,
       3,
       "",
       {bs, ins, K("#"), enter},
       "a#c",
       enter},
      {"backspace in first column",
       10,
       "abc",
       "",
       INPUT_TEXT,
       1,
       "",
       {bs, K("#"), enter},
       "#bc",
       enter},
      {"del under the cursor", 10, "abc", "", INPUT_TEXT, 1, "", {del, enter}, "bc", enter},
      {"del in last column", 3, "abc", "", INPUT_TEXT, 3, "", {del, enter}, "ab", enter},
      {"esc blanks and leaves insert",
       10,
       "abc",
       "",
       INPUT_TEXT,
       3,
       "",
       {ins, esc, K("x"), K("y"), left, left, K("z"), enter},
       "zy",
       enter},
      {"esc then enter is empty", 10, "abc", "", INPUT_TEXT, 2, "", {esc, enter}, "", enter},
      {"esc as exit key keeps the text",
       10,
       "abc",
       "",
       INPUT_TEXT,
       2,
       enterEsc,
       {K("x"), esc},
       "axc",
       esc},
      {"initial text replaces the screen",
       10,
       "zzzzzzzzzz",
       "ab",
       INPUT_TEXT,
       1,
       "",
       {enter},
       "ab",
       enter},
      {"empty text keeps what is shown", 10, "123", "", INPUT_DIGITS, 1, "", {enter}, "123", enter},
      {"right over blanks in text mode",
       10,
       "ab",
       "",
       INPUT_TEXT,
       1,
       "",
       {right, right, right, right, right, K("#"), enter},
       "ab   #",
       enter},
      {"right stops at last column",
       3,
       "",
       "",
       INPUT_TEXT,
       1,
       "",
       {right, right, right, right, K("#"), enter},
       "  #",
       enter},
      {"leading blanks are kept",
       10,
       "",
       "  ab",
       INPUT_TEXT,
       1,
       "",
       {right, right, right, right, right, right, enter},
       "  ab",
       enter},
      {"left and capital K in text mode",
       10,
       "abc",
       "",
       INPUT_TEXT,
       3,
       "",
       {left, K("K"), enter},
       "aKc",
       enter},
      {"digits only",
       10,
       "",
       "",
       INPUT_DIGITS,
       1,
       "",
       {K("1"), K("a"), K("-"), K("2"), enter},
       "12",
       enter},
      {"right stops at first blank after digits",
       10,
       "12",
       "",
       INPUT_DIGITS,
       1,
       "",
       {right, right, right, right, K("9"), enter},
       "129",
       enter},
      {"capital K moves left in digits",
       10,
       "12",
       "",
       INPUT_DIGITS,
       3,
       "",
       {K("K"), K("9"), enter},
       "19",
       enter},
      {"capital M, R, S act as keys in digits",
       10,
       "123",
       "",
       INPUT_DIGITS,
       1,
       "",
       {K("M"), K("S"), K("R"), K("7"), enter},
       "173",
       enter},
      {"decimal comma becomes point",
       10,
       "",
       "",
       INPUT_DECIMAL,
       1,
       "",
       {K("1"), K("2"), K(","), K("5"), K("."), K(","), K("0"), enter},
       "12.50",
       enter},
      {"decimal point already shown",
       10,
       "3.1",
       "",
       INPUT_DECIMAL,
       4,
       "",
       {K("."), K("4"), enter},
       "3.14",
       enter},
      {"f1 is no exit by default",
       10,
       "",
       "",
       INPUT_TEXT,
       1,
       "",
       {keys::F(1), K("a"), enter},
       "a",
       enter},
      {"f1 as exit key",
       10,
       "",
       "",
       INPUT_TEXT,
       1,
       enter + keys::F(1),
       {K(";"), keys::F(1)},
       ";",
       keys::F(1)},
      {"other keys do nothing",
       10,
       "ab",
       "",
       INPUT_TEXT,
       1,
       "",
       {keys::kUp, keys::kDown, keys::kPgUp, keys::kHome, keys::kEnd, keys::kTab, K("#"), enter},
       "#b",
       enter},
      {"cursor position in last column",
       27,
       "",
       "",
       INPUT_TEXT,
       27,
       "",
       {K("x"), enter},
       std::string(26, ' ') + "x",
       enter},
      {"unknown mode edits but types nothing",
       10,
       "ab",
       "",
       0,
       1,
       "",
       {K("x"), K("M"), K("S"), enter},
       "a",
       enter},
      {"umlauts are typed",
       10,
       "",
       "",
       INPUT_TEXT,
       1,
       "",
       {K("\x84"), K("\xE1"), K("\xE6"), enter},
       "\x84\xE1\xE6",
       enter},
  };
  for (const auto& c : cases) {
    KeyCode exit;
    std::string text = Run(c, exit);
    EXPECT_EQ(text, c.expectText) << c.name;
    EXPECT_EQ(exit, c.expectExit) << c.name;
    // Keys left over mean that the editor returned too early.
    EXPECT_TRUE(console.script.empty()) << c.name;
    // The checks above do not stop the loop, so leftover keys would otherwise run into the next
    // case.
    console.script.clear();
    // The screen keeps the edited field, padded to its width.
    std::string shown = c.expectText;
    // The returned text has its trailing blanks trimmed, but the cells of the field remain.
    shown.resize(static_cast<std::size_t>(c.width), ' ');
    EXPECT_EQ(Field(c.width), shown) << c.name;
  }
}

// Types every single byte except 0 and Enter into an empty field and collects those that end up in
// the text.
TEST_F(EditFieldTest, TextSetIsPrintableAsciiPlusElevenCharacters) {
  std::string set;
  for (int b = 1; b < 256; ++b) {
    // Byte 13 is Enter itself: it would end the edit at once and leave the queued Enter for the
    // next round.
    if (b == 13) continue;
    s.ClearScreen();
    console.Press({KeyCode(1, static_cast<char>(b)), keys::kEnter});
    std::string text;
    KeyCode exit;
    EditField(s, kRow, 1, 3, text, 7, 0, exit, INPUT_TEXT, 1);
    if (!text.empty()) set += static_cast<char>(b);
  }
  // The set was collected in ascending byte order, so the expected bytes must be listed in that
  // order too.
  std::string expected;
  for (int b = 33; b <= 126; ++b) expected += static_cast<char>(b);  // a typed blank trims away
  expected += "\x81\x84\x8E\x94\x99\x9A\xE1\xE6\xF8\xFC\xFD";
  EXPECT_EQ(set, expected);
}

TEST_F(EditFieldTest, FieldColoursAndCursor) {
  s.PrintAt(kRow, kFirst, "123", 7, 0);
  // Hidden beforehand, so that a visible cursor further down can come only from the editor.
  s.text.cursorVisible = false;
  console.Press({keys::kRight});
  std::string text;
  KeyCode exit;
  // The script runs out while the editor waits: the screen shown then has the cursor in the field.
  EXPECT_THROW(EditField(s, kRow, kFirst, kFirst + 9, text, 14, 1, exit, INPUT_DIGITS, 1),
               ScriptExhausted);
  EXPECT_TRUE(console.lastShown.cursorVisible);
  EXPECT_EQ(console.lastShown.cursorRow, kRow);
  // One step right from the first column, the effect of the single key in the script.
  EXPECT_EQ(console.lastShown.cursorCol, kFirst + 1);
  // Attributes hold the background in the high four bits and the foreground in the low ones: 14 on
  // 1 is 0x1E.
  for (int c = kFirst; c <= kFirst + 9; ++c)
    EXPECT_EQ(console.lastShown.At(kRow, c).attr, 0x1E) << c;
  EXPECT_EQ(console.lastShown.At(kRow, kFirst + 10).attr, 0x07);

  console.Press({keys::kEnter});
  // The text is still empty, so the digits on the screen become the content.
  EditField(s, kRow, kFirst, kFirst + 9, text, 14, 1, exit, INPUT_DIGITS, 1);
  EXPECT_FALSE(s.text.cursorVisible);
  EXPECT_EQ(text, "123");
}

// The field has four columns, 12 to 15, so the text is cut to "abcd" and column 16 must stay
// blank.
TEST_F(EditFieldTest, OverlongInitialTextStaysInsideTheField) {
  s.ClearScreen();
  console.Press({keys::kEnter});
  std::string text = "abcdefgh";
  KeyCode exit;
  EditField(s, kRow, kFirst, kFirst + 3, text, 7, 0, exit, INPUT_TEXT, 1);
  EXPECT_EQ(text, "abcd");
  EXPECT_EQ(s.ReadScreenChar(kRow, kFirst + 4), ' ');
}

}  // namespace
