// What every way out of the program does before it goes, however it is ended: a print command
// still running is ended with its process group, and a file half written is removed.
#pragma once

namespace process {

// Ends the registered print jobs and removes the registered temporary files; async-signal-safe,
// so that every signal handler may call it.
void CleanUpForExit();
// A signal handler: cleans up, then ends the program with the signal as its default would.
void CleanUpAndEndBy(int sig);
// For the runs without a screen: SIGHUP, SIGINT, SIGQUIT and SIGTERM clean up and end the
// program at once with the signal; SIGPIPE is ignored everywhere, so that a reader that hangs
// up is a failed write (EPIPE), never the end of the program.
void EndCleanlyOnSignals();
void IgnoreBrokenPipes();

}  // namespace process
