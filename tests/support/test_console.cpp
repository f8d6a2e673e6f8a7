/*
 * Plays a scripted run: each wait takes the front key of the queue, and a wait that finds none
 * ends the run by throwing.
 */
#include "support/test_console.h"

#include "platform/process/termination.h"

KeyCode TestConsole::WaitForKey(const TextScreen& screen) {
  // Runs before the script is tested for keys, so a key the hook adds still serves this wait.
  if (onWait) onWait(screen);
  if (keepLastShown) lastShown = screen;
  ++waits;
  if (script.empty()) {
    if (terminateWith != 0) throw TerminatedBySignal{terminateWith};
    throw ScriptExhausted();
  }
  KeyCode key = script.front();
  script.pop_front();
  return key;
}

KeyCode TestConsole::PollKey() {
  // An empty key means nothing was typed ahead; the script stays untouched.
  if (typedAhead.empty()) return {};
  KeyCode key = typedAhead.front();
  typedAhead.pop_front();
  return key;
}

void TestConsole::Show(const TextScreen& screen) {
  if (onShow) onShow(screen);
  if (keepLastShown) lastShown = screen;
  ++shows;
}

void TestConsole::Type(std::string_view bytes) {
  for (char b : bytes) script.push_back(KeyCode(1, b));
}

void TestConsole::Press(std::initializer_list<KeyCode> keys) {
  for (const auto& k : keys) script.push_back(k);
}
