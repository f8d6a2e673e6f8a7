// Entering a booking on the cursor line: amount, day and text, with the balance check between
// the amount and the rest, and the function-key texts in the text field.
#include <algorithm>
#include <cstdint>
#include <string>

#include "files/function_keys.h"
#include "ledger/booking_refusal.h"
#include "ledger/booking_table.h"
#include "ledger/editor.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "program.h"
#include "screen/edit_field.h"

namespace {

// Value of the digits of a field (blanks and anything else skipped). Fields hold at most eight
// digits; the cap only keeps a stray long input from overflowing.
int64_t DigitValue(const std::string& input) {
  int64_t value = 0;
  for (char ch : input) {
    if (ch < '0' || ch > '9') continue;
    value = value * 10 + (ch - '0');
    if (value > 999999999) value = 999999999;
  }
  return value;
}

// Shows why an amount cannot stand and waits for Esc.
void ShowEntryRefusal(Program& p, int booking) {
  const Palette& c = p.screen.palette;
  p.screen.PrintAt(p.editor.cursorRow, 2, FormatMask("#### ", booking), c.lightRed + 16, c.black);
  ShowBalanceRefusal(p, "Diese Buchung kann nicht durchgeführt werden, weil sonst"_cp,
                     booking == p.ledger.bookingCount
                         ? std::string_view("der Bestand")
                         : std::string_view("bei einer der nachfolgenden Buchungen der Bestand"));
}

// The text field with its exit keys; returns when the text is complete.
void EnterBookingText(Program& p, int booking) {
  Screen& s = p.screen;
  const Palette& c = s.palette;
  Ledger& ledger = p.ledger;
  const int row = p.editor.cursorRow;
  const std::string& exitKeys = p.shell.textExitKeys;
  std::string& text = ledger.texts[static_cast<std::size_t>(booking)];
  // A text from a file may be longer than the field; the field holds what can be kept.
  if (text.size() > static_cast<std::size_t>(TEXT_LENGTH)) text.resize(TEXT_LENGTH);

  for (;;) {
    ShowStatus(p, "Alt+F = Funktionstastenbelegung");
    KeyCode exitKey = exitKeys;
    int cursorPos = std::min(static_cast<int>(text.size()) + 1, TEXT_LENGTH);
    EditField(s, row, 52, 78, text, c.white, c.black, exitKey, INPUT_TEXT, cursorPos);

    // Exit keys are told apart by where they stand in the list: Enter 0, F1..F10 at 1, 3 .. 19,
    // Alt+F 21, Esc 23.
    std::size_t pos = exitKeys.find(exitKey);
    if (pos == std::string::npos || exitKey == "\r") return;
    if (exitKey == "\x1b") {
      s.PrintAt(row, 52, std::string(TEXT_LENGTH, ' '), c.white, c.black);
      text.clear();
      continue;
    }
    if (pos == 21) {
      FunctionKeyMenu(p);
      continue;
    }
    if (pos >= 1 && pos <= 19 && pos % 2 == 1) {
      std::string macro = p.functionKeyText[(pos - 1) / 2];
      bool finishes = !macro.empty() && macro.back() == '*';
      if (finishes) macro.pop_back();
      text += macro;
      if (text.size() > static_cast<std::size_t>(TEXT_LENGTH)) text.resize(TEXT_LENGTH);
      s.PrintAt(row, 52, text, c.white, c.black);
      if (finishes) return;
      continue;
    }
    return;  // any other exit key a caller may have listed ends the text like Enter
  }
}

}  // namespace

EditorExit EnterBooking(Program& p) {
  Screen& s = p.screen;
  const Palette& c = s.palette;
  Ledger& ledger = p.ledger;
  EditorState& e = p.editor;

  ClearStatus(p);
  const bool appended = e.currentBooking > ledger.bookingCount;
  if (appended) ++ledger.bookingCount;
  const int n = e.currentBooking;
  const auto slot = static_cast<std::size_t>(n);
  // New: appended here, or inserted just before (nothing in it yet). A file may hold a booking
  // of 0 with a day or a text; that one is kept when its new amount is refused.
  const bool isNew = appended || (ledger.amounts[slot] == 0 && ledger.days[slot] == 0 &&
                                  ledger.texts[slot].empty());
  const int row = e.cursorRow;
  ClearTableRow(p, row);
  s.PrintAt(row, 2, FormatMask("#### ", n), c.white, c.black);

  const int32_t oldAmount = ledger.amounts[slot];
  ledger.amounts[slot] = 0;

  // The amount in whole cents; there is no way out of the field without one.
  const bool income = e.editorCommand == CMD_INCOME;
  std::string amountInput;
  int64_t value = 0;
  while (value <= 0) {
    KeyCode exitKey;
    EditField(s, row, income ? 9 : 22, income ? 16 : 29, amountInput, c.white, c.black, exitKey,
              INPUT_DIGITS, 1);
    value = std::min<int64_t>(DigitValue(amountInput), BALANCE_LIMIT);
  }
  ledger.amounts[slot] = static_cast<int32_t>(income ? value : -value);
  s.PrintAt(row, income ? 8 : 20, FormatMask("######,.##", value), c.white, c.black);

  RecomputeBalances(ledger, n);
  e.balanceExcess = CheckBalanceLimits(ledger, n);
  if (e.balanceExcess != 0) {
    ShowEntryRefusal(p, n);
    ledger.amounts[slot] = oldAmount;
    RecomputeBalances(ledger, n);
    ShowTableRows(p, TopBooking(p));
    // A new booking goes again (no question, since the command is not Del).
    if (isNew) DeleteBooking(p);
    e.editorCommand = CMD_NONE;
    return EditorExit::Stay;
  }

  // The day: empty or 0 takes the day of the booking before.
  ShowTableRows(p, TopBooking(p));
  int day = 0;
  for (;;) {
    std::string dayInput;
    KeyCode exitKey;
    EditField(s, row, 47, 48, dayInput, c.white, c.black, exitKey, INPUT_DIGITS, 1);
    int64_t typed = DigitValue(dayInput);
    if (typed >= 32) continue;
    day = static_cast<int>(typed);
    if (day == 0 && n > 1) day = ledger.days[slot - 1];
    if (day >= 1 && day <= 31) break;
  }
  ledger.days[slot] = static_cast<int16_t>(day);
  s.PrintAt(row, 47, FormatMask("##", day), c.white, c.black);

  EnterBookingText(p, n);

  ClearStatus(p);
  // Booking 999 fills the month: the only way on is the leaving prompt.
  if (n == MAX_BOOKINGS && LeaveEditorPrompt(p) == EditorExit::Saved) return EditorExit::Saved;
  MoveDown(p);
  return EditorExit::Stay;
}
