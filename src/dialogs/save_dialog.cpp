#include "dialogs/save_dialog.h"

#include "dialogs/change_log_questions.h"
#include "dialogs/file_dialog.h"
#include "changelog/change_log_records.h"
#include "ledger/month_format.h"
#include "platform/dos/dos_paths.h"
#include "platform/dos/host_files.h"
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

// Creates, writes and closes path; beforePlacing runs as the close puts the file in place.
bool WriteAndClose(const FilesDesk& desk, const std::string& path, std::string_view bytes,
                   DosFiles::OldVersion old, const DosFiles::BeforePlacing& beforePlacing) {
  DosFiles& files = desk.files;
  int16_t& fileErrorFlag = desk.fileErrorFlag;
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
  files.Close(file, beforePlacing);
  if (fileErrorFlag != 0) {
    ShowFileError(desk.screen);
    return false;
  }
  return true;
}

enum class MonthWrite { Saved, Unchanged, AskAgain, BackToPrompt };

// The month as the file holds it, when it does.
std::optional<Ledger> MonthOnDisk(const std::filesystem::path& realFile) {
  std::string bytes;
  if (host_files::ReadPlainFile(realFile, bytes) != 0) return std::nullopt;
  return ParseMonthFile(bytes).ledger;
}

MonthWrite WriteMonthAsking(const FilesDesk& desk, const std::string& path, const std::string& name,
                            const Ledger& ledger, MonthOrigin& origin) {
  DosFiles& files = desk.files;
  bool takeOver = false;
  desk.fileErrorFlag = 0;
  switch (files.KindOf(path)) {
    case DosFiles::PathKind::PlainFile: {
      const std::optional<std::filesystem::path> real = RealFileOf(files, path);
      if (real && IsLockedMonth(*real)) {
        RefuseLocked(desk.screen, name);
        // Nothing typed into the locked month: nothing is lost when its viewing ends here.
        const bool unchanged = origin.realFile == *real && MonthOnDisk(*real) == ledger;
        return unchanged ? MonthWrite::Unchanged : MonthWrite::AskAgain;
      }
      if (real && origin.realFile == *real && ChangedSince(origin)) {
        if (ConfirmForeignChange(desk.screen, name) == Answer::No) return MonthWrite::BackToPrompt;
        takeOver = true;
      } else if (ConfirmOverwrite(desk.screen) == Answer::No) {
        return MonthWrite::AskAgain;
      }
      break;
    }
    case DosFiles::PathKind::NotPlainFile:  // a folder, pipe or device is never written into
      ShowFileError(desk.screen);
      return MonthWrite::AskAgain;
    case DosFiles::PathKind::Missing:
      break;
  }
  const std::string bytes = MonthFileBytes(ledger);
  // The month a save replaces stays at hand as NAME.BAK: one keystroke must not lose it. The
  // log has the save's records before the new file takes the name.
  std::filesystem::path placed;
  const bool written =
      WriteAndClose(desk, path, bytes, DosFiles::OldVersion::KeepAsBak,
                    [&](const std::filesystem::path& realTarget) {
                      placed = realTarget;
                      return AppendSaveToLog(realTarget, ledger, bytes, name, takeOver);
                    });
  if (!written) return MonthWrite::AskAgain;
  // The file now holds exactly the bytes written: they give its origin without reading it.
  origin = MonthOrigin{placed, Sha256Hex(bytes)};
  return MonthWrite::Saved;
}

}  // namespace

SaveResult SaveLedger(const FilesDesk& desk, const Ledger& ledger, std::string& lastFileName,
                      MonthOrigin& origin) {
  const Palette& c = desk.screen.palette;
  std::string directory;  // the dialog's; kept across the repetitions
  for (;;) {
    std::string chosenFileName = lastFileName;
    SelectFile(desk, 4, 4, FileDialogColours(c), WithPaletteShadow(SelectMode::TypeName, c),
               directory, "SAL", chosenFileName);
    if (chosenFileName.empty()) return SaveResult::Cancelled;

    const std::string name = WithExtension(chosenFileName, NAME_CUT_WITHIN, "SAL");
    lastFileName = name;
    switch (WriteMonthAsking(desk, PathInDirectory(directory, name), name, ledger, origin)) {
      case MonthWrite::Saved:
        return SaveResult::Saved;
      case MonthWrite::Unchanged:
        return SaveResult::Unchanged;
      case MonthWrite::BackToPrompt:
        return SaveResult::Cancelled;
      case MonthWrite::AskAgain:
        break;
    }
  }
}

SaveResult SaveLedger(const FilesDesk& desk, const Ledger& ledger, std::string& lastFileName) {
  MonthOrigin none;
  return SaveLedger(desk, ledger, lastFileName, none);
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

  return WriteAndClose(desk, path, bytes, old, {});
}
