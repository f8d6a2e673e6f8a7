/*
 * Runs the editor's key loop on prepared months and checks key assignment, movement, scrolling,
 * the page number and the way out through the leaving prompt. Month builds the ledger, places the
 * cursor and draws the table; Keys then feeds the loop and expects it to be still waiting when the
 * keys are used up. A later call of Keys enters the loop afresh on the state the earlier one left,
 * so a prompt that was open has to be opened again.
 */
#include "editor/editor.h"

#include <gtest/gtest.h>

#include "editor/booking_table.h"
#include "platform/cp437.h"
#include "support/months.h"
#include "support/test_program.h"

namespace {

// A configured program on the booking screen.
struct Editing {
  Editing() { t.StartLikeConfigured(); }

  // A month of count bookings of 1.00 each with the cursor on booking `current` in `row`.
  void Month(int count, int current, int row) {
    Ledger& l = t.p().ledger;
    std::vector<EnteredBooking> entries;
    for (int n = 1; n <= count; ++n) entries.push_back({100, 1, "T" + std::to_string(n)});
    // The header is taken over except for the page number, and read before the ledger is replaced
    // below.
    MonthHeader header = l.header();
    header.firstPage = 1;
    l = MonthOf(std::move(header), entries);
    t.p().editor.currentBooking = static_cast<int16_t>(current);
    t.p().editor.cursorRow = static_cast<int16_t>(row);
    ShowTableRows(t.desk(), TopBooking(t.desk()));
  }
  void Keys(std::initializer_list<KeyCode> keys) {
    t.console.Press(keys);
    EXPECT_TRUE(t.RunUntilScriptEnds([&] { RunLedgerEditor(t.desk()); }));
  }
  // Booking numbers shown in rows 11 to 15 ("-" for a blank line), the cursor row as "*".
  std::string Shown() {
    std::string out;
    for (int row = 11; row <= 15; ++row) {
      // The marker [+/-] covers the number in this row, and std::stoi would throw on it, so the
      // row is recognised by the cursor position.
      if (row == t.p().editor.cursorRow) {
        out += "*";
      } else {
        const std::string number = t.Text(row, 2, 6);
        out += number == "     " ? "-" : std::to_string(std::stoi(number));
      }
      out += row < 15 ? " " : "";
    }
    return out;
  }
  TestProgram t;
};

// Editing is a type of its own so that a table of cases can build a fresh program per case instead
// of sharing that of the fixture.
class EditorTest : public ::testing::Test, public Editing {};

TEST_F(EditorTest, KeysAndTheirAlternatives) {
  // Capital H means up, but the small h fed in below is passed over: letters are compared as
  // typed.
  const std::pair<KeyCode, int> cases[] = {
      {"-", CMD_EXPENSE},     {"+", CMD_INCOME},    {keys::kUp, CMD_UP},
      {"8", CMD_UP},          {"H", CMD_UP},        {keys::kDown, CMD_DOWN},
      {"2", CMD_DOWN},        {"P", CMD_DOWN},      {keys::kPgUp, CMD_PAGE_UP},
      {"9", CMD_PAGE_UP},     {"I", CMD_PAGE_UP},   {keys::kPgDn, CMD_PAGE_DOWN},
      {"3", CMD_PAGE_DOWN},   {"Q", CMD_PAGE_DOWN}, {keys::kIns, CMD_INSERT},
      {"0", CMD_INSERT},      {"R", CMD_INSERT},    {keys::kDel, CMD_DELETE},
      {".", CMD_DELETE},      {"S", CMD_DELETE},    {keys::kEsc, CMD_LEAVE},
      {keys::F(1), CMD_HELP},
  };
  for (const auto& [key, code] : cases) {
    // Keys without a command are passed over.
    t.console.Press({"x", "h", keys::kEnter, keys::F(2), keys::kLeft, key});
    EXPECT_EQ(ReadEditorKey(t.desk()), code)
        << "key of length " << key.size() << " last " << key.back();
    EXPECT_TRUE(t.console.script.empty());
  }
}

TEST_F(EditorTest, MovementAtTheEdgesOfSmallMonths) {
  struct Case {
    const char* what;
    int count, current, row;
    KeyCode key;
    int newCurrent;
    const char* shown;
  };
  // Paging keeps the cursor row and moves by five bookings. From 3 of 7 that would be 8, so it
  // stops at 7. From 4 in row 12 the top booking is 3; it can go back no further than 1, which
  // puts the cursor on 2. Below 999 bookings the cursor can also stand one past the last.
  const Case cases[] = {
      {"empty month: up", 0, 1, 11, keys::kUp, 1, "* - - - -"},
      {"empty month: down", 0, 1, 11, keys::kDown, 1, "* - - - -"},
      {"empty month: page down", 0, 1, 11, keys::kPgDn, 1, "* - - - -"},
      {"empty month: page up", 0, 1, 11, keys::kPgUp, 1, "* - - - -"},
      {"down from the last booking", 3, 3, 13, keys::kDown, 4, "1 2 3 * -"},
      {"down from the empty line", 3, 4, 14, keys::kDown, 4, "1 2 3 * -"},
      {"up from booking 1", 3, 1, 11, keys::kUp, 1, "* 2 3 - -"},
      {"up in row 11 scrolls", 9, 6, 11, keys::kUp, 5, "* 6 7 8 9"},
      {"down in row 15 scrolls", 9, 5, 15, keys::kDown, 6, "2 3 4 5 *"},
      {"page down stops at the last booking", 7, 3, 13, keys::kPgDn, 7, "5 6 * - -"},
      {"page down on the empty line", 7, 8, 11, keys::kPgDn, 8, "* - - - -"},
      {"page up stops at the top", 9, 4, 12, keys::kPgUp, 2, "1 * 3 4 5"},
      {"page up by five", 20, 15, 13, keys::kPgUp, 10, "8 9 * 11 12"},
      {"full month: no empty line", 999, 999, 15, keys::kDown, 999, "995 996 997 998 *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Editing e;
    e.Month(c.count, c.current, c.row);
    e.Keys({c.key});
    EXPECT_EQ(e.t.p().editor.currentBooking, c.newCurrent);
    EXPECT_EQ(e.Shown(), c.shown);
    EXPECT_EQ(e.t.Text(e.t.p().editor.cursorRow, 2, 6), "[+/-]");
  }
}

TEST_F(EditorTest, PageIndicatorFollowsTheCursor) {
  Month(60, 28, 15);
  // Month sets the first page to 1, so this has to come after it.
  t.p().ledger.firstPage = 3;
  Keys({keys::kDown});
  EXPECT_EQ(t.Text(6, 10, 13), "   4");
  Keys({keys::kUp});
  EXPECT_EQ(t.Text(6, 10, 13), "   3");
  Keys({keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn});
  // 28 + 6 times 5 = 58, and (58 - 1) / 28 gives 2 full pages, so the page is 3 + 2 = 5.
  EXPECT_EQ(t.p().editor.currentBooking, 58);
  EXPECT_EQ(t.Text(6, 10, 13), "   5");
}

TEST_F(EditorTest, LeavingPromptGoesBackOrSaves) {
  Month(3, 2, 12);
  Keys({keys::kEsc});
  EXPECT_EQ(t.Text(24, 17, 64), "Esc = Zurück zum buchen            S = Speichern");
  EXPECT_EQ(t.Text(12, 2, 6), "   2 ");  // number restored, no marker while the prompt waits

  // Other keys are ignored; Esc goes back to the same line.
  Keys({keys::kEsc, "x", keys::kDown, keys::kEsc});
  EXPECT_EQ(t.Text(24, 28, 54), "Esc = Ende       F1 = Hilfe");
  EXPECT_EQ(t.Text(12, 2, 6), "[+/-]");
  EXPECT_EQ(t.p().editor.currentBooking, 2);

  // A cancelled save dialog brings the prompt back.
  Keys({keys::kEsc, "s", keys::kEsc, keys::kEsc});
  EXPECT_EQ(t.Text(24, 17, 64), "Esc = Zurück zum buchen            S = Speichern");

  // A save ends the editor.
  t.console.Press({keys::kEsc, "S"});
  t.console.Type("JUNI94\r");
  EXPECT_FALSE(t.RunUntilScriptEnds([&] { RunLedgerEditor(t.desk()); }));
  // The account name is empty in this month, so the file starts with a bare line end, followed by
  // page 1.
  EXPECT_EQ(t.ReadHostFile("JUNI94.SAL").substr(0, 5), "\r\n 1 ");
}

}  // namespace
