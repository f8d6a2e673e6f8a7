// Key codes as the program sees them: one byte for an ordinary key (a code page 437 character
// or a control code), or a zero byte followed by the scan code for a key without a character.
#pragma once

#include <string>

using KeyCode = std::string;

inline KeyCode ExtendedKey(unsigned char scanCode) {
  return KeyCode{'\0', static_cast<char>(scanCode)};
}

namespace keys {
inline const KeyCode kEnter = "\r";
inline const KeyCode kEsc = "\x1b";
inline const KeyCode kBackspace = "\b";
inline const KeyCode kTab = "\t";
// F1..F10
inline KeyCode F(int n) {
  return ExtendedKey(static_cast<unsigned char>(58 + n));
}
inline const KeyCode kAltF = ExtendedKey(0x21);
inline const KeyCode kUp = ExtendedKey(0x48);
inline const KeyCode kPgUp = ExtendedKey(0x49);
inline const KeyCode kLeft = ExtendedKey(0x4B);
inline const KeyCode kRight = ExtendedKey(0x4D);
inline const KeyCode kDown = ExtendedKey(0x50);
inline const KeyCode kPgDn = ExtendedKey(0x51);
inline const KeyCode kIns = ExtendedKey(0x52);
inline const KeyCode kDel = ExtendedKey(0x53);
inline const KeyCode kHome = ExtendedKey(0x47);
inline const KeyCode kEnd = ExtendedKey(0x4F);
}  // namespace keys
