/*
 * Replays change-log records onto a month. ApplyRecord checks that a record fits and alters the
 * ledger; LogReplay::Apply wraps it, has FollowReceipts keep the numbers in step, and updates the
 * state later records are judged by: whether a month exists, whether changes are pending, and the
 * base, which is the month as last saved or set whole. Records must come in log order, since
 * positions and old values refer to the month the record before left.
 */
#include "changelog/replay.h"

#include "changelog/log_hash.h"
#include "ledger/month_format.h"

// The balance is left out because it depends on the bookings before: an entry stays the same when
// an earlier amount moves its balance.
bool SameEntry(const Booking& a, const Booking& b) {
  return a.amount == b.amount && a.day == b.day && a.text == b.text;
}

bool ChangesTheMonth(RecordKind kind) {
  // Interrupted counts as a change, since it can put the month back to its base and so needs one
  // to exist.
  return kind != RecordKind::Saved && kind != RecordKind::Locked &&
         kind != RecordKind::FileDeleted && kind != RecordKind::CashCount &&
         kind != RecordKind::Receipt;
}

bool SetsTheWholeMonth(RecordKind kind) {
  return kind == RecordKind::Created || kind == RecordKind::TakenOver ||
         kind == RecordKind::Rescued;
}

// Each refusal comes before the first write, so a record that does not fit leaves the month
// untouched.
bool ApplyRecord(Ledger& month, const ChangeRecord& r) {
  const int count = month.bookingCount();
  switch (r.kind) {
    case RecordKind::Created:
    case RecordKind::TakenOver:
    case RecordKind::Rescued: {
      if (r.bookings.size() > MAX_BOOKINGS) return false;
      month.header() = r.header;
      month.bookings = r.bookings;
      return true;
    }
    case RecordKind::Booked:
      // Booked only appends: with 3 bookings the position must be 4.
      if (r.position != count + 1 || count >= MAX_BOOKINGS) return false;
      month.bookings.push_back(r.booking);
      return true;
    case RecordKind::Inserted:
      if (r.position < 1 || r.position > count + 1 || count >= MAX_BOOKINGS) return false;
      InsertEmptyBooking(month, r.position);
      month.booking(r.position) = r.booking;
      // The record's own balance stands as written; recomputing starts at the booking after it.
      // Changed does the same.
      RecomputeBalances(month, r.position + 1);
      return true;
    case RecordKind::Changed:
      if (r.position < 1 || r.position > count ||
          !SameEntry(month.booking(r.position), r.oldBooking))
        return false;
      month.booking(r.position) = r.booking;
      RecomputeBalances(month, r.position + 1);
      return true;
    case RecordKind::Deleted:
      if (r.position < 1 || r.position > count || !SameEntry(month.booking(r.position), r.booking))
        return false;
      RemoveBooking(month, r.position);
      // After the removal the next booking has moved up to this position, so recomputing starts
      // here and not one further.
      RecomputeBalances(month, r.position);
      return true;
    case RecordKind::HeaderEdit: {
      if (month.header() != r.oldHeader) return false;
      const bool moved = r.oldHeader.openingBalance != r.header.openingBalance;
      month.header() = r.header;
      // Without a new opening balance the stored balances stay, even those that do not follow from
      // the amounts.
      if (moved) RecomputeBalances(month, 1);
      return true;
    }
    case RecordKind::Saved:
    case RecordKind::Locked:
    case RecordKind::FileDeleted:
    case RecordKind::Interrupted:
    case RecordKind::CashCount:
    case RecordKind::Receipt:  // evidence for a booking; the month stays as it is
      return true;
    case RecordKind::MonthEvent:  // a line of the account chain has no place in a month's log
      return false;
  }
  return false;
}

LogReplay::Interruption LogReplay::InterruptionLeaving(std::string_view fileHash) const {
  if (!exists || stopped || !pending) return Interruption::None;
  // The base is tried first, so when the pending changes cancel out and both hashes agree, the
  // answer is Before.
  if (fileHash == baseHash) return Interruption::Before;
  if (fileHash == Sha256Hex(MonthFileBytes(month))) return Interruption::After;
  return Interruption::None;
}

