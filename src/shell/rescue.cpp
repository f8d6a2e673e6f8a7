#include "shell/rescue.h"

#include <csignal>
#include <cstdio>
#include <utility>

#include "changelog/append_session.h"
#include "changelog/edit_script.h"
#include "changelog/log_hash.h"
#include "changelog/save_records.h"
#include "files/change_log_file.h"
#include "files/month_file.h"
#include "ledger/month_format.h"
#include "platform/cp437.h"
#include "platform/dos/collected_errors.h"
#include "platform/dos/dos_paths.h"
#include "platform/error_numbers.h"
#include "platform/process/termination.h"
#include "platform/terminal_text.h"
#include "shell/program.h"

namespace {

// The data directory ("" stands for the start directory), then the start directory.
std::vector<std::string> RescueDirectories(const Program& p) {
  const std::string& start = p.shell.startDirectory;
  const std::string& data = p.settings.dataDirectory;
  std::vector<std::string> directories;
  if (!data.empty()) directories.push_back(data);
  if (data.empty() || PathInDirectory(data, "") != PathInDirectory(start, "")) {
    directories.push_back(start);
  }
  return directories;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return nullptr;
  }
}

}  // namespace

void BeginMonthEdit(MonthEdit& edit, const Ledger& ledger, bool isNew) {
  edit.editing = true;
  edit.isNew = isNew;
  edit.opened = ledger;
}

void EndMonthEdit(MonthEdit& edit) {
  edit.editing = false;
  edit.isNew = false;
}

bool HasUnsavedChanges(const MonthEdit& edit, const Ledger& ledger) {
  return edit.editing && (edit.isNew || !(ledger == edit.opened));
}

std::string RescueFileName(int n) {
  if (n <= 0) return "RETTUNG.SAL";
  char name[16];
  std::snprintf(name, sizeof name, "RETTNG%02d.SAL", n % 100);
  return name;
}

Ledger RescuedMonth(const Ledger& ledger, const std::optional<BookingDraft>& draft) {
  Ledger month = ledger;
  // The amount was checked against this very month, so the commit stands; were it refused,
  // the month alone is what is whole.
  if (draft && draft->amountAccepted) {
    TryCommitBooking(month, draft->position, draft->booking, draft->isNew);
  }
  return month;
}

std::string RescueLocation(const RescueResult& rescue) {
  return EscapeControls(rescue.hostPath.empty() ? cp437::ToUtf8(rescue.dosPath)
                                                : rescue.hostPath.string());
}

RescueResult WriteRescueFile(DosFiles& files, const Ledger& ledger,
                             const std::vector<std::string>& directories, const std::string& origin,
                             int firstNumber) {
  RescueResult result;
  // The program's own handler would show the errors on the screen and count fatal ones as a
  // reason to stop: here each one only moves the rescue on.
  CollectedErrors errors(files);
  const std::string bytes = MonthFileBytes(ledger);
  const std::string hash = Sha256Hex(bytes);
  // Its log begins with where the month comes from and what it held.
  ChangeRecord rescued = WholeMonthRecord(RecordKind::Rescued, ledger);
  rescued.fileName = origin;
  for (const std::string& directory : directories) {
    for (int n = firstNumber; n < RESCUE_NAMES; ++n) {
      const std::string name = RescueFileName(n);
      const std::string path = PathInDirectory(directory, name);
      errors.last = 0;
      const int file = files.CreateNewForWriting(path);
      if (errors.last == 0) {
        files.Write(file, bytes);
        // Finishing after a failed write abandons the file (and writes no log).
        DosFiles::Finished finished = files.Finish(file);
        if (errors.last == 0) {
          PlaceWithRecords(files, finished, [&](const LogTail& tail) {
            std::vector<ChangeRecord> records{rescued, SavedRecord(ledger, name, hash)};
            // A new log numbers the rescued bookings from the first; one that was there
            // already gives them its numbers when it is replayed.
            NumberSaveRecords(records, nullptr, tail, std::nullopt);
            return records;
          });
        }
        if (errors.last == 0) {
          result.written = true;
          result.dosPath = path;
          result.hostPath = files.HostPathOf(path).value_or(std::filesystem::path());
          result.error = 0;
          return result;
        }
      }
      result.error = errors.last;
      // Any other failure: this directory takes no file, so the next one is tried.
      if (errors.last != ERR_FILE_EXISTS) break;
    }
  }
  return result;
}

std::optional<TerminationEnd> RunRescuing(Program& p, const std::function<void()>& body) {
  try {
    body();
    return std::nullopt;
  } catch (const TerminatedBySignal& terminated) {
    TerminationEnd end;
    end.signal = terminated.signal;
    // Nothing is open for writing at a key wait; should anything be, it is abandoned and its
    // old file stays as it was.
    p.files().CloseAll();
    const Ledger month = RescuedMonth(p.ledger, p.editor.draft);
    if (HasUnsavedChanges(p.monthEdit, month)) {
      end.unsaved = true;
      end.rescue = WriteRescueFile(p.files(), month, RescueDirectories(p), p.shell.lastFileName);
    }
    return end;
  }
}

std::string TerminationMessage(const TerminationEnd& end) {
  if (!end.unsaved) return {};
  std::string message = "saldimora: durch ";
  if (const char* name = SignalName(end.signal)) {
    message += name;
  } else {
    message += "Signal " + std::to_string(end.signal);
  }
  message += " beendet; ";
  if (end.rescue.written) {
    message += "die ungesicherten Buchungen stehen in " + RescueLocation(end.rescue) + "\n";
  } else {
    message += "die ungesicherten Buchungen ließen sich nicht sichern (Fehler " +
               std::to_string(end.rescue.error) + ")\n";
  }
  return message;
}
