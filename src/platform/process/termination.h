// Termination from outside: a SIGHUP, SIGTERM or SIGINT sent by another process (the terminal
// is raw, so Ctrl-C is a key and sends nothing). The signal handler only notes the signal; the
// console's key wait then throws TerminatedBySignal, which unwinds the program to the shell,
// where unsaved bookings are written to a rescue file before the program ends with 128 plus
// the signal number.
#pragma once

#include <csignal>

// Not a std::exception: the guard that turns unexpected exceptions into a "System Fehler"
// lets it through.
struct TerminatedBySignal {
  int signal = 0;
};

namespace termination {

// Notes the signal; the first one noted stays. Async-signal-safe.
void Note(int signal);
// The signal noted, or 0.
int Pending();
// Throws TerminatedBySignal once a signal has been noted.
void ThrowIfPending();
// Forgets the noted signal (tests run several programs in one process).
void Reset();

// Holds the ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) off for its lifetime, so that a
// step and its entry in a cleanup table happen together or not at all; a signal that arrives
// meanwhile is delivered when the hold ends.
class EndSignalsHeld {
 public:
  EndSignalsHeld();
  ~EndSignalsHeld();
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace termination