LogReplay::Step LogReplay::Apply(int number, const ChangeRecord& rec) {
  const int k = number;
  lastNumber = k;
  if (ChangesTheMonth(rec.kind) && !SetsTheWholeMonth(rec.kind) && !exists) {
    stopped = true;
    return Step::NoMonth;
  }
  // A whole month keeps the numbers of what it has in common with the month it replaces.
  std::vector<Booking> before;
  // Copied before ApplyRecord overwrites the bookings, and only for a whole month, the one case
  // where FollowReceipts looks at them. After a file deletion month still holds its old bookings,
  // so exists decides.
  if (SetsTheWholeMonth(rec.kind) && exists) before = month.bookings;
  if (!ApplyRecord(month, rec)) {
    exists = false;
    stopped = true;
    return Step::DoesNotFit;
  }
  FollowReceipts(receipts, before, month, rec, given);
  Step step = Step::Applied;
  switch (rec.kind) {
    case RecordKind::Created:
    case RecordKind::TakenOver:
    case RecordKind::Rescued:
      exists = true;
      pending = true;
      // Until the first save, the base is the file this month would be written as.
      baseHash = Sha256Hex(MonthFileBytes(month));
      baseAt = k;
      baseMonth = month;
      baseReceipts = receipts.numbers;
      break;
    case RecordKind::Saved: {
      const std::string hash = Sha256Hex(MonthFileBytes(month));
      const int64_t closing = month.balanceAfter(month.bookingCount());
      // A disagreement is only reported; the replay goes on with the hash the record names as the
      // saved one.
      if (hash != rec.sha256 || rec.bookingCount != month.bookingCount() ||
          rec.closingBalance != closing)
        step = Step::SaveDisagrees;
      // Must come before TakeSavedState, which overwrites the base with this save.
      beforeLastSaveHash = baseHash;
      beforeLastSaveAt = baseAt;
      TakeSavedState(k, rec.sha256);
      break;
    }
    case RecordKind::Locked:
      if (lockedAt == 0) lockedAt = k;
      // A lock has to name the last saved file, with no change recorded since; the first lock's
      // number is the one kept.
      if (lastSaved == 0 || pending || rec.sha256 != savedHash) step = Step::LockNotOnSaved;
      break;
    case RecordKind::FileDeleted:
      exists = false;
      deletedAt = k;
      // Only the numbers go; lastSequence stays, so a month created again after 005 continues with
      // 006.
      receipts.numbers.clear();
      break;
    case RecordKind::Receipt:
      break;
    case RecordKind::Interrupted: {
      // The file holds what the unfinished save started from or what it ended in; a save that
      // is no longer the last word of the log (saved since) is not what this names.
      const Interruption left = InterruptionLeaving(rec.sha256);
      if (left == Interruption::Before) {
        month = baseMonth;
        receipts.numbers = baseReceipts;  // the sequence goes on: numbers given stay given
      } else if (left == Interruption::None && (pending || rec.sha256 != savedHash)) {
        // Reached when the file matches neither state and is not simply the last save with nothing
        // pending, which is accepted below. The break leaves the saved state alone.
        step = Step::NotAnInterruptedSave;
        break;
      }
      TakeSavedState(k, rec.sha256);
      break;
    }
    case RecordKind::CashCount:  // counted against the month as it stands; changes nothing
      break;
    default:
      // Bookings, changes, deletions and header edits land here and stay pending until a save or
      // an accepted interruption.
      pending = true;
      break;
  }
  return step;
}

void LogReplay::TakeSavedState(int number, const std::string& hash) {
  baseHash = hash;
  baseAt = number;
  baseMonth = month;
  baseReceipts = receipts.numbers;
  lastSaved = number;
  savedHash = hash;
  // If the same bytes are saved again, the later record number replaces the earlier one.
  savedHashes[hash] = number;
  pending = false;
}
