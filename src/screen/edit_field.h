// The one line-input editor: edits a single-row field in place on the screen.
#pragma once

#include <string>

#include "platform/terminal/keys.h"
#include "screen/screen.h"

enum InputMode : int { INPUT_TEXT = 1, INPUT_DIGITS = 2, INPUT_DECIMAL = 3 };

// text: in the initial text (empty keeps what the screen shows); out the field's text with
// trailing blanks removed. exitKeys: in the keys that end the input (empty means Enter); out
// the key that ended it.
void EditField(Screen& screen, int row, int firstCol, int lastCol, std::string& text, int fg,
               int bg, KeyCode& exitKeys, InputMode mode, int cursorPos);
