// The console on a real terminal: shows the TextScreen through ncursesw, sending only the
// cells that changed, and decodes terminal input into key codes.
#pragma once

#include <memory>

#include "platform/terminal/console.h"

class TerminalConsole : public Console {
 public:
  // Takes over the terminal (raw mode, alternate screen); the destructor gives it back.
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  KeyCode WaitForKey(const TextScreen& screen) override;
  KeyCode PollKey() override;
  void Show(const TextScreen& screen) override;
  void Beep() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Puts the terminal back into its normal state; safe to call more than once and from the
// fatal path.
void RestoreTerminal();
