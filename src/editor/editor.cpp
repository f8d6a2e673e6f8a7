#include "editor/editor.h"

#include "editor/booking_table.h"
#include "screen/help_window.h"

namespace {

constexpr int PAGE_STEPS = 5;

// The digit of the numeric keypad or the last byte of the extended key (so a typed capital
// letter acts like the arrow key with that scan code).
int16_t CommandOfKey(const KeyCode& key) {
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
  if (key == ExtendedKey(59)) code = CMD_HELP;
  return code;
}

}  // namespace

void RunLedgerEditor(const EditorDesk& desk) {
  EditorState& e = desk.editor;
  for (;;) {
    ShowStatus(desk, "Esc = Ende       F1 = Hilfe");
    e.editorCommand = ReadEditorKey(desk);
    EditorExit exit = EditorExit::Stay;
    if (e.editorCommand < CMD_UP) exit = EnterBooking(desk);
    if (exit == EditorExit::Stay) {
      switch (e.editorCommand) {
        case CMD_UP:
          MoveUp(desk);
          break;
        case CMD_DOWN:
          MoveDown(desk);
          break;
        case CMD_PAGE_UP:
          PageUp(desk);
          break;
        case CMD_PAGE_DOWN:
          PageDown(desk);
          break;
        case CMD_INSERT:
          exit = InsertBooking(desk);
          break;
        case CMD_DELETE:
          DeleteBooking(desk);
          break;
        case CMD_LEAVE:
          exit = LeaveEditorPrompt(desk);
          break;
        case CMD_HELP:
          ShowKeyHelp(desk.screen);
          break;
        default:
          break;
      }
    }
    if (exit == EditorExit::Saved) return;
  }
}

int16_t ReadEditorKey(const EditorDesk& desk) {
  ShowCursorMarker(desk);
  for (;;) {
    const int16_t code = CommandOfKey(desk.screen.ReadKey());
    if (code != CMD_NONE) return code;
  }
}

void MoveDown(const EditorDesk& desk) {
  EditorState& e = desk.editor;
  if (e.currentBooking > desk.ledger.bookingCount || e.currentBooking >= MAX_BOOKINGS) return;
  ShowLineNumber(desk);
  ++e.currentBooking;
  ShowPageIndicator(desk);
  if (e.cursorRow < TABLE_LAST_ROW) {
    ++e.cursorRow;
  } else {
    ShowTableRows(desk, e.currentBooking - (TABLE_LINES - 1));
  }
}

void MoveUp(const EditorDesk& desk) {
  EditorState& e = desk.editor;
  ShowLineNumber(desk);
  if (e.currentBooking <= 1) return;
  --e.currentBooking;
  ShowPageIndicator(desk);
  if (e.cursorRow > TABLE_FIRST_ROW) {
    --e.cursorRow;
  } else {
    ShowTableRows(desk, e.currentBooking);
  }
}

void PageUp(const EditorDesk& desk) {
  EditorState& e = desk.editor;
  int top = TopBooking(desk);
  for (int step = 0; step < PAGE_STEPS && top > 1; ++step) {
    --top;
    --e.currentBooking;
  }
  ShowTableRows(desk, top);
  ShowPageIndicator(desk);
}

void PageDown(const EditorDesk& desk) {
  EditorState& e = desk.editor;
  if (e.currentBooking > desk.ledger.bookingCount) return;
  int top = TopBooking(desk);
  for (int step = 0; step < PAGE_STEPS && e.currentBooking < desk.ledger.bookingCount; ++step) {
    ++top;
    ++e.currentBooking;
  }
  ShowTableRows(desk, top);
  ShowPageIndicator(desk);
}
