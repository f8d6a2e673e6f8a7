/*
 * Carries a signal from its handler to ordinary code through one flag, and blocks the ending
 * signals for a scope.
 */
#include "platform/process/termination.h"

#include <csignal>

#include "platform/process/signal_handlers.h"

namespace {

volatile std::sig_atomic_t noted = 0;

}  // namespace

namespace termination {

void Note(int signal) {
  if (noted == 0) noted = signal;
}

int Pending() {
  return noted;
}

void ThrowIfPending() {
  // The flag stays set, so later calls throw again until Reset.
  if (const int signal = noted; signal != 0) throw TerminatedBySignal{signal};
}

void Reset() {
  noted = 0;
}

EndSignalsHeld::EndSignalsHeld() {
  sigset_t hold;
  sigemptyset(&hold);
  for (int sig : signal_handlers::ENDING_SIGNALS) sigaddset(&hold, sig);
  ::sigprocmask(SIG_BLOCK, &hold, &before_);
}

// Restoring the earlier mask, rather than unblocking, keeps an outer hold intact.
EndSignalsHeld::~EndSignalsHeld() {
  ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace termination
