/*
 * Keeps process groups in atomic slots that a signal handler can read at any moment. The first
 * registration installs the handlers and the last removal puts the previous actions back.
 */
#include "platform/process/print_jobs.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/process/cleanup.h"

namespace {

// One job at a time; a few slots leave room to spare.
constexpr int SLOTS = 4;
constexpr int TERMINATE_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

std::atomic<pid_t> groups[SLOTS];
int registered = 0;
bool installed[NSIG] = {};
struct sigaction previous[NSIG] = {};

void InstallHandlers() {
  for (int sig : TERMINATE_SIGNALS) {
    struct sigaction current {};
    ::sigaction(sig, nullptr, &current);
    if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
    // Only where the program had no handler: end the jobs, then die of the signal.
    struct sigaction ours {};
    ours.sa_handler = process::CleanUpAndEndBy;
    sigfillset(&ours.sa_mask);
    ::sigaction(sig, &ours, &previous[sig]);
    installed[sig] = true;
  }
}

void RemoveHandlers() {
  for (int sig : TERMINATE_SIGNALS) {
    if (!installed[sig]) continue;
    ::sigaction(sig, &previous[sig], nullptr);
    installed[sig] = false;
  }
}

}  // namespace

namespace print_jobs {

int Register(pid_t group) {
  for (int i = 0; i < SLOTS; ++i) {
    pid_t expected = 0;
    // Zero marks a free slot, and the exchange claims it in one step.
    if (!groups[i].compare_exchange_strong(expected, group)) continue;
    if (registered++ == 0) InstallHandlers();
    return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot < 0 || slot >= SLOTS) return;
  groups[slot].store(0);
  // The count drops even if the slot was already free, so a slot must be released only once.
  if (--registered == 0) RemoveHandlers();
}

void EndAll() {
  int keep = errno;
  for (auto& g : groups) {
    pid_t group = g.load();
    // A negative number addresses the whole group; zero is skipped because kill(0) would hit the
    // program's own group.
    if (group > 0) ::kill(-group, SIGKILL);
  }
  errno = keep;
}

}  // namespace print_jobs
