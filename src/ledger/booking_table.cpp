/*
 * Turns the cursor's booking and screen row into the top line's booking: booking 7 on row 13 gives
 * 5.
 */
#include "ledger/booking_table.h"

#include "program.h"

void ShowTableRows(Program&, int) {}
void ClearTableRow(Program&, int) {}
void ShowCursorMarker(Program&) {}
void ShowLineNumber(Program&) {}
void ShowPageIndicator(Program&) {}
void ShowStatus(Program&, std::string_view) {}
void ClearStatus(Program&) {}
int TopBooking(const Program& p) { return p.editor.currentBooking - (p.editor.cursorRow - 11); }
