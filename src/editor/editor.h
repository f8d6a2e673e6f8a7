// The booking editor: its command loop, movement, and what ends it.
#pragma once

#include <cstdint>

#include "editor/editor_desk.h"

// How an editor operation ended: the month was saved (editing is over) or editing goes on.
enum class EditorExit { Stay, Saved };

enum EditorCommand : int16_t {
  CMD_NONE = 0,
  CMD_EXPENSE = 1,
  CMD_INCOME = 2,
  CMD_UP = 3,
  CMD_DOWN = 4,
  CMD_PAGE_UP = 5,
  CMD_PAGE_DOWN = 6,
  CMD_INSERT = 7,
  CMD_DELETE = 8,
  CMD_LEAVE = 9,
  CMD_HELP = 10,
};

// What the loop does once a command is done. Commands return it rather than calling the
// loop's own functions, so that calls run one way: from the loop to the commands.
enum class Reaction {
  ReadKey,      // on to the next command key
  MoveDown,     // a booking is complete: the cursor goes to the next line
  LeavePrompt,  // booking 999 fills the month: the leaving prompt, and on as after a booking
  AmountSign,   // an inserted blank line: only + or - go on, into the entry of that booking
  Saved,        // the month was saved: editing is over
};

enum class DeleteQuestion { Ask, Silently };

// Runs until the month has been saved.
void RunLedgerEditor(const EditorDesk& desk);
// One command with every reaction it leads to, up to the next command key.
EditorExit RunEditorCommand(const EditorDesk& desk, int16_t command);
int16_t ReadEditorKey(const EditorDesk& desk);
void MoveUp(const EditorDesk& desk);
void MoveDown(const EditorDesk& desk);
void PageUp(const EditorDesk& desk);
void PageDown(const EditorDesk& desk);

// The leaving prompt in the status line: back to booking (ReadKey) or saved (Saved).
Reaction LeaveEditorPrompt(const EditorDesk& desk);

// Booking commands. sign is CMD_INCOME or CMD_EXPENSE, the key that began the entry; only the
// user's own Del asks before a booking goes. EnterBooking works on the draft in EditorState (the
// one InsertBooking opened, or one it opens at the cursor) and commits it to the month only when
// day and text are in; a refused amount drops the draft and leaves the month as it was.
Reaction EnterBooking(const EditorDesk& desk, int16_t sign);
Reaction DeleteBooking(const EditorDesk& desk, DeleteQuestion question);
Reaction InsertBooking(const EditorDesk& desk);
