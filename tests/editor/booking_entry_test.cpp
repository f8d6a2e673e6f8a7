/*
 * Drives the booking editor with queued keys and checks what an entered amount, day and text leave
 * in the ledger, on the screen and in the cursor position. A BookingDesk gets a month, a cursor
 * and a command, then the keys, and Run consumes them afterwards. Completes tells whether Run
 * returned without asking for a key beyond the queued ones, so a false result is the way to look
 * at a window that is still waiting. Amounts are whole hundredths: 5000 is shown as 50.00.
 */
#include <gtest/gtest.h>

#include "booking_desk.h"
#include "dialogs/function_key_menu.h"
#include "platform/cp437.h"

namespace {

TEST(EnterBooking, AppendOnEmptyLineTakesPreviousDayAndMovesToNewLine) {
  for (const char* dayKeys : {"\r", "0\r"}) {
    SCOPED_TRACE(dayKeys);
    BookingDesk d;
    d.Month(10000, {{2000, 3, "Lohn"}, {-500, 5, "Brot"}, {-1000, 9, "Kino"}});
    d.CursorOn(4, 14, CMD_INCOME);
    d.Type("5000\r");
    d.Type(dayKeys);
    d.Type("Miete\r");
    EditorExit result{};
    ASSERT_TRUE(d.Completes([&] { result = d.Run(); }));

    EXPECT_EQ(result, EditorExit::Stay);
    EXPECT_EQ(d.ledger().bookingCount(), 4);
    EXPECT_EQ(d.ledger().booking(4).amount, 5000);
    EXPECT_EQ(d.ledger().booking(4).day, 9);
    EXPECT_EQ(d.ledger().booking(4).text, "Miete");
    EXPECT_EQ(d.ledger().booking(4).balance, 15500);
    EXPECT_EQ(d.Line(14), "   4 |     50.00|          |     155.00| 9|Miete");
    EXPECT_EQ(d.editor().currentBooking, 5);
    EXPECT_EQ(d.editor().cursorRow, 15);
  }
}

// The sign comes from the command, not from the typed digits: 1000 under CMD_EXPENSE is stored as
// -1000. The change must also reach booking 2, whose balance goes from 1500 to -1000 - 500 =
// -1500.
TEST(EnterBooking, ReenteringIncomeAsExpenseOffersOldDayAndText) {
  BookingDesk d;
  d.Month(0, {{2000, 12, "Lohn"}, {-500, 13, "Brot"}});
  d.CursorOn(1, 11, CMD_EXPENSE);
  d.Type("1000\r");  // amount
  d.Type("\r");      // the old day stands in the field
  d.Type("X\r");     // the cursor starts after the old text
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));

  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{-1000, -500}));
  EXPECT_EQ(d.Balances(), (std::vector<int32_t>{0, -1000, -1500}));
  EXPECT_EQ(d.ledger().booking(1).day, 12);
  EXPECT_EQ(d.ledger().booking(1).text, "LohnX");
  EXPECT_EQ(d.Line(11), "   1 |          |     10.00|     -10.00|12|LohnX");
  EXPECT_EQ(d.Line(12), "   2 |          |      5.00|     -15.00|13|Brot");
  EXPECT_EQ(d.editor().currentBooking, 2);
}

TEST(EnterBooking, AmountCannotBeLeftEmptyOrZero) {
  BookingDesk d;
  d.Month(0, {});
  d.CursorOn(1, 11, CMD_INCOME);
  d.Type("\x1b\r");  // Esc only clears the field, Enter on it asks again
  d.Type("00\r");
  // The literal is split because a hex escape takes in as many hex digits as follow: written
  // together, the 7 would become part of the escape and Esc would be lost.
  d.Type(
      "\x1b"
      "7\r");
  d.Type("5\r\r");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{7}));
  EXPECT_EQ(d.ledger().booking(1).day, 5);
}

