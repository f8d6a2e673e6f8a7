/*
 * Maps key codes to movements in two stages: DecodeNavigationKey tries the keypad characters first
 * and leaves all other keys to NavigationOfScanCode.
 */
#include "screen/navigation_keys.h"

NavigationKey NavigationOfScanCode(const KeyCode& key) {
  // An empty key has no last byte to look at, so it must be caught before back().
  if (key.empty()) return NavigationKey::None;
  switch (key.back()) {
    case 'H':
      return NavigationKey::Up;
    case 'P':
      return NavigationKey::Down;
    case 'I':
      return NavigationKey::PageUp;
    case 'Q':
      return NavigationKey::PageDown;
    case 'K':
      return NavigationKey::Left;
    case 'M':
      return NavigationKey::Right;
    case 'R':
      return NavigationKey::Insert;
    case 'S':
      return NavigationKey::Delete;
    default:
      return NavigationKey::None;
  }
}

NavigationKey DecodeNavigationKey(const KeyCode& key) {
  // The whole key is compared, so an extended key that merely ends in such a byte does not match.
  // The digits 4 and 6 are not mapped and give None.
  if (key == "8") return NavigationKey::Up;
  if (key == "2") return NavigationKey::Down;
  if (key == "9") return NavigationKey::PageUp;
  if (key == "3") return NavigationKey::PageDown;
  if (key == "0") return NavigationKey::Insert;
  if (key == ".") return NavigationKey::Delete;
  return NavigationOfScanCode(key);
}
