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

// Runs until the month has been saved.
void RunLedgerEditor(const EditorDesk& desk);
int16_t ReadEditorKey(const EditorDesk& desk);
void MoveUp(const EditorDesk& desk);
void MoveDown(const EditorDesk& desk);
void PageUp(const EditorDesk& desk);
void PageDown(const EditorDesk& desk);

// The leaving prompt in the status line: back to booking (Stay) or save (Saved).
EditorExit LeaveEditorPrompt(const EditorDesk& desk);

// Booking commands.
EditorExit EnterBooking(const EditorDesk& desk);
void DeleteBooking(const EditorDesk& desk);
EditorExit InsertBooking(const EditorDesk& desk);
