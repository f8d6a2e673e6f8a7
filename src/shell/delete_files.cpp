#include "shell/delete_files.h"

#include <string>

#include "dialogs/change_log_questions.h"
#include "dialogs/file_dialog.h"
#include "files/change_log_file.h"
#include "platform/cp437.h"
#include "screen/file_error.h"
#include "screen/layouts.h"
#include "screen/window_guard.h"
#include "screen/yes_no.h"
#include "shell/errors.h"
#include "shell/program.h"

void DeleteFiles(Program& p) {
  Screen& s = p.screen;
  const Palette& c = s.palette;

  // A copy: browsing while deleting must not move the directory the month files live in.
  std::string deleteDirectory = p.settings.dataDirectory;
  std::string deleteFileName;

  DrawTitleScreen(s, "Datei löschen"_cp, c.red, p.Today());
  for (;;) {
    SelectFile(p.filesDesk(), 4, 14, FileDialogColours(c), WithPaletteShadow(SelectMode::Pick, c),
               deleteDirectory, "*", deleteFileName);
    if (deleteFileName.empty()) return;

    const std::string path = deleteDirectory + deleteFileName;
    // A locked month and its log stay as they are.
    const std::optional<std::filesystem::path> real = RealFileOf(p.files(), path);
    if (real && IsLockedMonth(*real)) {
      RefuseLocked(s, deleteFileName);
      continue;
    }
    // The end of a long path is what tells the files apart.
    const std::string shownPath = path.size() > 38 ? path.substr(path.size() - 38) : path;
    WindowGuard window(s, 7, 20, 11, 40, c.white, c.red, FRAME_HALF_SIDES, c.shadow);
    s.PrintCentredInWindow(2, "Wollen Sie die Datei", c.yellow, c.red);
    s.PrintCentredInWindow(4, shownPath, c.brightWhite, c.red);
    s.PrintCentredInWindow(6, "wirklich löschen ?"_cp, c.yellow, c.red);
    s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " Ja / Nein ", c.brightWhite, c.black);
    const Answer answer = AskYesNo(s, J_OR_N_OR_ESC);
    window.Close();

    p.fileErrorFlag = 0;
    if (answer == Answer::Yes) p.files().Delete(path);
    if (p.fileErrorFlag != 0) {
      ShowFileError(p.screen);
    } else if (answer == Answer::Yes && real && !std::filesystem::exists(*real) &&
               LockStateOfLog(*real, nullptr, LockRead::Tail) != LockState::NoLog &&
               ChangeLogPathOf(*real) != *real) {
      // The month is gone, its log stays and says so.
      ChangeRecord gone;
      gone.kind = RecordKind::FileDeleted;
      gone.fileName = deleteFileName;
      AppendToLog(*real, {gone});
    }
  }
}
