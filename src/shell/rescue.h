// Ending from outside without losing bookings: what the month being edited looked like when it
// was opened, and the rescue file that takes a changed month when a SIGHUP, SIGTERM or SIGINT
// ends the program.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_desk.h"
#include "ledger/ledger.h"
#include "platform/dos/dos_files.h"

struct Program;

// The month in the booking screen against the month as it was opened. A month that no file
// holds yet (created from scratch or carried over, once its header stands) counts as changed
// even without bookings.
struct MonthEdit {
  bool editing = false;
  bool isNew = false;
  Ledger opened;
};

void BeginMonthEdit(MonthEdit& edit, const Ledger& ledger, bool isNew);
// The month has been saved: nothing left to lose.
void EndMonthEdit(MonthEdit& edit);
bool HasUnsavedChanges(const MonthEdit& edit, const Ledger& ledger);

// "RETTUNG.SAL" for 0, "RETTNG01.SAL" .. "RETTNG99.SAL" for 1 .. 99.
constexpr int RESCUE_NAMES = 100;
std::string RescueFileName(int n);

// The month as it goes into the rescue file: the bookings it holds, and of a booking still
// being entered what has passed the balance check: its amount (with the day and text it has so
// far) once accepted, nothing while the amount is typed, so that a booking being changed is
// then rescued as it was.
Ledger RescuedMonth(const Ledger& ledger, const std::optional<BookingDraft>& draft);

struct RescueResult {
  bool written = false;
  std::string dosPath;             // where the file went
  std::filesystem::path hostPath;  // the same on the host
  int error = 0;                   // the last failure when nothing could be written
};
// Where a written rescue file stands, for standard error: its host path (its DOS path when the
// host's is not known), control bytes escaped.
std::string RescueLocation(const RescueResult& rescue);

// Writes the month's file under the first free rescue name from firstNumber on of the first
// directory that takes it (DOS paths, "" for the current directory), never over an existing file;
// its change log names origin (the month file it was opened from, "" for none) as its source.
RescueResult WriteRescueFile(DosFiles& files, const Ledger& ledger,
                             const std::vector<std::string>& directories,
                             const std::string& origin = "", int firstNumber = 0);

// How a termination from outside ended the run.
struct TerminationEnd {
  int signal = 0;
  bool unsaved = false;  // there were changes to rescue
  RescueResult rescue;
};

// Runs body; when a termination from outside unwinds it, files being written are abandoned and
// unsaved changes go to a rescue file in the data directory, else in the start directory.
// nullopt when body returned by itself.
std::optional<TerminationEnd> RunRescuing(Program& p, const std::function<void()>& body);

// The line for standard error (empty when nothing was unsaved), control bytes escaped.
std::string TerminationMessage(const TerminationEnd& end);
