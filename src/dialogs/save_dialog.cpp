#include "dialogs/save_dialog.h"

#include "dialogs/file_dialog.h"
#include "files/month_file.h"
#include "ledger/month_format.h"
#include "platform/cp437.h"
#include "screen/file_error.h"

namespace {

// A typed name is cut at a "." among its first nine characters ("MAI93.TXT" -> "MAI93.SAL").
constexpr int NAME_CUT_WITHIN = 9;

// Line by line, so that a failure part-way is caught at the line it hit.
bool WriteLines(FileAccess io, int file, std::string_view bytes) {
  io.fileErrorFlag = 0;
  while (!bytes.empty()) {
    const size_t crlf = bytes.find("\r\n");
    const size_t length = crlf == std::string_view::npos ? bytes.size() : crlf + 2;
    io.files.Write(file, bytes.substr(0, length));
    if (io.fileErrorFlag != 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

}  // namespace

Answer ConfirmOverwrite(Screen& s) {
  const Palette& c = s.palette;
  s.OpenWindow(14, 14, 9, 51, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
  s.PrintCentredInWindow(2, "Eine Datei mit diesem Namen", c.brightWhite, c.magenta);
  s.PrintCentredInWindow(4, "ist schon vorhanden.", c.brightWhite, c.magenta);
  s.PrintCentredInWindow(6, "überschreiben ?  [J/N]"_cp, c.brightWhite, c.magenta);
  s.Beep();
  const Answer answer = AskYesNo(s, J_OR_N);
  s.CloseWindow();
  return answer;
}

SaveResult SaveLedger(const FilesDesk& desk, const Ledger& ledger, std::string& lastFileName) {
  const Palette& c = desk.screen.palette;
  std::string directory;  // the dialog's; kept across the repetitions
  for (;;) {
    std::string chosenFileName = lastFileName;
    SelectFile(desk, 4, 4, FileDialogColours(c), WithPaletteShadow(SelectMode::TypeName, c),
               directory, "SAL", chosenFileName);
    if (chosenFileName.empty()) return SaveResult::Cancelled;

    const std::string name = WithExtension(chosenFileName, NAME_CUT_WITHIN, "SAL");
    lastFileName = name;
    // The month a save replaces stays at hand as NAME.BAK: one keystroke must not lose it.
    if (WriteFileAsking(desk, PathInDirectory(directory, name), MonthFileBytes(ledger),
                        DosFiles::OldVersion::KeepAsBak))
      return SaveResult::Saved;
  }
}

bool WriteFileAsking(const FilesDesk& desk, const std::string& path, std::string_view bytes,
                     DosFiles::OldVersion old) {
  DosFiles& files = desk.files;
  int16_t& fileErrorFlag = desk.fileErrorFlag;
  fileErrorFlag = 0;
  // Asked of the name only: opening a pipe to learn that it exists could wait for good.
  switch (files.KindOf(path)) {
    case DosFiles::PathKind::PlainFile:
      if (ConfirmOverwrite(desk.screen) == Answer::No) return false;
      break;
    case DosFiles::PathKind::NotPlainFile:  // a folder, pipe or device is never written into
      ShowFileError(desk.screen);
      return false;
    case DosFiles::PathKind::Missing:
      break;
  }

  fileErrorFlag = 0;
  const int file = files.CreateForWriting(path, old);
  if (fileErrorFlag != 0) {
    ShowFileError(desk.screen);
    return false;
  }
  if (!WriteLines(desk.Access(), file, bytes)) {
    // Closing a file whose write failed abandons it: the old version stays in place.
    files.Close(file);
    ShowFileError(desk.screen);
    return false;
  }
  fileErrorFlag = 0;
  files.Close(file);
  if (fileErrorFlag != 0) {
    ShowFileError(desk.screen);
    return false;
  }
  return true;
}
