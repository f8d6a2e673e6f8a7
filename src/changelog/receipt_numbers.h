// Receipt numbers: every booking's stable number (JJJJMM-NNN), given once as the change log
// first records the booking and never changed or given again. They follow from the order of
// the records alone, so a log written before the numbers were carried numbers its bookings
// the same way; a number a record carries is then what the replay must give it.
#pragma once

#include <string>
#include <vector>

#include "changelog/audit.h"
#include "changelog/change_log_records.h"
#include "ledger/ledger.h"

// The numbers of a month's bookings as the log stands, and the last sequence given.
struct ReceiptBook {
  std::vector<std::string> numbers;  // one per booking, in the month's order
  int lastSequence = 0;
};

// "JJJJMM-NNN": year and month of the header (000000 for a header that names no date), the
// sequence with at least three digits.
std::string ReceiptNumberOf(const MonthHeader& header, int sequence);

// Keeps book in step with a record the month took: before, the bookings of the month the record
// found (none when the log held no month then); after, the month it left. given receives the
// numbers the record gives or keeps: one for Booked and Inserted, one per booking for a whole
// month, nothing for the others. A whole month keeps the numbers of the bookings it has in
// common with the month before at either end (an outside change of one booking renumbers
// only that one) and gives the rest new ones in their order. A deletion frees nothing.
void FollowReceipts(ReceiptBook& book, const std::vector<Booking>& before, const Ledger& after,
                    const ChangeRecord& record, std::vector<std::string>& given);

// The numbers a month's log gives the bookings of the month as its records leave it; nullopt
// when a line is no record or a record does not fit (the log describes no month to number).
// The chain is not checked here: that is the audit's.
struct LogReceipts {
  Ledger month;  // as the records leave it
  ReceiptBook book;
  std::vector<ChangeRecord> linked;  // the Receipt records, in order
  bool locked = false;
};
std::optional<LogReceipts> ReceiptsOfLog(LogLines& lines);

// Whether the receipt numbers of a log belong to the month read from disk: it holds the same
// entries (amounts, days, texts) as the month the log leaves.
bool ReceiptsDescribe(const LogReceipts& log, const Ledger& disk);
