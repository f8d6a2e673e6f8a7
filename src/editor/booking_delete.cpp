// Deleting the booking under the cursor, unless a later running balance would leave the limits.
#include "editor/booking_refusal.h"
#include "editor/booking_table.h"
#include "editor/editor.h"
#include "platform/cp437.h"
#include "screen/window_guard.h"
#include "screen/yes_no.h"

// Nothing happens when the cursor stands on the line past the last booking. With Ask, the question
// window is closed before its answer is acted on, and a No changes nothing. TryRemoveBooking both
// checks and removes: a non-zero result is the excess shown in the refusal, zero means the booking
// is gone. The table is then redrawn from the same top line, so the following booking moves up
// under the cursor.
Reaction DeleteBooking(const EditorDesk& desk, DeleteQuestion question) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  Ledger& ledger = desk.ledger;
  const int n = desk.editor.currentBooking;
  if (n > ledger.bookingCount() || n < 1) return Reaction::ReadKey;

  if (question == DeleteQuestion::Ask) {
    WindowGuard window(s, 16, 11, 4, 60, c.cyan, c.black, FRAME_HALF_SIDES, c.shadow);
    s.PrintCentredInWindow(1, "Wollen Sie diese Buchung wirklich löschen ?"_cp, c.brightWhite,
                           c.black);
    s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " Ja / Nein ", c.black, c.cyan);
    const Answer answer = AskYesNo(s, J_OR_N_OR_ESC);
    window.Close();
    if (answer == Answer::No) return Reaction::ReadKey;
  }

  const int32_t excess = TryRemoveBooking(ledger, n);
  if (excess != 0) {
    ShowBalanceRefusal(desk, "Diese Buchung kann nicht gelöscht werden, weil sonst"_cp,
                       "bei einer der nachfolgenden Buchungen der Bestand", excess);
    return Reaction::ReadKey;
  }
  ShowTableRows(desk, TopBooking(desk));
  return Reaction::ReadKey;
}
