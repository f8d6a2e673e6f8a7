/*
 * Runs the editing loop for a month's bookings: read a key, turn it into a command, carry it out,
 * repeat until an action reports the month as saved. The current booking, cursor row and last
 * command live in the shared editor state. The movement functions must keep booking and row in
 * step, since the top of the table is worked out again for each page jump.
 */
#include "ledger/editor.h"

#include "ledger/booking_table.h"
#include "program.h"
#include "screen/help_window.h"

namespace {

constexpr int PAGE_STEPS = 5;

// The digit of the numeric keypad or the last byte of the extended key (so a typed capital
// letter acts like the arrow key with that scan code).
int16_t CommandOfKey(const KeyCode& key) {
  // The last and first characters are read below, which needs a non-empty key.
  if (key.empty()) return CMD_NONE;
  const char last = key.back();
  int16_t code = CMD_NONE;
  if (key == "-") code = CMD_EXPENSE;
  if (key == "+") code = CMD_INCOME;
  if (key == "8" || last == 'H') code = CMD_UP;
  if (key == "2" || last == 'P') code = CMD_DOWN;
  if (key == "9" || last == 'I') code = CMD_PAGE_UP;
  if (key == "3" || last == 'Q') code = CMD_PAGE_DOWN;
  if (key == "0" || last == 'R') code = CMD_INSERT;
  if (key == "." || last == 'S') code = CMD_DELETE;
  if (key[0] == 27) code = CMD_LEAVE;
  // Compares the whole key, so a typed semicolon (code 59) does not open the help.
  if (key == ExtendedKey(59)) code = CMD_HELP;
  return code;
}

}  // namespace

void RunLedgerEditor(Program& p) {
  EditorState& e = p.editor;
  for (;;) {
    ShowStatus(p, "Esc = Ende       F1 = Hilfe");
    e.editorCommand = ReadEditorKey(p);
    EditorExit exit = EditorExit::Stay;
    if (e.editorCommand < CMD_UP) exit = EnterBooking(p);
    if (exit == EditorExit::Stay) {
      switch (e.editorCommand) {
        case CMD_UP:
          MoveUp(p);
          break;
        case CMD_DOWN:
          MoveDown(p);
          break;
        case CMD_PAGE_UP:
          PageUp(p);
          break;
        case CMD_PAGE_DOWN:
          PageDown(p);
          break;
        case CMD_INSERT:
          exit = InsertBooking(p);
          break;
        case CMD_DELETE:
          DeleteBooking(p);
          break;
        case CMD_LEAVE:
          exit = LeaveEditorPrompt(p);
          break;
        case CMD_HELP:
          ShowKeyHelp(p.screen);
          break;
        default:
          break;
      }
    }
    if (exit == EditorExit::Saved) return;
  }
}

int16_t ReadEditorKey(Program& p) {
  ShowCursorMarker(p);
  for (;;) {
    const int16_t code = CommandOfKey(p.screen.ReadKey());
    if (code != CMD_NONE) return code;
  }
}

void MoveDown(Program& p) {
  EditorState& e = p.editor;
  // The cursor may go one line past the last booking: with 3 bookings it reaches 4 and stops
  // there.
  if (e.currentBooking > p.ledger.bookingCount || e.currentBooking >= MAX_BOOKINGS) return;
  ShowLineNumber(p);
  ++e.currentBooking;
  ShowPageIndicator(p);
  if (e.cursorRow < TABLE_LAST_ROW) {
    ++e.cursorRow;
  } else {
    // On the last row the table scrolls instead, which leaves the current booking on that row.
    ShowTableRows(p, e.currentBooking - (TABLE_LINES - 1));
  }
}

void MoveUp(Program& p) {
  EditorState& e = p.editor;
  ShowLineNumber(p);
  if (e.currentBooking <= 1) return;
  --e.currentBooking;
  ShowPageIndicator(p);
  if (e.cursorRow > TABLE_FIRST_ROW) {
    --e.cursorRow;
  } else {
    ShowTableRows(p, e.currentBooking);
  }
}

void PageUp(Program& p) {
  EditorState& e = p.editor;
  int top = TopBooking(p);
  // Top and current booking move together, so cursorRow stays valid: top 3, current 10 become 1
  // and 8.
  for (int step = 0; step < PAGE_STEPS && top > 1; ++step) {
    --top;
    --e.currentBooking;
  }
  ShowTableRows(p, top);
  ShowPageIndicator(p);
}

void PageDown(Program& p) {
  EditorState& e = p.editor;
  if (e.currentBooking > p.ledger.bookingCount) return;
  int top = TopBooking(p);
  // Stops at the last booking, not the line after it: from 18 of 20 it takes two steps.
  for (int step = 0; step < PAGE_STEPS && e.currentBooking < p.ledger.bookingCount; ++step) {
    ++top;
    ++e.currentBooking;
  }
  ShowTableRows(p, top);
  ShowPageIndicator(p);
}
