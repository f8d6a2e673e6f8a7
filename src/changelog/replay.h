// The replay of change-log records onto a month: one record on the month the records before it
// left, and, for a whole log, what the log says of the month file along the way (its saved
// states, a lock, a deletion). The edit script replays what it writes, the save starts from a
// replayed state, the audit replays a log against the file on disk.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "changelog/change_log_records.h"
#include "changelog/receipt_numbers.h"
#include "ledger/ledger.h"

// Two bookings are the same entry when what the user typed agrees; balances follow.
bool SameEntry(const Booking& a, const Booking& b);

// Whether a record of the kind changes the month (not a save, a lock, a deletion of the file or a
// cash count), and whether it sets the whole month.
bool ChangesTheMonth(RecordKind kind);
bool SetsTheWholeMonth(RecordKind kind);

// Applies one record to the month. A booking record sets its booking as the record holds it
// and recomputes the balances after it; a new header recomputes them all when the opening
// balance moved. False, with the month as it was, when the record does not fit the month it
// finds: a position outside it, a full month, or an old booking or header that is not there.
// Records that change nothing (saved, locked, file deleted) fit any month, and so does an
// interrupted save: only the replay of a whole log knows the state it goes back to.
bool ApplyRecord(Ledger& month, const ChangeRecord& record);

// The records of a log, one after the other from its first, on the month and its file.
struct LogReplay {
  enum class Step {
    Applied,
    NoMonth,         // a change to a month the log holds none of (never made or deleted)
    DoesNotFit,      // the change does not fit the month before it (ApplyRecord)
    SaveDisagrees,   // a save whose file hash, count or closing balance the month does not give
    LockNotOnSaved,  // a lock of another state than the one last saved, or of none
    // an interrupted save naming a state that is neither the one its save started from nor
    // the one it ended with
    NotAnInterruptedSave,
  };
  // Replays record `number`; after NoMonth or DoesNotFit the replay has stopped and the month
  // no longer exists.
  Step Apply(int number, const ChangeRecord& record);

  Ledger month;
  bool exists = false;   // a month is there (not deleted by the last records)
  bool stopped = false;  // a record did not fit: the replay ends there
  int lastNumber = 0;
  int lastSaved = 0;      // number of the last save
  std::string savedHash;  // its file hash
  bool pending = false;   // month changes after it
  int deletedAt = 0;
  int lockedAt = 0;  // the first lock
  // The state the last save started from (its hash, record and month), and the one before
  // that save: a file that holds it was put back to what the last save replaced.
  std::string baseHash;
  int baseAt = 0;
  Ledger baseMonth;
  std::string beforeLastSaveHash;
  int beforeLastSaveAt = 0;
  std::map<std::string, int> savedHashes;  // every saved state, to name an older one
  // The receipt numbers of the month's bookings (receipt_numbers.h), those of the state the
  // last save started from, and the numbers the last record gave or kept.
  ReceiptBook receipts;
  std::vector<std::string> baseReceipts;
  std::vector<std::string> given;

  // Where a save that did not complete left a file of this hash: the changes after the last
  // saved state are in, their save is not, and the file is the state they started from
  // (Before: its rename never happened) or the one they end in (After: the save's last record
  // is what is missing).
  enum class Interruption { None, Before, After };
  Interruption InterruptionLeaving(std::string_view fileHash) const;

 private:
  // The month as it stands is the file of record `number`, whose bytes hash to `hash`: a save,
  // or an interrupted save that names the state its file was left in.
  void TakeSavedState(int number, const std::string& hash);
};
