// Inserting an empty booking at the cursor, which the user must enter at once.
#include "editor/booking_table.h"
#include "editor/editor.h"
#include "platform/cp437.h"

Reaction InsertBooking(const EditorDesk& desk) {
  Ledger& ledger = desk.ledger;
  const EditorState& e = desk.editor;
  ClearStatus(desk);
  ShowStatus(desk, "Buchung einfügen"_cp);
  if (e.currentBooking > ledger.bookingCount() || ledger.bookingCount() >= MAX_BOOKINGS) {
    return Reaction::ReadKey;
  }

  InsertEmptyBooking(ledger, e.currentBooking);
  ShowTableRows(desk, TopBooking(desk));
  ClearTableRow(desk, e.cursorRow);
  // The blank line cannot be left: only "+" or "-" go on.
  return Reaction::AmountSign;
}
