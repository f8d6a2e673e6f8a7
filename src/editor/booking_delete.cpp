// Deleting the booking under the cursor, unless a later running balance would leave the limits.
#include "editor/booking_refusal.h"
#include "editor/booking_table.h"
#include "editor/editor.h"
#include "platform/cp437.h"

void DeleteBooking(const EditorDesk& desk) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  Ledger& ledger = desk.ledger;
  EditorState& e = desk.editor;
  const int n = e.currentBooking;
  if (n > ledger.bookingCount || n < 1) return;

  // Only the user's own Del asks; the booking entry takes back a refused new booking silently.
  if (e.editorCommand == CMD_DELETE) {
    s.OpenWindow(16, 11, 4, 60, c.cyan, c.black, FRAME_HALF_SIDES, c.shadow);
    s.PrintCentredInWindow(1, "Wollen Sie diese Buchung wirklich löschen ?"_cp, c.brightWhite,
                           c.black);
    s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " Ja / Nein ", c.black, c.cyan);
    int answer = s.WaitKey("\x1bnNjJ");
    s.CloseWindow();
    if (answer <= 3) return;
  }

  e.balanceExcess = TryRemoveBooking(ledger, n);
  if (e.balanceExcess != 0) {
    ShowBalanceRefusal(desk, "Diese Buchung kann nicht gelöscht werden, weil sonst"_cp,
                       "bei einer der nachfolgenden Buchungen der Bestand");
    e.balanceExcess = 0;
    return;
  }
  ShowTableRows(desk, TopBooking(desk));
}
