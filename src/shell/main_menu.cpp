/*
 * Brings the program from start-up through the menu loop to its end, with everything held in the
 * one Program that is passed along. Start-up fills the shell values and reads the settings, which
 * the palette and the default function-key texts then depend on. After that, each turn of the loop
 * resets the directory, month and editor before it waits for a key, so a flow returning to the
 * menu leaves no half-edited month behind. Only key 5 leaves the loop, once the configuration has
 * been written.
 */
#include "shell/main_menu.h"

#include <cstdio>
#include <string>
#include <utility>

#include "dialogs/function_key_menu.h"
#include "files/function_key_file.h"
#include "platform/cp437.h"
#include "screen/file_error.h"
#include "screen/layouts.h"
#include "shell/configuration.h"
#include "shell/delete_files.h"
#include "shell/errors.h"
#include "shell/month_flows.h"
#include "shell/program.h"
#include "shell/statement.h"

namespace {

// The remainder keeps the result within two digits: 3 gives "03", 12 gives "12".
std::string TwoDigits(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", n % 100);
  return buf;
}

}  // namespace

void StartUp(Program& p) {
  ShellState& shell = p.shell;
  shell.versionText = VERSION_TEXT;

  // Exit keys of the booking text: Enter, F1..F10, Alt+F, Esc.
  shell.textExitKeys = "\r";
  for (int scan = 59; scan <= 68; ++scan)
    shell.textExitKeys += ExtendedKey(static_cast<unsigned char>(scan));
  shell.textExitKeys += ExtendedKey(33);
  shell.textExitKeys += "\x1b";

  // The error handler is in place since the Program was built; the printer channel has no
  // line width of its own.
  shell.startDirectory = p.files().CurrentDirectory();
  // The first two characters are the drive with its colon: "C:\BUCH" gives "C:".
  shell.startDrive = shell.startDirectory.substr(0, 2);

  const std::string_view names[] = {"Januar"_cp,    "Februar"_cp, "März"_cp,     "April"_cp,
                                    "Mai"_cp,       "Juni"_cp,    "Juli"_cp,     "August"_cp,
                                    "September"_cp, "Oktober"_cp, "November"_cp, "Dezember"_cp};
  // Shifted by one so that a month number is its own index; entry 0 stays empty.
  for (int m = 1; m <= 12; ++m) shell.monthNames[static_cast<std::size_t>(m)] = names[m - 1];

  Screen& s = p.screen;
  s.SetColours(7, 0);
  s.ClearScreen();
  s.MoveCursor(1, 1);
  s.text.cursorVisible = false;

  p.fileErrorFlag = 0;
  // Must come before the next two steps: they use isColour and dataDirectory from the settings.
  ReadConfiguration(p);
  s.SetPalette(p.settings.isColour);
  LoadDefaultFunctionKeys(p);
}

void LoadDefaultFunctionKeys(Program& p) {
  FileResult<FunctionKeyTexts> read = ReadFunctionKeyFile(
      p.files(), p.settings.dataDirectory + std::string(DEFAULT_FUNCTION_KEY_FILE),
      std::move(p.functionKeyText));
  if (!read.ok()) p.fileErrorFlag = 1;
  // The old texts were moved into the reader, so this member is assigned afresh on failure too.
  p.functionKeyText = read.ok() ? std::move(*read) : FunctionKeyTexts{};
}

void StartProgram(Program& p) {
  StartUp(p);
  ShowMainMenu(p);
}

void PrepareMenuPass(Program& p) {
  DosFiles& files = p.files();
  files.ChangeDrive(p.shell.startDrive.empty() ? 'C' : p.shell.startDrive[0]);
  files.ChangeDirectory(p.shell.startDirectory);

  Ledger& ledger = p.ledger;
  ClearBookings(ledger);
  Date today = p.Today();
  // A number such as "03", not a name: EnterMonthHeader offers it as the preset of its two-digit
  // month field and then replaces it with the month's name.
  ledger.monthName = TwoDigits(today.month);
  ledger.year = std::to_string(today.year);
  ledger.accountName.clear();
  // Zero makes StartEditing ask for the month's header.
  ledger.firstPage = 0;
  p.editor = EditorState{};
  EndMonthEdit(p.monthEdit);  // no month is being edited at the menu

  Screen& s = p.screen;
  DrawMainScreen(s, p.shell.versionText, today);
  const Palette& c = s.palette;
  s.PrintAt(14, 24, "1 = Neuen Monat anlegen", c.brightWhite, c.blue);
  s.PrintAt(16, 24, "2 = Vorhandenen Monat bearbeiten", c.brightWhite, c.blue);
  s.PrintAt(18, 24, "3 = Saldimora ausdrucken", c.brightWhite, c.blue);
  s.PrintAt(20, 24, "4 = Datei löschen"_cp, c.brightWhite, c.blue);
  s.PrintAt(22, 24, "5 = Ende", c.brightWhite, c.blue);
}

void ShowMainMenu(Program& p) {
  for (;;) {
    PrepareMenuPass(p);
    // WaitKey gives the key's position in the string, counted from 1, so the string's order must
    // match the cases.
    switch (p.screen.WaitKey("12345")) {
      case 1:
        CreateMonth(p);
        break;
      case 2:
        OpenMonth(p);
        break;
      case 3:
        PrintStatement(p);
        break;
      case 4:
        DeleteFiles(p);
        break;
      case 5:
        EndProgram(p);
        return;
    }
  }
}

void EndProgram(Program& p) {
  // The configuration must reach the disk: ask again after every failure.
  while (!WriteConfiguration(p)) ShowFileError(p.screen);
  Screen& s = p.screen;
  s.SetColours(s.palette.white, s.palette.black);
  s.ClearScreen();
  p.platform.console.Show(s.text);
}
