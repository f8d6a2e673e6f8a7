// Temporary files that must not outlive the program, even when a signal ends it: the signal
// handlers of the terminal console remove whatever is still registered here.
#pragma once

#include <string>

namespace temporary_files {

// Creates a file from a mkostemp template (the X's are replaced in templ) and registers it,
// with termination signals held off in between so that no signal finds it unregistered.
// The file is locked (flock) while the descriptor is open, so that a leftover of a program
// that died can be told from the file of one that still writes it.
// Returns the descriptor, or -1 with errno set; slot is -1 when the table is full (the file
// is then only removed the ordinary way).
int Create(std::string& templ, int flags, int& slot);
// The file of a slot is listed in a journal (one name a line, see the DOS room's save journal):
// RemoveAll takes its name out of it there. Not for a slot of -1.
void ListedIn(int slot, const std::string& journal);
// The file has been renamed or removed: nothing left to clean up.
void Unregister(int slot);
// Removes every registered file, and its name from the journal it is listed in where that is
// free at once; async-signal-safe.
void RemoveAll();

}  // namespace temporary_files
