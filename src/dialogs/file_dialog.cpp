/*
 * Lets the user pick a file, or type its name, in a window that also walks through directories and
 * drives. SelectFile loops: it reads the current directory into a list, draws it and lets
 * ChooseFromList return one entry; a drive or directory entry changes the path and starts the next
 * round. The entry text itself carries the kind, a trailing backslash marking a directory, so the
 * texts and the tests on them must change together. Errors come back through the desk's shared
 * flag, which has to be cleared before the calls it is tested for. List entries count from 1.
 */
#include "dialogs/file_dialog.h"

#include <algorithm>
#include <cctype>

#include "platform/cp437.h"
#include "platform/dos/dos_names.h"
#include "platform/text.h"
#include "screen/edit_field.h"
#include "screen/navigation_keys.h"
#include "screen/window_guard.h"

namespace {

constexpr int DIALOG_HEIGHT = 16;
constexpr int DIALOG_WIDTH = 31;
constexpr int FIRST_LIST_ROW = 4;
constexpr int LAST_LIST_ROW = 13;
// One less than the ten rows 4 to 13, so a page overlaps by one entry: from entry 10 on the bottom
// row, nine steps lead to entry 19 and entry 10 becomes the top row.
constexpr int PAGE_STEPS = 9;

// ChooseFromList strips the blanks, so SelectFile compares with "[Laufwerk]"; a change of this
// text must be made there too.
const std::string DRIVE_ENTRY = "[ Laufwerk ]";
const std::string PARENT_ENTRY = "..\\";

std::string WithoutSpaces(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  return s;
}

// Only lengthens: a string already wider than the width comes back whole.
std::string Padded(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string LastChars(const std::string& s, std::size_t n) {
  return s.size() <= n ? s : s.substr(s.size() - n);
}

// ".SAL     MAI93   ": extension first, so that sorting the bytes orders files by extension
// and then by name; a name without extension starts with four blanks and comes first.
std::string SortForm(const std::string& name) {
  auto dot = name.find('.');
  if (dot == std::string::npos) return "    " + Padded(name, 8);
  return "." + Padded(name.substr(dot + 1), 8) + Padded(name.substr(0, dot), 8);
}

// "MAI93   .SAL" from ".SAL     MAI93   ".
std::string ShownForm(const std::string& sortForm) {
  // The last eight characters are the name in both sort forms, 17 characters long with an
  // extension and 12 without; the first four are the dot and extension or four blanks. This holds
  // for names within 8.3.
  return sortForm.substr(sortForm.size() - 8) + sortForm.substr(0, 4);
}

bool IsDirectoryEntry(const std::string& entry) {
  return !entry.empty() && entry.back() == '\\';
}

// A directory without a drive letter (a hand-edited configuration, say) is taken relative to
// the current drive and directory, so that the list always names a drive.
std::string Absolute(DosFiles& files, std::string directory) {
  // If the current directory is "C:\BUCH", "DATEN" becomes "C:\BUCH\DATEN" and "\DATEN" becomes
  // "C:\DATEN".
  if (directory.size() >= 2 && directory[1] == ':') return directory;
  if (!directory.empty() && directory[0] == '\\')
    return std::string(1, files.CurrentDrive()) + ":" + directory;
  std::string current = files.CurrentDirectory();
  if (current.empty() || current.back() != '\\') current += '\\';
  return current + directory;
}

// A is listed without a check, B when it is mapped, and C to G when their root can be entered.
// With A, C and D found, driveLetters is "ACD" for the key choice and driveList " A C D" for the
// hint.
void FindDrives(const FilesDesk& desk) {
  FileDialogState& d = desk.dialog;
  DosFiles& files = desk.files;
  d.driveLetters = "A";
  if (files.DriveMapped('B')) d.driveLetters += 'B';
  for (char letter = 'C'; letter <= 'G'; ++letter) {
    // Cleared for each letter, or one missing drive would make the following ones look missing
    // too.
    desk.fileErrorFlag = 0;
    files.ChangeDirectory(std::string(1, letter) + ":\\");
    if (desk.fileErrorFlag == 0) d.driveLetters += letter;
  }
  d.driveList.clear();
  for (char letter : d.driveLetters) d.driveList += std::string(" ") + letter;
  d.drivesKnown = true;
}

// Moves the bar up while it is below the first row, then scrolls the list under it; on entry 1
// nothing happens. After a scroll the whole page is printed in plain colours, so the bar has to be
// painted again.
void UpStep(Screen& s, const std::vector<std::string>& list, int top, int left, int& firstShown,
            int& barRow, const DialogColours& c) {
  if (barRow > FIRST_LIST_ROW) {
    s.RepaintListRow(top, left, barRow, c.text, c.back);
    --barRow;
    s.RepaintListRow(top, left, barRow, c.barFg, c.barBg);
  } else if (firstShown > 1) {
    --firstShown;
    s.PrintListPage(list, firstShown, c.text, c.back);
    s.RepaintListRow(top, left, barRow, c.barFg, c.barBg);
  }
}

void DownStep(Screen& s, const std::vector<std::string>& list, int entryCount, int top, int left,
              int& firstShown, int& barRow, const DialogColours& c) {
  // The entry under the bar is barRow + firstShown - 4. With three entries the bar stops on row 6,
  // since 6 + 1 - 4 is no longer below 3.
  if (barRow < LAST_LIST_ROW && barRow + firstShown - FIRST_LIST_ROW < entryCount) {
    s.RepaintListRow(top, left, barRow, c.text, c.back);
    ++barRow;
    // On the bottom row the list scrolls only while entries follow the last one shown, firstShown
    // + 9.
    s.RepaintListRow(top, left, barRow, c.barFg, c.barBg);
  } else if (firstShown + 9 < entryCount) {
    ++firstShown;
    s.PrintListPage(list, firstShown, c.text, c.back);
    s.RepaintListRow(top, left, barRow, c.barFg, c.barBg);
  }
}

enum class ListKey { None, Up, Down, PageUp, PageDown, Enter, Esc };

ListKey DecodeListKey(const KeyCode& key) {
  // Must come first, as key[0] is read further down.
  if (key.empty()) return ListKey::None;
  switch (DecodeNavigationKey(key)) {
    case NavigationKey::Up:
      return ListKey::Up;
    case NavigationKey::Down:
      return ListKey::Down;
    case NavigationKey::PageUp:
      return ListKey::PageUp;
    case NavigationKey::PageDown:
      return ListKey::PageDown;
    default:
      break;
  }
  if (key[0] == '\r') return ListKey::Enter;
  if (key[0] == '\x1b') return ListKey::Esc;
  return ListKey::None;
}

// Sorts the list in place, turns its file entries from sort form into shown form and runs the bar
// until Enter or Esc. It expects the list as ReadDirectoryList leaves it, with MAX_LIST_ENTRIES +
// 1 slots and unused ones empty.
void ChooseFromList(const FilesDesk& desk, std::vector<std::string>& list, std::string& fileName,
                    const std::string& initialName, int top, int left, const DialogColours& c) {
  Screen& s = desk.screen;

  int entryCount = 0;
  for (int i = MAX_LIST_ENTRIES; i >= 1; --i) {
    if (!list[static_cast<std::size_t>(i)].empty()) {
      entryCount = i;
      break;
    }
  }

  // Entry 1 (the drive) stays first; directories, "..\" among them, before the files.
  auto first = list.begin() + 2;
  // The lower bound of 2 keeps the range empty, not reversed, when there are no entries.
  auto end = list.begin() + std::max(entryCount + 1, 2);
  auto filesBegin = std::stable_partition(first, end, IsDirectoryEntry);
  std::sort(first, filesBegin);
  // Sorted before the loop below rewrites the entries, because only the sort form puts the
  // extension first.
  std::sort(filesBegin, end);

  int preselected = 0;
  for (auto it = filesBegin; it != end; ++it) {
    *it = ShownForm(*it);
    // Compared without the padding, so "MAI93   .SAL" meets "MAI93.SAL"; the first match wins, and
    // 0 means none.
    if (preselected == 0 && !initialName.empty() && WithoutSpaces(*it) == initialName)
      preselected = static_cast<int>(it - list.begin());
  }

  int firstShown = 1;
  int barRow = FIRST_LIST_ROW;
  s.PrintListPage(list, firstShown, c.text, c.back);
  // Reaches the entry by ordinary steps, which keeps page and bar consistent: for entry 12, nine
  // steps take the bar to row 13 and two more scroll firstShown to 3.
  for (int k = 1; k < preselected; ++k)
    DownStep(s, list, entryCount, top, left, firstShown, barRow, c);

  for (;;) {
    s.RepaintListRow(top, left, barRow, c.barFg, c.barBg);
    // Drops keys queued during repainting, so a held arrow key does not run on after its release.
    s.DiscardTypedAhead();
    switch (DecodeListKey(s.ReadKey())) {
      case ListKey::Up:
        UpStep(s, list, top, left, firstShown, barRow, c);
        break;
      case ListKey::PageUp:
        for (int k = 0; k < PAGE_STEPS; ++k) UpStep(s, list, top, left, firstShown, barRow, c);
        break;
      case ListKey::Down:
        DownStep(s, list, entryCount, top, left, firstShown, barRow, c);
        break;
      case ListKey::PageDown:
        for (int k = 0; k < PAGE_STEPS; ++k)
          DownStep(s, list, entryCount, top, left, firstShown, barRow, c);
        break;
      case ListKey::Enter:
        fileName =
            WithoutSpaces(list[static_cast<std::size_t>(barRow + firstShown - FIRST_LIST_ROW)]);
        return;
      case ListKey::Esc:
        // An empty name is how SelectFile learns of Esc.
        fileName.clear();
        return;
      case ListKey::None:
        break;
    }
  }
}

void DrawHead(Screen& s, const std::string& directory, const DialogColours& c) {
  s.PrintWindowTitle(TITLE_TOP_CENTRE, Repeated("─"_cp, 29), c.title, c.frame);
  s.PrintWindowTitle(TITLE_TOP_CENTRE, " Dateiauswahl ", c.title, c.frame);
  s.PrintCentredInWindow(1, LastChars(directory, 27), c.text, c.back);
  s.PrintCentredInWindow(3, Repeated("▀"_cp, 29), c.frame, c.back);
}

void SetHint(Screen& s, std::string_view hint, const DialogColours& c) {
  // The full rule goes first, to wipe what a longer earlier hint would leave beside a shorter one.
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, Repeated("─"_cp, 29), c.title, c.frame);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, hint, c.title, c.frame);
}

