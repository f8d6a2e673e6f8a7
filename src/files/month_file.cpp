#include "files/month_file.h"

#include <limits>
#include <optional>

#include "files/file_dialog.h"
#include "platform/cp437.h"
#include "platform/text_items.h"
#include "screen/file_error.h"

namespace {

constexpr int NAME_CUT_WITHIN = 9;

// One numeric item. nullopt refuses the file: the read failed, or the value does not fit the
// field (a ledger that cannot hold the file faithfully must not take it half).
enum class ReadResult { Read, AtEnd, Refused };

template <typename Field>
ReadResult ReadNumberInto(FileAccess io, int file, Field& field) {
  DosFiles& files = io.files;
  if (files.AtEnd(file)) return ReadResult::AtEnd;
  double value = 0;
  io.fileErrorFlag = 0;
  if (!files.ReadNumberItem(file, value) || io.fileErrorFlag != 0) return ReadResult::Refused;
  const auto rounded =
      RoundToRange(value, std::numeric_limits<Field>::min(), std::numeric_limits<Field>::max());
  if (!rounded) return ReadResult::Refused;
  field = static_cast<Field>(*rounded);
  return ReadResult::Read;
}

// One string through the given reader; on a refusal the field keeps what it held.
using StringReader = bool (DosFiles::*)(int, std::string&);

ReadResult ReadStringInto(FileAccess io, int file, std::string& field, StringReader read) {
  DosFiles& files = io.files;
  if (files.AtEnd(file)) return ReadResult::AtEnd;
  std::string value;
  io.fileErrorFlag = 0;
  if (!(files.*read)(file, value) || io.fileErrorFlag != 0) return ReadResult::Refused;
  field = std::move(value);
  return ReadResult::Read;
}

ReadResult ReadLineInto(FileAccess io, int file, std::string& field) {
  return ReadStringInto(io, file, field, &DosFiles::ReadLine);
}

ReadResult ReadTextItemInto(FileAccess io, int file, std::string& field) {
  return ReadStringInto(io, file, field, &DosFiles::ReadTextItem);
}

void ClearLedger(Ledger& ledger) {
  ClearBookings(ledger);
  ledger.accountName.clear();
  ledger.firstPage = 0;
  ledger.monthName.clear();
  ledger.year.clear();
}

bool ReadMonth(FileAccess io, Ledger& ledger, int file) {
  // The header must be there in full; a file that ends inside it is no month file.
  if (ReadLineInto(io, file, ledger.accountName) != ReadResult::Read) return false;
  if (ReadNumberInto(io, file, ledger.firstPage) != ReadResult::Read) return false;
  if (ReadTextItemInto(io, file, ledger.monthName) != ReadResult::Read) return false;
  if (ReadTextItemInto(io, file, ledger.year) != ReadResult::Read) return false;
  if (ReadNumberInto(io, file, ledger.openingBalance()) != ReadResult::Read) return false;

  ledger.bookingCount = 0;
  while (!io.files.AtEnd(file)) {
    // More groups than the ledger holds: refuse rather than drop the rest on the next save.
    if (ledger.bookingCount >= MAX_BOOKINGS) return false;
    const int n = ++ledger.bookingCount;
    // A group cut short by the end still counts; its missing fields keep their cleared values.
    if (ReadNumberInto(io, file, ledger.amounts[n]) == ReadResult::Refused) return false;
    if (ReadNumberInto(io, file, ledger.balances[n]) == ReadResult::Refused) return false;
    if (ReadNumberInto(io, file, ledger.days[n]) == ReadResult::Refused) return false;
    if (ReadLineInto(io, file, ledger.texts[n]) == ReadResult::Refused) return false;
  }
  return true;
}

// Line by line, so that a failure part-way is caught at the line it hit.
bool WriteLines(FileAccess io, int file, std::string_view bytes) {
  DosFiles& files = io.files;
  while (!bytes.empty()) {
    const size_t crlf = bytes.find("\r\n");
    const size_t length = crlf == std::string_view::npos ? bytes.size() : crlf + 2;
    io.fileErrorFlag = 0;
    if (!files.Write(file, bytes.substr(0, length)) || io.fileErrorFlag != 0) return false;
    bytes.remove_prefix(length);
  }
  return true;
}

}  // namespace

bool LoadLedger(FileAccess io, Ledger& ledger, int file) {
  const bool ok = ReadMonth(io, ledger, file);
  if (!ok) ClearLedger(ledger);
  return ok;
}

std::string MonthFileBytes(const Ledger& ledger) {
  std::string out;
  auto line = [&out](const std::string& text) {
    out += text;
    out += "\r\n";
  };
  line(ledger.accountName);
  line(NumberItem(ledger.firstPage));
  line(ledger.monthName);
  line(ledger.year);
  line(NumberItem(ledger.openingBalance()));
  for (int i = 1; i <= ledger.bookingCount; ++i) {
    line(NumberItem(ledger.amounts[i]));
    line(NumberItem(ledger.balances[i]));
    line(NumberItem(ledger.days[i]));
    line(ledger.texts[i]);
  }
  return out;
}

std::string WithExtension(const std::string& name, int cutWithin, const std::string& extension) {
  const size_t dot = name.find('.');
  std::string base =
      dot != std::string::npos && dot < static_cast<size_t>(cutWithin) ? name.substr(0, dot) : name;
  if (extension.empty() || extension[0] != '.') base += '.';
  return base + extension;
}

std::string PathInDirectory(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '\\' || directory.back() == ':')
    return directory + name;
  return directory + "\\" + name;
}

int ConfirmOverwrite(Screen& s) {
  const Palette& c = s.palette;
  s.OpenWindow(14, 14, 9, 51, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
  s.PrintCentredInWindow(2, "Eine Datei mit diesem Namen", c.brightWhite, c.magenta);
  s.PrintCentredInWindow(4, "ist schon vorhanden.", c.brightWhite, c.magenta);
  s.PrintCentredInWindow(6, "überschreiben ?  [J/N]"_cp, c.brightWhite, c.magenta);
  s.Beep();
  const int key = s.WaitKey("JjNn");
  s.CloseWindow();
  return key <= 2 ? 0 : 1;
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
      if (ConfirmOverwrite(desk.screen) == 1) return false;
      break;
    case DosFiles::PathKind::NotPlainFile:  // a folder, pipe or device is never written into
      ShowFileError(desk.screen);
      return false;
    case DosFiles::PathKind::Missing:
      break;
  }

  fileErrorFlag = 0;
  const int file = files.CreateForWriting(path, old);
  if (file == 0 || fileErrorFlag != 0) {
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
  if (!files.Close(file) || fileErrorFlag != 0) {
    ShowFileError(desk.screen);
    return false;
  }
  return true;
}
