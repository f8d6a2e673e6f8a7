// Inserting an empty booking at the cursor, which the user must enter at once.
#include "ledger/booking_table.h"
#include "ledger/editor.h"
#include "platform/cp437.h"
#include "program.h"

EditorExit InsertBooking(Program& p) {
  Ledger& ledger = p.ledger;
  EditorState& e = p.editor;
  ClearStatus(p);
  ShowStatus(p, "Buchung einfügen"_cp);
  if (e.currentBooking > ledger.bookingCount || ledger.bookingCount >= MAX_BOOKINGS) {
    return EditorExit::Stay;
  }

  InsertEmptyBooking(ledger, e.currentBooking);
  ShowTableRows(p, TopBooking(p));
  ClearTableRow(p, e.cursorRow);

  // The blank line cannot be left: only "+" or "-" go on.
  EditorExit result = EditorExit::Stay;
  for (;;) {
    e.editorCommand = ReadEditorKey(p);
    if (e.editorCommand == CMD_EXPENSE || e.editorCommand == CMD_INCOME) {
      result = EnterBooking(p);
      break;
    }
  }
  e.editorCommand = CMD_NONE;
  return result;
}
