// The keyboard, the display and the speaker. The terminal console shows the program's
// TextScreen in a real terminal; the test console reads keys from a script.
#pragma once

#include <stdexcept>

#include "platform/terminal/keys.h"
#include "platform/terminal/text_screen.h"

class Console {
 public:
  virtual ~Console() = default;

  // Shows the screen (only what changed), then blocks until a key arrives. Never returns an
  // empty key code.
  virtual KeyCode WaitForKey(const TextScreen& screen) = 0;
  // A key that is already waiting, or the empty string; never blocks.
  virtual KeyCode PollKey() = 0;
  // Shows the screen without waiting (before a long synchronous job, for example).
  virtual void Show(const TextScreen& screen) = 0;
  virtual void Beep() = 0;
};
