#include "dialogs/save_dialog.h"

#include "changelog/append_session.h"
#include "changelog/change_log_records.h"
#include "changelog/log_hash.h"
#include "dialogs/change_log_questions.h"
#include "dialogs/file_dialog.h"
#include "files/month_file.h"
#include "ledger/month_format.h"
#include "platform/dos/dos_paths.h"
#include "screen/file_error.h"

namespace {

// A typed name is cut at a "." among its first nine characters ("MAI93.TXT" -> "MAI93.SAL").
constexpr int NAME_CUT_WITHIN = 9;

// Creates and writes path in one write, then finishes it (synced, the old version kept); a
// failure is shown. The file does not take its name yet: its placing is the caller's.
DosFiles::Finished WriteAndFinish(const FilesDesk& desk, const std::string& path,
                                  std::string_view bytes, DosFiles::OldVersion old) {
  DosFiles& files = desk.files;
  int16_t& fileErrorFlag = desk.fileErrorFlag;
  fileErrorFlag = 0;
  const int file = files.CreateForWriting(path, old);
  if (fileErrorFlag != 0) {
    ShowFileError(desk.screen);
    return {};
  }
  files.Write(file, bytes);
  // Finishing a file whose write failed abandons it: the old version stays in place.
  DosFiles::Finished finished = files.Finish(file);
  if (fileErrorFlag != 0) {
    ShowFileError(desk.screen);
    return {};
  }
  return finished;
}

// The file placed; a failure is shown.
bool PlaceShowing(const FilesDesk& desk, DosFiles::Finished& finished) {
  desk.fileErrorFlag = 0;
  desk.files.Place(finished);
  if (desk.fileErrorFlag == 0) return true;
  ShowFileError(desk.screen);
  return false;
}

enum class MonthWrite { Saved, Unchanged, AskAgain, BackToPrompt };

MonthWrite WriteMonthAsking(const FilesDesk& desk, const std::string& path, const std::string& name,
                            const Ledger& ledger, MonthOrigin& origin) {
  DosFiles& files = desk.files;
  bool takeOver = false;
  desk.fileErrorFlag = 0;
  switch (files.KindOf(path)) {
    case DosFiles::PathKind::PlainFile: {
      const std::optional<std::filesystem::path> real = RealFileOf(files, path);
      // A log that cannot be read is left to the save itself: it fails with its file error.
      if (real && (LockStateOfLog(*real, nullptr, LockRead::Tail) == LockState::Locked ||
                   ChainKnowsLocked(*real))) {
        RefuseLocked(desk.screen, name);
        // Nothing typed into the locked month: nothing is lost when its viewing ends here.
        const bool unchanged = origin.realFile == *real && ReadMonthOnDisk(*real) == ledger;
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
      // A locked month removed outside is still locked: the account chain remembers it.
      if (const std::optional<std::filesystem::path> host = files.HostPathOf(path);
          host && ChainKnowsLocked(*host)) {
        RefuseLocked(desk.screen, name);
        return MonthWrite::AskAgain;
      }
      break;
  }
  const std::string bytes = MonthFileBytes(ledger);
  const std::string hash = Sha256Hex(bytes);
  // The month a save replaces stays at hand as NAME.BAK: one keystroke must not lose it. The
  // log has the save's records before the new file takes the name.
  DosFiles::Finished finished = WriteAndFinish(desk, path, bytes, DosFiles::OldVersion::KeepAsBak);
  if (!finished.Ready()) return MonthWrite::AskAgain;
  const std::filesystem::path placed = finished.RealTarget();
  desk.fileErrorFlag = 0;
  const AccountPart account{origin.previousMonthHead};
  PlaceWithRecords(
      files, finished,
      [&](const LogTail& tail) {
        return RecordsOfSave(tail, placed, ledger, hash, name, takeOver);
      },
      nullptr, nullptr, &account);
  if (desk.fileErrorFlag != 0) {
    ShowFileError(desk.screen);
    return MonthWrite::AskAgain;
  }
  // The file now holds exactly the bytes written: they give its origin without reading it.
  origin = MonthOrigin{placed, hash, {}};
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

  DosFiles::Finished finished = WriteAndFinish(desk, path, bytes, old);
  return finished.Ready() && PlaceShowing(desk, finished);
}
