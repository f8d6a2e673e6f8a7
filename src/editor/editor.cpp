/*
 * Turns keys into editor commands and runs them until the month is saved. A key goes through
 * CommandOfKey to Command; the Reaction that comes back is worked off in RunEditorCommand, which
 * may read further keys of its own. The movement functions share currentBooking and cursorRow in
 * EditorState and have to keep them in step with the rows on screen.
 */
#include "editor/editor.h"

#include "editor/booking_table.h"
#include "screen/help_window.h"
#include "screen/navigation_keys.h"

namespace {

constexpr int PAGE_STEPS = 5;

// The empty test comes first because key[0] is read next. A key without a command gives CMD_NONE,
// which ReadEditorKey passes over.
int16_t CommandOfKey(const KeyCode& key) {
  if (key.empty()) return CMD_NONE;
  if (key[0] == 27) return CMD_LEAVE;
  if (key == keys::F(1)) return CMD_HELP;
  switch (DecodeNavigationKey(key)) {
    case NavigationKey::Up:
      return CMD_UP;
    case NavigationKey::Down:
      return CMD_DOWN;
    case NavigationKey::PageUp:
      return CMD_PAGE_UP;
    case NavigationKey::PageDown:
      return CMD_PAGE_DOWN;
    case NavigationKey::Insert:
      return CMD_INSERT;
    case NavigationKey::Delete:
      return CMD_DELETE;
    default:
      break;
  }
  if (key == "-") return CMD_EXPENSE;
  if (key == "+") return CMD_INCOME;
  return CMD_NONE;
}

// The blank line of an insert cannot be left: keys other than + and - are passed over.
int16_t ReadAmountSign(const EditorDesk& desk) {
  for (;;) {
    const int16_t command = ReadEditorKey(desk);
    if (command == CMD_EXPENSE || command == CMD_INCOME) return command;
  }
}

Reaction Command(const EditorDesk& desk, int16_t command) {
  switch (command) {
    case CMD_EXPENSE:
    case CMD_INCOME:
      return EnterBooking(desk, command);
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
      return InsertBooking(desk);
    case CMD_DELETE:
      return DeleteBooking(desk, DeleteQuestion::Ask);
    case CMD_LEAVE:
      return LeaveEditorPrompt(desk);
    case CMD_HELP:
      ShowKeyHelp(desk.screen);
      break;
    default:
      break;
  }
  return Reaction::ReadKey;
}

}  // namespace

void RunLedgerEditor(const EditorDesk& desk) {
  // A draft left by an entry that never ended belongs to no month on this screen.
  desk.editor.draft.reset();
  for (;;) {
    ShowStatus(desk, "Esc = Ende       F1 = Hilfe");
    if (RunEditorCommand(desk, ReadEditorKey(desk)) == EditorExit::Saved) return;
  }
}

EditorExit RunEditorCommand(const EditorDesk& desk, int16_t command) {
  Reaction reaction = Command(desk, command);
  for (;;) {
    switch (reaction) {
      case Reaction::ReadKey:
        return EditorExit::Stay;
      case Reaction::Saved:
        return EditorExit::Saved;
      case Reaction::MoveDown:
        MoveDown(desk);
        return EditorExit::Stay;
      // Going back to booking comes from the prompt as ReadKey, but here a booking has just been
      // completed, so it is turned into MoveDown.
      case Reaction::LeavePrompt:
        reaction =
            LeaveEditorPrompt(desk) == Reaction::Saved ? Reaction::Saved : Reaction::MoveDown;
        break;
      case Reaction::AmountSign:
        reaction = EnterBooking(desk, ReadAmountSign(desk));
        break;
    }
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
  // The cursor may stand one line past the last booking: with 3 bookings it goes from 3 to 4 and
  // stops there, since 4 > 3. MAX_BOOKINGS caps it in a full month.
  if (e.currentBooking > desk.ledger.bookingCount() || e.currentBooking >= MAX_BOOKINGS) return;
  ShowLineNumber(desk);
  ++e.currentBooking;
  ShowPageIndicator(desk);
  if (e.cursorRow < TABLE_LAST_ROW) {
    ++e.cursorRow;
  } else {
    // On the last row the table scrolls instead, with the top chosen so that the current booking
    // fills the bottom line.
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
  // Both numbers drop by the same amount, so cursorRow stays right; with top at 3 the loop ends
  // after two steps.
  for (int step = 0; step < PAGE_STEPS && top > 1; ++step) {
    --top;
    --e.currentBooking;
  }
  ShowTableRows(desk, top);
  ShowPageIndicator(desk);
}

void PageDown(const EditorDesk& desk) {
  EditorState& e = desk.editor;
  if (e.currentBooking > desk.ledger.bookingCount()) return;
  int top = TopBooking(desk);
  // At booking 8 of 10 only two of the five steps are taken. Unlike MoveDown, paging stops at the
  // last booking and does not reach the blank line after it.
  for (int step = 0; step < PAGE_STEPS && e.currentBooking < desk.ledger.bookingCount(); ++step) {
    ++top;
    ++e.currentBooking;
  }
  ShowTableRows(desk, top);
  ShowPageIndicator(desk);
}
