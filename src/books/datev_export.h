// The booking batch for the tax adviser's DATEV (EXTF Buchungsstapel, header 700, format
// version 13): a header line, the column headings, one line per booking from the cash account
// to its contra account. Windows-1252, ";" between fields, CR LF at every line's end.
#pragma once

#include <string>
#include <vector>

#include "books/datev_settings.h"
#include "books/month_set.h"
#include "platform/clock.h"

constexpr int BATCH_FIELDS = 125;
constexpr int HEADER_FIELDS = 31;
constexpr std::size_t MAX_BOOKING_TEXT = 60;
// A longer text goes whole into "Zusatzinformation - Inhalt 1", as far as its 210 characters go.
constexpr std::size_t MAX_ADDITION_TEXT = 210;

// Where a month stands in its change log: open, locked, locked but no longer matching its log,
// or with a finding of its log or bookings that stops the batch (the finding says why).
enum class MonthLock { Open, Locked, LockedBroken, NotInOrder };
struct MonthLockState {
  MonthLock lock = MonthLock::Open;
  std::string finding;
};

struct BatchMoment {
  Date date;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

struct DatevBatch {
  std::string bytes;                // the whole file; write it only when errors is empty
  std::vector<std::string> errors;  // each a reason the batch cannot be written
  std::vector<std::string> notes;   // what the adviser should know: left out, dates moved,
                                    // texts cut or given stand-ins
};

// The batch of the months (locks[i] belongs to months[i]), created at the given moment.
DatevBatch MakeDatevBatch(const std::vector<MonthFile>& months,
                          const std::vector<MonthLockState>& locks, const DatevSettings& settings,
                          const BatchMoment& created);
