// A month as the commands over month files keep it: the header and only the bookings the file
// holds. A Ledger has room for MAX_BOOKINGS in every month; thousands of them would cost memory
// for bookings that are not there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ledger/ledger.h"

// Indexed as the Ledger is: amounts, days and texts from 1, balances from 0 with the opening
// balance in slot 0; bookingCount + 1 slots each.
struct MonthRecord {
  std::string accountName;
  int16_t firstPage = 0;
  std::string monthName;
  std::string year;
  int16_t bookingCount = 0;
  std::vector<int32_t> amounts = std::vector<int32_t>(1);
  std::vector<int32_t> balances = std::vector<int32_t>(1);
  std::vector<int16_t> days = std::vector<int16_t>(1);
  std::vector<std::string> texts = std::vector<std::string>(1);

  int32_t& openingBalance() { return balances[0]; }
  int32_t openingBalance() const { return balances[0]; }
};

// The bookings of the ledger taken over (its texts moved out).
MonthRecord RecordOfLedger(Ledger&& ledger);
Ledger LedgerOfRecord(const MonthRecord& record);
