// Entering a booking on the cursor line: amount, day and text, with the balance check between
// the amount and the rest, and the function-key texts in the text field.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "editor/booking_refusal.h"
#include "editor/booking_table.h"
#include "editor/editor.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "screen/edit_field.h"

namespace {

// Shows why the draft's amount cannot stand, waits for Esc, drops the draft and shows the
// month as it still is.
void RefuseDraft(const EditorDesk& desk, int32_t excess) {
  const Palette& c = desk.screen.palette;
  const BookingDraft& draft = *desk.editor.draft;
  const int lastPosition = desk.ledger.bookingCount() + (draft.isNew ? 1 : 0);
  desk.screen.PrintAt(desk.editor.cursorRow, 2, FormatMask("#### ", draft.position),
                      c.lightRed + 16, c.black);
  ShowBalanceRefusal(desk, "Diese Buchung kann nicht durchgeführt werden, weil sonst"_cp,
                     draft.position == lastPosition
                         ? std::string_view("der Bestand")
                         : std::string_view("bei einer der nachfolgenden Buchungen der Bestand"),
                     excess);
  desk.editor.draft.reset();
  ShowTableRows(desk, TopBooking(desk));
}

// The text field with its exit keys; returns when the text is complete.
void EnterBookingText(const EditorDesk& desk, std::string& text) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  const int row = desk.editor.cursorRow;
  const std::string& exitKeys = desk.textExitKeys;
  // A text from a file may be longer than the field; the field holds what can be kept.
  if (text.size() > static_cast<std::size_t>(TEXT_LENGTH)) text.resize(TEXT_LENGTH);

  for (;;) {
    ShowStatus(desk, "Alt+F = Funktionstastenbelegung");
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
      desk.host.FunctionKeyMenu();
      continue;
    }
    if (pos >= 1 && pos <= 19 && pos % 2 == 1) {
      std::string macro = desk.functionKeyText[(pos - 1) / 2];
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

Reaction EnterBooking(const EditorDesk& desk, int16_t sign) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  Ledger& ledger = desk.ledger;
  EditorState& e = desk.editor;

  ClearStatus(desk);
  // An insert has opened the draft of its blank line already; otherwise the entry appends on
  // the empty line or changes the booking under the cursor, which the draft starts as.
  if (!e.draft) {
    BookingDraft draft;
    draft.position = e.currentBooking;
    draft.isNew = e.currentBooking > ledger.bookingCount();
    if (!draft.isNew) draft.booking = ledger.booking(e.currentBooking);
    e.draft = std::move(draft);
  }
  BookingDraft& draft = *e.draft;
  const int n = draft.position;
  const int row = e.cursorRow;
  ClearTableRow(desk, row);
  s.PrintAt(row, 2, FormatMask("#### ", n), c.white, c.black);

  // The amount in whole cents; there is no way out of the field without one.
  const bool income = sign == CMD_INCOME;
  std::string amountInput;
  int64_t value = 0;
  while (value <= 0) {
    KeyCode exitKey;
    EditField(s, row, income ? 9 : 22, income ? 16 : 29, amountInput, c.white, c.black, exitKey,
              INPUT_DIGITS, 1);
    value = std::min<int64_t>(AllDigitsValue(amountInput), BALANCE_LIMIT);
  }
  s.PrintAt(row, income ? 8 : 20, FormatMask("######,.##", value), c.white, c.black);

  const int32_t amount = static_cast<int32_t>(income ? value : -value);
  const int32_t excess = CheckBooking(ledger, n, amount, draft.isNew);
  if (excess != 0) {
    RefuseDraft(desk, excess);
    return Reaction::ReadKey;
  }
  draft.booking.amount = amount;
  draft.booking.balance = BalanceAfterAmount(ledger.balanceAfter(n - 1), amount);
  draft.amountAccepted = true;

  // The day: empty or 0 takes the day of the booking before.
  ShowTableRows(desk, TopBooking(desk));
  int day = 0;
  for (;;) {
    std::string dayInput;
    KeyCode exitKey;
    EditField(s, row, 47, 48, dayInput, c.white, c.black, exitKey, INPUT_DIGITS, 1);
    int64_t typed = AllDigitsValue(dayInput);
    if (typed >= 32) continue;
    day = static_cast<int>(typed);
    if (day == 0 && n > 1) day = ledger.booking(n - 1).day;
    if (day >= 1 && day <= 31) break;
  }
  draft.booking.day = static_cast<int16_t>(day);
  s.PrintAt(row, 47, FormatMask("##", day), c.white, c.black);

  EnterBookingText(desk, draft.booking.text);

  ClearStatus(desk);
  // Nothing changes the month while the day and text are typed, so this check agrees with the
  // one above; should it not, the entry is refused like an amount that cannot stand.
  const int32_t commitExcess = TryCommitBooking(ledger, n, draft.booking, draft.isNew);
  if (commitExcess != 0) {
    RefuseDraft(desk, commitExcess);
    return Reaction::ReadKey;
  }
  e.draft.reset();
  // Booking 999 fills the month: the only way on is the leaving prompt.
  return n == MAX_BOOKINGS ? Reaction::LeavePrompt : Reaction::MoveDown;
}
