/*
 * Converts between the Ledger with its fixed room and the MonthRecord cut to the bookings present,
 * slot by slot with the same indexes.
 */
#include "books/month_record.h"

#include <algorithm>
#include <iterator>

MonthRecord RecordOfLedger(Ledger&& ledger) {
  MonthRecord record;
  record.accountName = std::move(ledger.accountName);
  record.firstPage = ledger.firstPage;
  record.monthName = std::move(ledger.monthName);
  record.year = std::move(ledger.year);
  // Keeps a negative or excessive count from reaching outside the arrays. One slot more than the
  // count is taken, so even a month without bookings keeps its opening balance in slot 0.
  const auto count =
      static_cast<std::size_t>(std::clamp<int>(ledger.bookingCount, 0, MAX_BOOKINGS));
  record.bookingCount = static_cast<int16_t>(count);
  record.amounts.assign(ledger.amounts.begin(), ledger.amounts.begin() + count + 1);
  record.balances.assign(ledger.balances.begin(), ledger.balances.begin() + count + 1);
  record.days.assign(ledger.days.begin(), ledger.days.begin() + count + 1);
  // The moved texts are left unspecified in the ledger, which must be filled again before they are
  // read.
  record.texts.assign(std::make_move_iterator(ledger.texts.begin()),
                      std::make_move_iterator(ledger.texts.begin() + count + 1));
  return record;
}

Ledger LedgerOfRecord(const MonthRecord& record) {
  Ledger ledger;
  ledger.accountName = record.accountName;
  ledger.firstPage = record.firstPage;
  ledger.monthName = record.monthName;
  ledger.year = record.year;
  ledger.bookingCount = record.bookingCount;
  // Only the front slots are written. std::copy checks no bounds, so the record must not hold more
  // slots than the ledger.
  std::copy(record.amounts.begin(), record.amounts.end(), ledger.amounts.begin());
  std::copy(record.balances.begin(), record.balances.end(), ledger.balances.begin());
  std::copy(record.days.begin(), record.days.end(), ledger.days.begin());
  std::copy(record.texts.begin(), record.texts.end(), ledger.texts.begin());
  return ledger;
}
