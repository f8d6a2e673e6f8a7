/*
 * Answers a wait for a key with Esc at once and a poll with an empty key code; Show draws nothing.
 */
#include "platform/terminal_console.h"

struct TerminalConsole::Impl {};
TerminalConsole::TerminalConsole() : impl_(std::make_unique<Impl>()) {}
TerminalConsole::~TerminalConsole() = default;
KeyCode TerminalConsole::WaitForKey(const TextScreen&) { return keys::kEsc; }
KeyCode TerminalConsole::PollKey() { return {}; }
void TerminalConsole::Show(const TextScreen&) {}
void TerminalConsole::Beep() {}
void RestoreTerminal() {}
