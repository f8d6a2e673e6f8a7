// The one file-selection dialog: a directory list with drive change, or a typed name.
#pragma once

#include <string>
#include <vector>

#include "dialogs/dialogs_desk.h"
#include "screen/screen.h"

constexpr int MAX_LIST_ENTRIES = 512;

// Worked out the first time the dialog opens, kept for the run.
struct FileDialogState {
  bool drivesKnown = false;
  std::string driveLetters;  // "ACD"
  std::string driveList;     // " A C D"
};

// Pick an existing file, or type a name with the list as help; the negative values give the
// window the shadow -2 instead of 2.
enum class SelectMode : int { Pick = 1, TypeName = 2, PickLowShadow = -1, TypeNameLowShadow = -2 };

// The mode with the shadow that the palette calls for.
SelectMode WithPaletteShadow(SelectMode mode, const Palette& palette);

struct DialogColours {
  int frame, back, text, title, barFg, barBg;
};

// The colours every file dialog of the program is drawn in.
DialogColours FileDialogColours(const Palette& palette);

// directory in/out ("" = current); fileName in/out, empty on return = cancelled.
void SelectFile(const FilesDesk& desk, int top, int left, const DialogColours& colours,
                SelectMode mode, std::string& directory, std::string extension,
                std::string& fileName);

// The dialog's list for a directory (entry 1 "[ Laufwerk ]", "..\" below a root, then
// subdirectories and files in their sort form); makes the directory current.
void ReadDirectoryList(const FilesDesk& desk, std::vector<std::string>& list,
                       const std::string& directory, const std::string& extension);
