/*
 * On a signal, kills the running print jobs before unlinking temporary files, then restores the
 * default action and raises the signal again.
 */
#include "platform/process/cleanup.h"

#include <signal.h>

#include "platform/process/print_jobs.h"
#include "platform/process/temporary_files.h"

namespace process {

void CleanUpForExit() {
  print_jobs::EndAll();
  temporary_files::RemoveAll();
}

void CleanUpAndEndBy(int sig) {
  CleanUpForExit();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void EndCleanlyOnSignals() {
  struct sigaction ours {};
  ours.sa_handler = CleanUpAndEndBy;
  // Blocks every signal during the handler, so the raised one is delivered only once it returns.
  sigfillset(&ours.sa_mask);
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) ::sigaction(sig, &ours, nullptr);
}

void IgnoreBrokenPipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace process
