// Temporary files of this program left behind in a folder: a run killed while it wrote a file
// (".saldimora-XXXXXX", made beside the file it was to replace).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace leftover_files {

struct Leftover {
  std::string name;   // ".saldimora-Ab12Cd"
  std::string bytes;  // the whole file
};

// True for a name of the temporary files this program makes.
bool IsTemporaryName(const std::string& name);
// The plain files of folder with such a name, each read whole: no link is followed, and a file
// that a running program still holds (its lock) or that is larger than a month file may be is
// left out.
std::vector<Leftover> Find(const std::filesystem::path& folder);
// Removes the leftover of that name from folder, unless it has become something else than a
// plain file meanwhile; true when it is gone.
bool Remove(const std::filesystem::path& folder, const std::string& name);

}  // namespace leftover_files
