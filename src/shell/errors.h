// One handler for every failure: file and device errors (52 to 76) only set fileErrorFlag;
// anything else is fatal and unwinds to main.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

struct Program;

constexpr int RECOVERABLE_ERROR_FIRST = 52;
constexpr int RECOVERABLE_ERROR_LAST = 76;
// Numbers shown for internal failures: memory exhausted, and anything else the program did not
// expect. Both lie outside the recoverable range.
constexpr int OUT_OF_MEMORY_ERROR = 7;
constexpr int INTERNAL_ERROR = 51;

// Thrown for a fatal error after the screen shows "System Fehler" and the number; main restores
// the terminal, prints the message again on standard error and exits non-zero.
struct FatalError : std::runtime_error {
  explicit FatalError(int number)
      : std::runtime_error("System Fehler " + std::to_string(number)), number(number) {}
  int number;
};

bool IsRecoverableError(int number);
void HandleRuntimeError(Program& p, int number);
// Runs body; an internal failure thrown from it (a std::exception other than a fatal end
// already taken) takes the fatal path with OUT_OF_MEMORY_ERROR or INTERNAL_ERROR, and its
// reason goes to detail.
void RunGuarded(Program& p, const std::function<void()>& body, std::string& detail);
