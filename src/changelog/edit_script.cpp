#include "changelog/edit_script.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "changelog/replay.h"

namespace {

bool SameEntry(const Ledger& a, int i, const Ledger& b, int j) {
  return SameEntry(a.booking(i), b.booking(j));
}

enum class Step : uint8_t { Keep, Change, Delete, Insert };

// The steps of a shortest edit from old[first..first+a) to now[first..first+b), in order.
std::vector<Step> ShortestEdit(const Ledger& old, const Ledger& now, int first, int a, int b) {
  const auto width = static_cast<std::size_t>(b + 1);
  std::vector<uint16_t> cost(static_cast<std::size_t>(a + 1) * width);
  auto at = [&](int i, int j) -> uint16_t& {
    return cost[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(j)];
  };
  for (int i = 0; i <= a; ++i) at(i, 0) = static_cast<uint16_t>(i);
  for (int j = 0; j <= b; ++j) at(0, j) = static_cast<uint16_t>(j);
  for (int i = 1; i <= a; ++i) {
    for (int j = 1; j <= b; ++j) {
      const int diagonal =
          at(i - 1, j - 1) + (SameEntry(old, first + i - 1, now, first + j - 1) ? 0 : 1);
      const int shorter = std::min(at(i - 1, j), at(i, j - 1)) + 1;
      at(i, j) = static_cast<uint16_t>(std::min(diagonal, shorter));
    }
  }
  // Back from the end; on a tie an insert or a delete goes before a change, so that the
  // bookings that stayed are kept as they are rather than rewritten one into the next.
  std::vector<Step> steps;
  int i = a, j = b;
  while (i > 0 || j > 0) {
    if (i > 0 && j > 0 && SameEntry(old, first + i - 1, now, first + j - 1) &&
        at(i, j) == at(i - 1, j - 1)) {
      steps.push_back(Step::Keep);
      --i;
      --j;
    } else if (j > 0 && at(i, j) == at(i, j - 1) + 1) {
      steps.push_back(Step::Insert);
      --j;
    } else if (i > 0 && at(i, j) == at(i - 1, j) + 1) {
      steps.push_back(Step::Delete);
      --i;
    } else {
      steps.push_back(Step::Change);
      --i;
      --j;
    }
  }
  std::reverse(steps.begin(), steps.end());
  return steps;
}

// Booking from of now placed at position of the replay: its balance is the one the replay
// gives it there, so that each record shows the balance it leaves.
Booking Recomputed(const Ledger& replay, int position, const Ledger& now, int from) {
  Booking b = now.booking(from);
  const int64_t sum = int64_t{replay.balanceAfter(position - 1)} + b.amount;
  b.balance = static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
  return b;
}

ChangeRecord BookingRecord(RecordKind kind, int position, const Booking& booking) {
  ChangeRecord r;
  r.kind = kind;
  r.position = position;
  r.booking = booking;
  return r;
}

ChangeRecord ChangeOf(int position, const Booking& before, const Booking& after) {
  ChangeRecord r = BookingRecord(RecordKind::Changed, position, after);
  r.oldBooking = before;
  return r;
}

}  // namespace

std::vector<ChangeRecord> EditScript(const Ledger& saved, const Ledger& now) {
  std::vector<ChangeRecord> records;
  Ledger replay = saved;
  auto add = [&](ChangeRecord r) {
    ApplyRecord(replay, r);
    records.push_back(std::move(r));
  };
  if (saved.header() != now.header()) {
    ChangeRecord r;
    r.kind = RecordKind::HeaderEdit;
    r.oldHeader = saved.header();
    r.header = now.header();
    add(std::move(r));
  }

  // Most saves touch a few bookings: the common beginning and end need no edit distance.
  const int n = saved.bookingCount();
  const int m = now.bookingCount();
  int prefix = 0;
  while (prefix < n && prefix < m && SameEntry(saved, prefix + 1, now, prefix + 1)) ++prefix;
  int suffix = 0;
  while (suffix < n - prefix && suffix < m - prefix &&
         SameEntry(saved, n - suffix, now, m - suffix))
    ++suffix;

  // Deletions first, from the back (the month never holds more than before or after the
  // save, so a full month stays within MAX_BOOKINGS), then the changes, then the new
  // bookings at their final places.
  std::vector<int> deletions;                // positions in saved
  std::vector<std::pair<int, int>> changes;  // position after the deletions, position in now
  std::vector<int> insertions;               // positions in now
  int i = prefix, j = prefix, kept = prefix;
  for (Step step : ShortestEdit(saved, now, prefix + 1, n - prefix - suffix, m - prefix - suffix)) {
    switch (step) {
      case Step::Keep:
        ++i, ++j, ++kept;
        break;
      case Step::Change:
        ++i, ++j, ++kept;
        changes.emplace_back(kept, j);
        break;
      case Step::Delete:
        deletions.push_back(++i);
        break;
      case Step::Insert:
        insertions.push_back(++j);
        break;
    }
  }
  for (auto it = deletions.rbegin(); it != deletions.rend(); ++it)
    add(BookingRecord(RecordKind::Deleted, *it, replay.booking(*it)));
  for (const auto& [position, from] : changes)
    add(ChangeOf(position, replay.booking(position), Recomputed(replay, position, now, from)));
  for (int position : insertions) {
    const RecordKind kind =
        position > replay.bookingCount() ? RecordKind::Booked : RecordKind::Inserted;
    add(BookingRecord(kind, position, Recomputed(replay, position, now, position)));
  }

  // Stored balances that do not follow from the amounts (a file written elsewhere) are kept
  // as they are: each one the recomputation does not give is a change of its own.
  for (int k = 1; k <= m; ++k) {
    if (replay.booking(k) != now.booking(k)) add(ChangeOf(k, replay.booking(k), now.booking(k)));
  }
  return records;
}

ChangeRecord WholeMonthRecord(RecordKind kind, const Ledger& month) {
  ChangeRecord r;
  r.kind = kind;
  r.header = month.header();
  if (kind != RecordKind::Created) r.bookings = month.bookings;
  return r;
}
