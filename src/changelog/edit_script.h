// From one state of a month to the next as change-log records (replayed by changelog/replay.h).
#pragma once

#include <vector>

#include "changelog/change_log_records.h"
#include "ledger/ledger.h"

// The records that turn the saved month into the current one, each numbered in the month as
// the records before it left it: the header first when it changed, then the bookings from the
// first on, as few as an edit distance gives (an insert in the middle is one record).
// Replaying them on saved gives now exactly, stored balances included.
std::vector<ChangeRecord> EditScript(const Ledger& saved, const Ledger& now);

// A record of the whole month: Created (the header alone), TakenOver or Rescued.
ChangeRecord WholeMonthRecord(RecordKind kind, const Ledger& month);