// Asks for a drive letter inside the dialog window; there is no way out but a valid letter.
char AskForDrive(const FilesDesk& desk, const DialogColours& c) {
  Screen& s = desk.screen;
  const std::string blank(29, ' ');
  s.PrintCentredInWindow(1, blank, c.frame, c.back);
  s.PrintCentredInWindow(2, blank, c.frame, c.back);
  for (int row = 4; row <= 14; ++row) s.PrintCentredInWindow(row, blank, c.frame, c.back);

  s.PrintCentredInWindow(2, " ┌───┐                     "_cp, c.barFg, c.barBg);
  s.PrintCentredInWindow(3, " │ O │  Laufwerk wechseln  "_cp, c.barFg, c.barBg);
  s.PrintCentredInWindow(4, " └─╨─┘                     "_cp, c.barFg, c.barBg);
  s.PrintCentredInWindow(7, "Bitte drücken Sie den"_cp, c.text, c.back);
  s.PrintCentredInWindow(9, "Buchstaben des Laufwerks", c.text, c.back);
  s.PrintCentredInWindow(11, "zu dem Sie wechseln wollen.", c.text, c.back);

  const FileDialogState& d = desk.dialog;
  SetHint(s, std::string(" Zulässig sind"_cp) + d.driveList + " ", c);

  std::string allowed = d.driveLetters;
  for (char letter : d.driveLetters) allowed += static_cast<char>(std::tolower(letter));
  int choice = s.WaitKey(allowed);
  // WaitKey's result counts from 1 over capitals followed by small letters in the same order: with
  // "ACac", "c" gives 4, and (4 - 1) % 2 = 1 picks C.
  return d.driveLetters[static_cast<std::size_t>((choice - 1) % d.driveLetters.size())];
}

}  // namespace

