// Inserting an empty booking at the cursor, which the user must enter at once.
#include "editor/booking_table.h"
#include "editor/editor.h"
#include "platform/cp437.h"

EditorExit InsertBooking(const EditorDesk& desk) {
  Ledger& ledger = desk.ledger;
  EditorState& e = desk.editor;
  ClearStatus(desk);
  ShowStatus(desk, "Buchung einfügen"_cp);
  if (e.currentBooking > ledger.bookingCount || ledger.bookingCount >= MAX_BOOKINGS) {
    return EditorExit::Stay;
  }

  InsertEmptyBooking(ledger, e.currentBooking);
  ShowTableRows(desk, TopBooking(desk));
  ClearTableRow(desk, e.cursorRow);

  // The blank line cannot be left: only "+" or "-" go on.
  EditorExit result = EditorExit::Stay;
  for (;;) {
    e.editorCommand = ReadEditorKey(desk);
    if (e.editorCommand == CMD_EXPENSE || e.editorCommand == CMD_INCOME) {
      result = EnterBooking(desk);
      break;
    }
  }
  e.editorCommand = CMD_NONE;
  return result;
}
