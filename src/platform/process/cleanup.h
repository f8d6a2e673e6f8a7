// What every way out of the program does before it goes, however it is ended: a print command
// still running is ended with its process group, and a file half written is removed.
#pragma once

namespace process {

// Ends the registered print jobs and removes the registered temporary files; async-signal-safe,
// so that every signal handler may call it.
void CleanUpForExit();

}  // namespace process