// With no earlier booking there is no day to take over, so an empty field or 0, which work further
// down a month, are refused here. 32 is just above the range and 31 its upper end.
TEST(EnterBooking, DayOnFirstBookingMustBeOneToThirtyOne) {
  BookingDesk d;
  d.Month(0, {});
  d.CursorOn(1, 11, CMD_INCOME);
  d.Type("100\r");
  d.Type("\r");   // no booking before: asked again
  d.Type("0\r");  // likewise
  d.Type(
      "\x1b"
      "32\r");  // out of range
  d.Type(
      "\x1b"
      "31\r");
  d.Type("\r");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.ledger().booking(1).day, 31);
  EXPECT_EQ(d.ledger().booking(1).text, "");
  EXPECT_EQ(d.Line(11), "   1 |      1.00|          |       1.00|31|");
}

// One amount that would push a balance past 99999999 or -99999999. Month and cursor describe the
// state before the keys; subject and excess are the two lines of the window that vary.
struct RefusalCase {
  const char* name;
  int32_t opening;
  std::vector<EnteredBooking> month;
  int booking, row;
  int16_t command;
  const char* amountKeys;
  const char* subject;  // window row 3
  const char* excess;   // window row 5
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
  *os << c.name;
}

class EnterBookingRefusal : public ::testing::TestWithParam<RefusalCase> {};

// The first desk stops inside the open window, so the second starts from the same month again with
// Esc added to the keys.
TEST_P(EnterBookingRefusal, ShowsWindowAndRestoresTheMonth) {
  const RefusalCase& c = GetParam();

  // First look at the window while it waits for Esc.
  {
    BookingDesk d;
    d.Month(c.opening, c.month);
    d.CursorOn(c.booking, c.row, c.command);
    d.Type(c.amountKeys);
    ASSERT_FALSE(d.Completes([&] { d.Run(); }));
    // The window text starts in screen row 17, so its rows 3 and 5 are screen rows 19 and 21.
    EXPECT_EQ(d.Inner(17),
              cp437::ToUtf8("Diese Buchung kann nicht durchgeführt werden, weil sonst"_cp));
    EXPECT_EQ(d.Inner(19), c.subject);
    EXPECT_EQ(d.Inner(21), c.excess);
    EXPECT_EQ(d.t.Attr(c.row, 3), MakeAttribute(12 + 16, 0));  // the number blinks red
    EXPECT_EQ(d.t.console.beeps, 1);
  }

  // Then Esc: the month is as it was and the entry is over.
  BookingDesk d;
  d.Month(c.opening, c.month);
  d.CursorOn(c.booking, c.row, c.command);
  // Taken before the run, since a refused entry has to give back the balances of later bookings
  // too and not just the amount under the cursor.
  const std::vector<int32_t> amounts = d.Amounts(), balances = d.Balances();
  d.Type(c.amountKeys);
  d.Type("\x1b");
  EditorExit result{};
  ASSERT_TRUE(d.Completes([&] { result = d.Run(); }));
  EXPECT_EQ(result, EditorExit::Stay);
  EXPECT_EQ(d.Amounts(), amounts);
  EXPECT_EQ(d.Balances(), balances);
  EXPECT_EQ(d.ledger().bookings.size(), c.month.size());  // nothing left of the taken-back one
  EXPECT_EQ(d.editor().currentBooking, c.booking);
  EXPECT_EQ(d.p().screen.windowLevel, 0);
  EXPECT_EQ(d.t.Row(17).find("Diese Buchung"), std::string::npos);
}

