// Inserting a booking at the cursor, which the user must enter at once.
#include "editor/booking_table.h"
#include "editor/editor.h"
#include "platform/cp437.h"

Reaction InsertBooking(const EditorDesk& desk) {
  const Ledger& ledger = desk.ledger;
  EditorState& e = desk.editor;
  ClearStatus(desk);
  ShowStatus(desk, "Buchung einfügen"_cp);
  if (e.currentBooking > ledger.bookingCount() || ledger.bookingCount() >= MAX_BOOKINGS) {
    return Reaction::ReadKey;
  }

  // The month gets the booking only once it is complete; until then the table shows the draft's
  // blank line with the later bookings one further down.
  BookingDraft draft;
  draft.position = e.currentBooking;
  draft.isNew = true;
  e.draft = draft;
  ShowTableRows(desk, TopBooking(desk));
  // The blank line cannot be left: only "+" or "-" go on.
  return Reaction::AmountSign;
}