// Fills the list from slot 1 with the drive entry, the parent, the directories and then the
// matching files in sort form. The directory must start with its drive letter and end in a
// backslash.
void ReadDirectoryList(const FilesDesk& desk, std::vector<std::string>& list,
                       const std::string& directory, const std::string& extension) {
  DosFiles& files = desk.files;
  list.assign(MAX_LIST_ENTRIES + 1, std::string());

  // A drive or directory that cannot be made current lists nothing of its own: searching would
  // show the files of whatever directory happened to be current instead.
  desk.fileErrorFlag = 0;
  if (!directory.empty()) {
    files.ChangeDrive(directory[0]);
    if (desk.fileErrorFlag == 0) {
      // Passes the path without drive and final backslash: "C:\DATEN\" gives "\DATEN", while a
      // bare root gives "\".
      files.ChangeDirectory(directory.size() > 3 ? directory.substr(2, directory.size() - 3)
                                                 : std::string("\\"));
    }
  }
  const bool current = !directory.empty() && desk.fileErrorFlag == 0;

  std::size_t count = 0;
  // Entered even when the directory could not be reached, so the user can still change to another
  // drive.
  list[++count] = DRIVE_ENTRY;
  if (directory.size() > 3) list[++count] = PARENT_ENTRY;
  if (!current) return;

  // One listing serves both passes: a crowded folder is read once per display.
  const std::vector<DirEntry> entries = files.FindEntries("*.*");
  for (const DirEntry& e : entries) {
    if (count >= MAX_LIST_ENTRIES) return;
    // The dot entries are skipped because PARENT_ENTRY already stands for the way up.
    if (e.attr != ATTR_DIRECTORY || e.name == "." || e.name == "..") continue;
    list[++count] = e.name + "\\";
  }
  const std::string pattern = "*." + extension;
  for (const DirEntry& e : entries) {
    if (count >= MAX_LIST_ENTRIES) return;
    if (e.attr == ATTR_DIRECTORY || !MatchDosPattern(pattern, e.name)) continue;
    list[++count] = SortForm(e.name);
  }
}