// The excess is the distance from the limit to the balance that would result. In the first case
// -50000001 - 49999999 = -100000000 lies 1 beyond -99999999, though booking 1 itself would fit, so
// the window speaks of a later booking. In the third 99999000 + 500 + 99999999 = 199999499 is
// 99999500 too much, shown as 999995.00. In the last -99999000 - 1050 = -100000050 is 51 too low.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnterBookingRefusal,
    ::testing::Values(RefusalCase{"LaterBookingTooSmall",
                                  0,
                                  {{-50000000, 1, "A"}, {-49999999, 2, "B"}},
                                  1,
                                  11,
                                  CMD_EXPENSE,
                                  "50000001\r",
                                  "bei einer der nachfolgenden Buchungen der Bestand",
                                  "um den Betrag von 0.01 zu klein werden würde."},
                      RefusalCase{"LastBookingTooLarge",
                                  99999000,
                                  {{500, 1, "A"}},
                                  1,
                                  11,
                                  CMD_INCOME,
                                  "1000\r",
                                  "der Bestand",
                                  "um den Betrag von 0.01 zu Groß werden würde."},
                      RefusalCase{"NewBookingTooLargeDisappears",
                                  99999000,
                                  {{500, 1, "A"}},
                                  2,
                                  12,
                                  CMD_INCOME,
                                  "99999999\r",
                                  "der Bestand",
                                  "um den Betrag von 999995.00 zu Groß werden würde."},
                      RefusalCase{"NewExpenseTooSmallDisappears",
                                  -99999000,
                                  {},
                                  1,
                                  11,
                                  CMD_EXPENSE,
                                  "1050\r",
                                  "der Bestand",
                                  "um den Betrag von 0.51 zu klein werden würde."}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a booking that had nothing before goes again after a refused amount. One that a file
// gave an amount of 0 but a day or a text stays with both.
TEST(EnterBooking, RefusedAmountTakesAwayOnlyAnEmptyBooking) {
  BookingDesk d;
  // The 1000 would lift booking 1 to 99999000 + 1000 = 100000000, one above the limit. Its old
  // amount is 0, the same as in a booking just begun, so day and text have to decide whether it
  // goes.
  d.Month(99999000, {{0, 4, "Notiz"}, {500, 5, "B"}});
  d.CursorOn(1, 11, CMD_INCOME);
  d.Type("1000\r\x1b");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.ledger().bookingCount(), 2);
  EXPECT_EQ(d.Amounts(), (std::vector<int32_t>{0, 500}));
  EXPECT_EQ(d.ledger().booking(1).day, 4);
  EXPECT_EQ(d.ledger().booking(1).text, "Notiz");
  EXPECT_EQ(d.Line(11), "   1 |      0.00|          | 999,990.00| 4|Notiz");
}

// One press of a function key in the text field. A * at the end of its text closes the field like
// Enter, and the keys queued after it stay unread; without the * the field stays open and takes
// them.
struct MacroCase {
  const char* name;
  const char* typed;  // typed into the empty text field before the key
  std::vector<KeyCode> before;
  int key;
  const char* macro;
  const char* text;      // the booking text afterwards
  std::size_t keysLeft;  // of the trailing "X", Enter
};

void PrintTo(const MacroCase& c, std::ostream* os) {
  *os << c.name;
}

class EnterBookingMacro : public ::testing::TestWithParam<MacroCase> {};

TEST_P(EnterBookingMacro, AppendsFunctionKeyText) {
  const MacroCase& c = GetParam();
  BookingDesk d;
  // The table of texts starts at 0 while function keys are counted from 1, so F10 uses index 9.
  d.p().functionKeyText[static_cast<std::size_t>(c.key - 1)] = c.macro;
  d.Month(0, {});
  d.CursorOn(1, 11, CMD_INCOME);
  d.Type("100\r5\r");
  d.Type(c.typed);
  for (const KeyCode& k : c.before) d.Press(k);
  d.Press(keys::F(c.key));
  d.Type("X\r");
  // With the trailing keys left over, the entry ended at the function key.
  bool completed = d.Completes([&] { d.Run(); });
  EXPECT_TRUE(completed || c.keysLeft == 0);
  EXPECT_EQ(d.ledger().booking(1).text, c.text);
  EXPECT_EQ(d.t.console.script.size(), c.keysLeft);
  EXPECT_EQ(d.Line(11).substr(d.Line(11).rfind('|') + 1), c.text);
}

