// Deleting the booking under the cursor, unless a later running balance would leave the limits.
#include "ledger/booking_refusal.h"
#include "ledger/booking_table.h"
#include "ledger/editor.h"
#include "platform/cp437.h"
#include "program.h"

void DeleteBooking(Program& p) {
  Screen& s = p.screen;
  const Palette& c = s.palette;
  Ledger& ledger = p.ledger;
  EditorState& e = p.editor;
  const int n = e.currentBooking;
  if (n > ledger.bookingCount || n < 1) return;
  const auto slot = static_cast<std::size_t>(n);

  // Only the user's own Del asks; the booking entry takes back a refused new booking silently.
  if (e.editorCommand == CMD_DELETE) {
    s.OpenWindow(16, 11, 4, 60, c.cyan, c.black, 3, c.shadow);
    s.PrintCentredInWindow(1, "Wollen Sie diese Buchung wirklich löschen ?"_cp, c.brightWhite,
                           c.black);
    s.PrintWindowTitle(5, " Ja / Nein ", c.black, c.cyan);
    int answer = s.WaitKey("\x1bnNjJ");
    s.CloseWindow();
    if (answer <= 3) return;
  }

  // With its amount at 0 every later balance is what it would be without the booking.
  const int32_t amount = ledger.amounts[slot];
  ledger.amounts[slot] = 0;
  RecomputeBalances(ledger, n);
  e.balanceExcess = CheckBalanceLimits(ledger, n);
  // A booking of 0 moves no balance, so taking it away cannot make one worse; only balances a
  // file left beyond the limits could fail the check here.
  if (e.balanceExcess != 0 && amount != 0) {
    ShowBalanceRefusal(p, "Diese Buchung kann nicht gelöscht werden, weil sonst"_cp,
                       "bei einer der nachfolgenden Buchungen der Bestand");
    ledger.amounts[slot] = amount;
    RecomputeBalances(ledger, n);
    e.balanceExcess = 0;
    return;
  }

  RemoveBooking(ledger, n);
  RecomputeBalances(ledger, n);
  ShowTableRows(p, TopBooking(p));
}