// The sign of a mode carries the shadow, its magnitude the way of selecting: mode 2 becomes -2
// under a palette with a negative shadow, and SelectFile then draws the grey one.
SelectMode WithPaletteShadow(SelectMode mode, const Palette& palette) {
  const int value = static_cast<int>(mode);
  const int magnitude = value < 0 ? -value : value;
  return static_cast<SelectMode>(palette.shadow >= 0 ? magnitude : -magnitude);
}

DialogColours FileDialogColours(const Palette& c) {
  return {c.brown, c.green, c.brightWhite, c.black, c.black, c.white};
}

// Mode 1 returns a file as soon as it is picked; mode 2 offers a name field first. The caller's
// directory is changed along the way and keeps the last place visited, even after Esc, when
// fileName comes back empty.
void SelectFile(const FilesDesk& desk, int top, int left, const DialogColours& c,
                SelectMode selectMode, std::string& directory, std::string extension,
                std::string& fileName) {
  Screen& s = desk.screen;
  DosFiles& files = desk.files;
  int mode = static_cast<int>(selectMode);

  const Shadow shadow = mode < 0 ? SHADOW_RIGHT_GREY : SHADOW_RIGHT;
  mode = mode < 0 ? -mode : mode;

  if (directory.empty()) directory = files.CurrentDirectory();
  directory = Absolute(files, directory);
  if (extension.empty()) extension = "*";
  // ReadDirectoryList and the step to the parent both count on this final backslash.
  if (directory.back() != '\\') directory += '\\';
  // Upper case as the list shows names, umlauts included ("märz94.sal" is "MÄRZ94.SAL").
  const std::string initialName = UpperDos(fileName);
  directory = UpperDos(directory);
  extension = UpperDos(extension);

  // Comes after the path is made absolute, since the probing changes current directories.
  if (!desk.dialog.drivesKnown) FindDrives(desk);

  WindowGuard window(s, top, left, DIALOG_HEIGHT, DIALOG_WIDTH, c.frame, c.back, FRAME_FULL_SIDES,
                     shadow);
  std::vector<std::string> list;
  for (;;) {
    ReadDirectoryList(desk, list, directory, extension);
    s.ClearWindow();
    DrawHead(s, directory, c);

    if (mode == 2) {
      SetHint(s, " Mit Esc zur Auswahl ", c);
      s.PrintInWindow(2, 2, "Name:", c.text, c.back);
      KeyCode exitKey = "\r\x1b";
      EditField(s, top + 2, left + 8, left + 19, fileName, c.text, c.back, exitKey, INPUT_TEXT, 1);
      // Esc, or Enter on an empty field, goes on to the list.
      if (exitKey == "\r" && !fileName.empty()) {
        fileName = WithoutSpaces(fileName);
        break;
      }
      fileName.clear();
    }

    s.PrintCentredInWindow(2, "      Abbruch mit Esc        ", c.barFg, c.barBg);
    SetHint(s, std::string(" wählen mit "_cp) + "\x18 \x19" + "  und Enter ", c);
    ChooseFromList(desk, list, fileName, initialName, top, left, c);

    if (fileName.empty()) break;
    // Tested before the general directory case, which would match its backslash too and append
    // "..\" to the path.
    if (fileName == PARENT_ENTRY) {
      // The search starts before the final backslash: "C:\A\B\" is cut to "C:\A\".
      auto cut = directory.rfind('\\', directory.size() - 2);
      if (cut != std::string::npos) directory.erase(cut + 1);
      fileName.clear();
    } else if (IsDirectoryEntry(fileName)) {
      directory += fileName;
      fileName.clear();
    } else if (fileName == "[Laufwerk]") {
      directory = std::string(1, AskForDrive(desk, c)) + ":\\";
      fileName.clear();
    }
    // In mode 2 a picked file starts another round instead, where it stands in the name field to
    // be edited or confirmed with Enter.
    if (!fileName.empty() && mode == 1) break;
  }
}
