// What the booking editor may touch: the screen, the month, its own state, the function-key
// texts and the exit keys of the text field (read only), and a host for the two things it asks
// of the program above it.
#pragma once

#include <cstdint>
#include <string>

#include "ledger/function_key_texts.h"
#include "ledger/ledger.h"
#include "screen/screen.h"

// State of the booking editor beside the ledger.
struct EditorState {
  int16_t currentBooking = 0;
  int16_t cursorRow = 11;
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
