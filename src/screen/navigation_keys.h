// The keys that move through a list or a field, decoded in one place for the booking table, the
// file list and the field editor.
#pragma once

#include "platform/terminal/keys.h"

enum class NavigationKey { None, Up, Down, PageUp, PageDown, Left, Right, Insert, Delete };

// By the last byte only, the scan code of an extended key: so a typed capital letter (H, P, I,
// Q, K, M, R, S) acts like the key whose scan code it shares, as the field editor has it.
NavigationKey NavigationOfScanCode(const KeyCode& key);
// The same, and the keypad digits with Num Lock on (8, 2, 9, 3, 0 and the decimal point) as
// the arrow, page, Ins and Del keys above them: the booking table and the file list.
NavigationKey DecodeNavigationKey(const KeyCode& key);
