// Month files (".SAL"): five header lines, then four lines per booking.
#pragma once

#include <string>
#include <string_view>

#include "files/files_desk.h"
#include "ledger/ledger.h"

// Reads the month file open as file number `file` into the ledger. False (ledger cleared,
// nothing half-loaded) when the file cannot be read or holds what the ledger cannot keep
// faithfully; the caller then shows the file error message.
bool LoadLedger(FileAccess io, Ledger& ledger, int file);

enum class SaveResult { Saved, Cancelled };

// Asks for the name (offering lastFileName), protects an existing file, writes the month; the
// month it replaces is kept as NAME.BAK beside it.
// Saved when a complete file has been written, and lastFileName is then the name used;
// Cancelled when the user left the dialog.
SaveResult SaveLedger(const FilesDesk& desk, const Ledger& ledger, std::string& lastFileName);
// 0 when the user allows overwriting, 1 when not.
int ConfirmOverwrite(Screen& screen);
// Writes bytes, line by line, as the whole new content of path, asking first when the file
// exists; a folder, pipe or device there is a failure at once. True when it was written and
// closed completely; false when the user would not overwrite, or after a failure has been shown
// (the old file then stays as it was). old says what becomes of the version replaced.
bool WriteFileAsking(const FilesDesk& desk, const std::string& path, std::string_view bytes,
                     DosFiles::OldVersion old = DosFiles::OldVersion::Drop);
// The month file's bytes for the ledger as it stands.
std::string MonthFileBytes(const Ledger& ledger);
// "MAI93" -> "MAI93.SAL": cut at the first "." among the first `cutWithin` characters, then
// the extension appended.
std::string WithExtension(const std::string& name, int cutWithin, const std::string& extension);
// A dialog's directory ("" = current, otherwise ending in "\" or ":") followed by a name.
std::string PathInDirectory(const std::string& directory, const std::string& name);
