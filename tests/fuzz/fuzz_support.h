// Shared pieces of the fuzz targets, which are built without the test support library.
#pragma once

#include <deque>
#include <functional>

#include "platform/console.h"

// Keys come from the fuzz input; when they run out the run ends (ScriptExhausted). With an
// empty script it is a console that no run may wait on for long.
class ScriptConsole : public Console {
 public:
  KeyCode WaitForKey(const TextScreen& screen) override {
    if (onWait) onWait(screen);
    if (script.empty()) throw ScriptExhausted();
    KeyCode key = script.front();
    script.pop_front();
    return key;
  }
  KeyCode PollKey() override { return {}; }
  void Show(const TextScreen&) override {}
  void Beep() override {}

  std::deque<KeyCode> script;
  // Called each time the program waits, before the next key is taken: the place for checks.
  std::function<void(const TextScreen&)> onWait;
};
