// What the booking editor may touch: the screen, the month, its own state, the function-key
// texts and the exit keys of the text field (read only), and a host for the two things it asks
// of the program above it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ledger/function_key_texts.h"
#include "ledger/ledger.h"
#include "screen/screen.h"

// The booking being entered or changed, kept apart from the month until it is complete, so
// that a refused or unfinished entry leaves the month as it was.
struct BookingDraft {
  int16_t position = 0;         // its number in the table
  bool isNew = false;           // inserted at position (appended after the last) or replacing it
  bool amountAccepted = false;  // the amount has passed the balance check
  Booking booking;              // amount, day and text; the balance once the amount stands
};

// State of the booking editor beside the ledger: the cursor and the draft of the entry under it.
struct EditorState {
  int16_t currentBooking = 0;
  int16_t cursorRow = 11;
  std::optional<BookingDraft> draft;
};

class EditorHost {
 public:
  virtual ~EditorHost() = default;
  // The save dialog for the month; true when editing ends: a complete file was written, or a
  // locked month was left as it was opened.
  virtual bool SaveMonth() = 0;
  // The Alt+F menu of the function-key texts.
  virtual void FunctionKeyMenu() = 0;
};

struct EditorDesk {
  Screen& screen;
  Ledger& ledger;
  EditorState& editor;
  const FunctionKeyTexts& functionKeyText;
  const std::string& textExitKeys;
  EditorHost& host;
};
