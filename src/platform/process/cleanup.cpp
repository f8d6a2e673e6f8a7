/*
 * Gives every way out one shared cleanup, which the signal path runs before letting the signal end
 * the process.
 */
#include "platform/process/cleanup.h"

#include "platform/process/print_jobs.h"
#include "platform/process/signal_handlers.h"
#include "platform/process/temporary_files.h"

namespace process {

void CleanUpForExit() {
  // Sends SIGKILL without reaping, so a handler never blocks here on a command.
  print_jobs::EndAll();
  temporary_files::RemoveAll();
}

void CleanUpAndEndBy(int sig) {
  CleanUpForExit();
  // Must come last, since nothing after it would run.
  signal_handlers::EndByDefault(sig);
}

void EndCleanlyOnSignals() {
  using signal_handlers::Rule;
  constexpr Rule rules[] = {{SIGHUP, CleanUpAndEndBy, 0, true},
                            {SIGINT, CleanUpAndEndBy, 0, true},
                            {SIGQUIT, CleanUpAndEndBy, 0, true},
                            {SIGTERM, CleanUpAndEndBy, 0, true}};
  signal_handlers::InstallForGood(rules);
}

void IgnoreBrokenPipes() {
  signal_handlers::IgnoreBrokenPipes();
}

}  // namespace process
