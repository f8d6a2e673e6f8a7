// The one file-selection dialog: a directory list with drive change, or a typed name.
#pragma once

#include <string>
#include <vector>

struct Program;

constexpr int MAX_LIST_ENTRIES = 512;

// Worked out the first time the dialog opens, kept for the run.
struct FileDialogState {
  bool drivesKnown = false;
  std::string driveLetters;  // "ACD"
  std::string driveList;     // " A C D"
};

// mode 1: pick an existing file; 2: type a name with the list as help; negative: the same with
// shadow -2. directory in/out ("" = current); fileName in/out, empty on return = cancelled.
void SelectFile(Program& p, int top, int left, int frameColour, int backColour, int textColour,
                int titleColour, int barForeground, int barBackground, int mode,
                std::string& directory, std::string extension, std::string& fileName);

// The dialog's list for a directory (entry 1 "[ Laufwerk ]", "..\" below a root, then
// subdirectories and files in their sort form); makes the directory current.
void ReadDirectoryList(Program& p, std::vector<std::string>& list, const std::string& directory,
                       const std::string& extension);
