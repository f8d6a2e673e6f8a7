// Temporary files of this program left behind in a folder: a run killed while it wrote a file
// (".saldimora-XXXXXX", made beside the file it was to replace) or while it copied the old
// version of a file for NAME.BAK (".saldimora-bak-XXXXXX").
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace leftover_files {

// The mkostemp templates: a new version of a file, and the copy of an old one for NAME.BAK.
inline constexpr std::string_view NEW_VERSION_TEMPLATE = ".saldimora-XXXXXX";
inline constexpr std::string_view BACKUP_COPY_TEMPLATE = ".saldimora-bak-XXXXXX";

struct Leftover {
  std::string name;         // ".saldimora-Ab12Cd"
  std::string bytes;        // the whole file; empty for a backup copy
  bool backupCopy = false;  // a copy of a file that still stands: nothing to rescue
};

// True for a name of the temporary files this program makes, of either kind.
bool IsTemporaryName(const std::string& name);
// The plain files of folder with such a name that its journal of saves in progress lists (see
// save_journal.h), each read whole, without reading the folder: no link is followed, and a file
// that a running program still holds (its lock) or that is larger than a month file may be is
// left out. A listed name whose file is gone is taken out of the journal.
std::vector<Leftover> Find(const std::filesystem::path& folder);
// Removes the leftover of that name from folder (and from its journal), unless it has become
// something else than a plain file meanwhile; true when it is gone.
bool Remove(const std::filesystem::path& folder, const std::string& name);

}  // namespace leftover_files
