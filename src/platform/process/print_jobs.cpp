#include "platform/process/print_jobs.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <optional>

#include "platform/process/cleanup.h"
#include "platform/process/signal_handlers.h"

namespace {

// One job at a time; a few slots leave room to spare.
constexpr int SLOTS = 4;

std::atomic<pid_t> groups[SLOTS];
int registered = 0;
// Only where the program had no handler: end the jobs, then die of the signal.
constexpr signal_handlers::Rule END_JOBS[] = {{SIGTERM, process::CleanUpAndEndBy, 0, true},
                                              {SIGHUP, process::CleanUpAndEndBy, 0, true},
                                              {SIGINT, process::CleanUpAndEndBy, 0, true},
                                              {SIGQUIT, process::CleanUpAndEndBy, 0, true}};
std::optional<signal_handlers::Installed> handlers;

}  // namespace

namespace print_jobs {

int Register(pid_t group) {
  for (int i = 0; i < SLOTS; ++i) {
    pid_t expected = 0;
    if (!groups[i].compare_exchange_strong(expected, group)) continue;
    if (registered++ == 0) handlers.emplace(END_JOBS, signal_handlers::Where::AtDefault);
    return i;
  }
  return -1;
}

void Unregister(int slot) {
  if (slot < 0 || slot >= SLOTS) return;
  groups[slot].store(0);
  if (--registered == 0) handlers.reset();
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
