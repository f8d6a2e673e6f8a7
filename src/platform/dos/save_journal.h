// The saves in progress of a folder: the names of the temporary files being written there, one
// a line in a hidden file of that folder, so that a start finds what a killed save left without
// reading the folder. A temporary file is noted once it exists, before anything is written to it,
// and forgotten once it has been renamed or removed (by the signal handlers too, for a program
// ended from outside); a name whose file is gone counts for nothing and is dropped by the next
// note. Two programs saving in one folder take turns on it (flock).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace save_journal {

// Hidden from the drives as every dot-file is, and no name of a temporary file.
inline constexpr std::string_view NAME = ".saldimora-zwischendateien";

// Adds the temporary file (its host path) to the journal of its folder; false when the journal
// could not be written (the save goes on: only a leftover of it would then go unnoticed). With
// the slot of the file among the temporary files, a signal that ends the program takes the name
// out again as it removes the file.
bool Note(const std::filesystem::path& temporary, int slot = -1);
// Takes the temporary file out of the journal of its folder; the journal goes with its last name.
void Forget(const std::filesystem::path& temporary);
// The names the journal of a folder lists, each once; none without a journal.
std::vector<std::string> Names(const std::filesystem::path& folder);

}  // namespace save_journal
