#include "platform/process/termination.h"

#include <csignal>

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
  if (const int signal = noted; signal != 0) throw TerminatedBySignal{signal};
}

void Reset() {
  noted = 0;
}

}  // namespace termination
