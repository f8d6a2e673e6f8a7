/*
 * Edits the function-key texts the caller holds, and saves them to or loads them from FTS files.
 * The menu hands the caller's texts by reference to the edit, save and load routines, so an edit
 * or a successful load shows in the caller's copy at once. Saving and loading each loop around the
 * file dialog until a file has been written or read, or the dialog comes back with an empty name.
 * Drawing and editing share one block layout, so their columns must be changed together.
 */
#include "dialogs/function_key_menu.h"

#include <string>
#include <utility>

#include "dialogs/file_dialog.h"
#include "dialogs/save_dialog.h"
#include "files/function_key_file.h"
#include "ledger/ledger.h"
#include "platform/cp437.h"
#include "platform/dos/dos_paths.h"
#include "screen/edit_field.h"
#include "screen/file_error.h"
#include "screen/window_guard.h"

namespace {

// Keys 1 to 5 stand in the left half and 6 to 10 in the right; with BlockRow, key 7 comes to
// column 42, row 19.
int BlockColumn(int key) {
  return key <= 5 ? 4 : 42;
}
int BlockRow(int key) {
  return 18 + (key - 1) % 5;
}

void BlankStatusLine(Screen& s) {
  const Palette& c = s.palette;
  s.PrintCentred(24, 1, 80, std::string(70, ' '), c.brightWhite, c.green);
}

// A typed name is cut at a "." among its first ten characters ("NAME.TXT" -> "NAME.FTS"); a
// later "." is kept and ".FTS" appended.
constexpr int NAME_CUT_WITHIN = 10;

}  // namespace

void ShowFunctionKeys(Screen& s, const FunctionKeyTexts& texts) {
  const Palette& c = s.palette;
  for (int k = 1; k <= FUNCTION_KEYS; ++k) {
    const int col = BlockColumn(k);
    const int row = BlockRow(k);
    // The blanks go first to wipe an older, longer text; the number is then set into the gap of "F
    // =", giving "F1 =" or "F10=".
    s.PrintAt(row, col, std::string(37, ' '), c.white, c.red);
    s.PrintAt(row, col, "F  =", c.brightWhite, c.red);
    s.PrintAt(row, col + 1, std::to_string(k), c.brightWhite, c.red);
    // A longer text from a file runs on beyond the block, but never past column 80.
    std::string text = texts[static_cast<std::size_t>(k - 1)];
    // For F6 at column 42 the text starts at 47, which leaves 34 characters. A long text of F1 to
    // F5 may reach into the right block, whose keys are drawn later and cover it from column 42
    // on.
    const auto room = static_cast<std::size_t>(SCREEN_COLS - (col + 5) + 1);
    if (text.size() > room) text.resize(room);
    s.PrintAt(row, col + 5, text, c.white, c.red);
  }
}

void FunctionKeyMenu(const FilesDesk& desk, const std::string& dataDirectory,
                     FunctionKeyTexts& texts) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  BlankStatusLine(s);
  std::string name;
  for (;;) {
    WindowGuard window(s, 6, 20, 11, 45, c.red, c.cyan, FRAME_HALF_SIDES, c.shadow);
    s.PrintWindowTitle(TITLE_TOP_CENTRE, " Funktionstastenbelegung ", c.brightWhite, c.black);
    s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " Zurück mit Esc "_cp, c.brightWhite, c.black);
    s.PrintInWindow(3, 8, "1 = Tastenbelegung ändern"_cp, c.black, c.cyan);
    s.PrintInWindow(5, 8, "2 = Tastenbelegung speichern", c.black, c.cyan);
    s.PrintInWindow(7, 8, "3 = Tastenbelegung laden", c.black, c.cyan);
    int choice = s.WaitKey("123\x1b");
    // Closed before the choice is acted on, so that the editor or the file dialog does not draw
    // while the menu window is open.
    window.Close();
    switch (choice) {
      case 1:
        EditFunctionKeys(s, texts);
        // Only editing comes back to the menu, so changed texts can be saved right away; saving,
        // loading and Esc leave it.
        continue;
      case 2:
        SaveFunctionKeys(desk, dataDirectory, texts, name);
        return;
      case 3:
        LoadFunctionKeys(desk, dataDirectory, texts, name);
        ShowFunctionKeys(s, texts);
        return;
      default:
        return;
    }
  }
}

void EditFunctionKeys(Screen& s, FunctionKeyTexts& texts) {
  const Palette& c = s.palette;
  BlankStatusLine(s);
  for (int k = 1; k <= FUNCTION_KEYS; ++k) {
    // Five columns right of BlockColumn, just behind "F1 =", where ShowFunctionKeys prints the
    // text.
    const int col = k <= 5 ? 9 : 47;
    std::string& text = texts[static_cast<std::size_t>(k - 1)];
    // The field holds 27 characters; a longer text from a file keeps what fits.
    if (text.size() > static_cast<std::size_t>(TEXT_LENGTH)) text.resize(TEXT_LENGTH);
    KeyCode exitKey;
    // The field works on the caller's text itself, and the key that ended it is not looked at: the
    // loop goes on to the next field in any case, up to F10.
    EditField(s, BlockRow(k), col, col + TEXT_LENGTH - 1, text, c.white, c.red, exitKey, INPUT_TEXT,
              1);
  }
  // Redrawn so that no tail of a cut text stays on the screen.
  ShowFunctionKeys(s, texts);
  BlankStatusLine(s);
}

void SaveFunctionKeys(const FilesDesk& desk, const std::string& dataDirectory,
                      const FunctionKeyTexts& texts, std::string& name) {
  const Palette& c = desk.screen.palette;
  std::string directory = dataDirectory;
  for (;;) {
    SelectFile(desk, 4, 4, FileDialogColours(c), WithPaletteShadow(SelectMode::TypeName, c),
               directory, "FTS", name);
    if (name.empty()) return;
    // The completed name is kept in name, so a repeated dialog offers "NAME.FTS" and not what was
    // typed.
    name = WithExtension(name, NAME_CUT_WITHIN, "FTS");
    // False means a declined overwrite or a failure already shown; either way the dialog opens
    // again with the directory and name last used.
    if (WriteFileAsking(desk, PathInDirectory(directory, name), FunctionKeyFileBytes(texts)))
      return;
  }
}

void LoadFunctionKeys(const FilesDesk& desk, const std::string& dataDirectory,
                      FunctionKeyTexts& texts, std::string& name) {
  const Palette& c = desk.screen.palette;
  std::string directory = dataDirectory;
  for (;;) {
    SelectFile(desk, 4, 4, FileDialogColours(c), WithPaletteShadow(SelectMode::Pick, c), directory,
               "FTS", name);
    // An empty name is the cancelled dialog; the texts are still as they were on entry.
    if (name.empty()) return;
    // The texts change only with a file that opened; the flag is set as the handler sets it.
    desk.fileErrorFlag = 0;
    FileResult<FunctionKeyTexts> read =
        ReadFunctionKeyFile(desk.files, PathInDirectory(directory, name), texts);
    if (!read.ok()) {
      desk.fileErrorFlag = 1;
      ShowFileError(desk.screen);
      continue;
    }
    // Reached only after a good read; a failed one has shown its error and gone back to the dialog
    // with texts untouched.
    texts = std::move(*read);
    return;
  }
}
