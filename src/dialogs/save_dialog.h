// Saving from a dialog: the name asked for, an existing file protected by a question, the
// bytes written so that the old file stays whole until the new one is complete.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/dialogs_desk.h"
#include "files/change_log_file.h"
#include "ledger/ledger.h"

// Saved: a complete file has been written. Unchanged: the month is a locked one, nothing was
// changed in it, and the refusal to save it ends its viewing. Cancelled: back to the prompt.
enum class SaveResult { Saved, Unchanged, Cancelled };

// Asks for the name (offering lastFileName), protects an existing file, writes the month; the
// month it replaces is kept as NAME.BAK beside it.
// Saved when a complete file has been written, and lastFileName is then the name used;
// Cancelled when the user left the dialog.
// Every save appends its records to the month's change log before the new file takes the
// name; a log that cannot be written fails the save. A locked month is never replaced, and a
// save over origin's file when it changed on disk since asks first.
SaveResult SaveLedger(const FilesDesk& desk, const Ledger& ledger, std::string& lastFileName,
                      MonthOrigin& origin);
// The same for a month that came from no file.
SaveResult SaveLedger(const FilesDesk& desk, const Ledger& ledger, std::string& lastFileName);
// Writes bytes, line by line, as the whole new content of path, asking first when the file
// exists; a folder, pipe or device there is a failure at once. True when it was written and
// closed completely; false when the user would not overwrite, or after a failure has been shown
// (the old file then stays as it was). old says what becomes of the version replaced.
bool WriteFileAsking(const FilesDesk& desk, const std::string& path, std::string_view bytes,
                     DosFiles::OldVersion old = DosFiles::OldVersion::Drop);
