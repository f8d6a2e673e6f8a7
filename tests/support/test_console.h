// The console for tests: keys come from a script, the screen is the program's own model, and a
// run ends cleanly (ScriptExhausted) when the script is used up.
#pragma once

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/terminal/console.h"

// Thrown by the test consoles when their key script is used up: ends a scripted run cleanly.
// Not a std::exception, so the guard against internal failures lets it through.
struct ScriptExhausted {};

class TestConsole : public Console {
 public:
  KeyCode WaitForKey(const TextScreen& screen) override;
  KeyCode PollKey() override;
  void Show(const TextScreen& screen) override;
  void Beep() override { ++beeps; }

  // Adds keys to the script: each string is typed as single-byte keys, unless it is an
  // extended key code (a zero byte and a scan code).
  void Type(std::string_view bytes);
  void Press(const KeyCode& key) { script.push_back(key); }
  void Press(std::initializer_list<KeyCode> keys);

  std::deque<KeyCode> script;
  std::deque<KeyCode> typedAhead;  // what PollKey sees (keys typed while the program worked)
  // When set, a used-up script ends the run as this signal from outside would
  // (TerminatedBySignal) instead of with ScriptExhausted.
  int terminateWith = 0;
  int beeps = 0;
  int waits = 0;  // how often the program waited for a key
  int shows = 0;
  TextScreen lastShown;
  // The benchmarks turn it off: a copy of the screen at every wait is not what they measure.
  bool keepLastShown = true;
  // Called at each wait before the key is taken (the place for checks between commands), and
  // at each Show: where a benchmark counts what a terminal would be sent.
  std::function<void(const TextScreen&)> onWait;
  std::function<void(const TextScreen&)> onShow;
};