// A plain text leaves the field open, so Miete is followed by the typed X. Two steps to the left
// do not change where De goes. The last case has 20 characters in the field and room for 27, so
// just the first 7 digits fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnterBookingMacro,
    ::testing::Values(MacroCase{"StarCompletes", "", {}, 3, "Miete*", "Miete", 2},
                      MacroCase{"PlainKeepsFieldOpen", "", {}, 3, "Miete", "MieteX", 0},
                      MacroCase{"StarAloneActsLikeEnter", "Abc", {}, 1, "*", "Abc", 2},
                      MacroCase{"EmptyLeavesTextAndField", "Abc", {}, 2, "", "AbcX", 0},
                      MacroCase{"AppendedAtTheEndWhereverTheCursor",
                                "Abc",
                                {keys::kLeft, keys::kLeft},
                                10,
                                "De*",
                                "AbcDe",
                                2},
                      MacroCase{"CutTo27Characters",
                                "ABCDEFGHIJKLMNOPQRST",
                                {},
                                10,
                                "0123456789*",
                                "ABCDEFGHIJKLMNOPQRST0123456",
                                2}),
    [](const auto& info) { return std::string(info.param.name); });

// The second Enter keeps the old day 4. Esc empties the text field without ending the entry, and
// the Enter after it stores the empty text in place of the old one.
TEST(EnterBooking, EscInTextFieldBlanksTheText) {
  BookingDesk d;
  d.Month(0, {{100, 4, "Alter Text"}});
  d.CursorOn(1, 11, CMD_INCOME);
  d.Type("200\r\r\x1b\r");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.ledger().booking(1).text, "");
  EXPECT_EQ(d.Line(11), "   1 |      2.00|          |       2.00| 4|");
}

// Text already typed has to survive the menu: after Esc closes it, the c goes behind Ab. The first
// block stops while the menu is still open.
TEST(EnterBooking, AltFOpensFunctionKeyMenuAndComesBackToTheText) {
  {
    BookingDesk d;
    d.Month(0, {});
    d.CursorOn(1, 11, CMD_INCOME);
    d.Type("100\r5\rAb");
    d.Press(keys::kAltF);
    ASSERT_FALSE(d.Completes([&] { d.Run(); }));
    EXPECT_EQ(d.t.Text(9, 28, 52), cp437::ToUtf8("1 = Tastenbelegung ändern"_cp));
  }
  BookingDesk d;
  d.Month(0, {});
  d.CursorOn(1, 11, CMD_INCOME);
  d.Type("100\r5\rAb");
  d.Press(keys::kAltF);
  d.Type(
      "\x1b"
      "c\r");
  ASSERT_TRUE(d.Completes([&] { d.Run(); }));
  EXPECT_EQ(d.ledger().booking(1).text, "Abc");
}

// 999 is the highest booking number, so after it there is no empty line for the cursor to go to,
// and the prompt for leaving opens by itself.
TEST(EnterBooking, Booking999OpensTheLeavingPrompt) {
  auto fullMonthBut999 = [](BookingDesk& d) {
    d.Month(0, std::vector<EnteredBooking>(998, EnteredBooking{1, 1, "x"}));
    d.CursorOn(999, 15, CMD_INCOME);
    d.Type("100\r\r\r");
  };
  {
    BookingDesk d;
    fullMonthBut999(d);
    ASSERT_FALSE(d.Completes([&] { d.Run(); }));
    EXPECT_EQ(d.Inner(24, 1, 80), "Esc = Zurück zum buchen            S = Speichern");
  }
  {
    BookingDesk d;
    fullMonthBut999(d);
    d.Type("\x1b");
    EditorExit result{};
    ASSERT_TRUE(d.Completes([&] { result = d.Run(); }));
    EXPECT_EQ(result, EditorExit::Stay);
    // Going back keeps the booking just entered; the cursor stays on it in the last row of the
    // table.
    EXPECT_EQ(d.ledger().bookingCount(), 999);
    EXPECT_EQ(d.editor().currentBooking, 999);
    EXPECT_EQ(d.editor().cursorRow, 15);
  }
  // Saving from the prompt ends the editing at once.
  BookingDesk d;
  fullMonthBut999(d);
  d.Type("sVOLL\r");
  EditorExit result{};
  ASSERT_TRUE(d.Completes([&] { result = d.Run(); }));
  EXPECT_EQ(result, EditorExit::Saved);
  EXPECT_TRUE(d.t.HostFileExists("VOLL.SAL"));
}

}  // namespace
