// One handler for every failure: file and device errors (52 to 76) only set fileErrorFlag;
// anything else is fatal and unwinds to main.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/error_numbers.h"

struct Program;

// Thrown for a fatal error after the screen shows "System Fehler" and the number; main restores
// the terminal, prints the message again on standard error and exits non-zero.
struct FatalError : std::runtime_error {
  explicit FatalError(int number)
      : std::runtime_error("System Fehler " + std::to_string(number)), number(number) {}
  int number;
};

void HandleRuntimeError(Program& p, int number);
// Runs body; an internal failure thrown from it (a std::exception other than a fatal end
// already taken) takes the fatal path with ERR_OUT_OF_MEMORY or ERR_INTERNAL, and its
// reason goes to detail.
void RunGuarded(Program& p, const std::function<void()>& body, std::string& detail);
