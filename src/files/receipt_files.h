// The receipts of a month on disk: the receipt numbers its log gives its bookings, the receipt
// files linked in BELEGE/ beside it, and linking more, under the log's lock.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "changelog/audit.h"
#include "changelog/receipt_numbers.h"
#include "ledger/ledger.h"
#include "platform/dos/receipt_store.h"

// What the log beside a month file says of its receipts.
struct MonthReceipts {
  bool hasLog = false;
  // The log's numbering when it describes the month read from disk (the same entries as the
  // month its records leave); nullopt for a log that does not (changed outside, damaged).
  std::optional<LogReceipts> log;
};
// Reads the log beside realMonthFile once, line by line. disk: the month as read from the file.
MonthReceipts ReceiptsOfMonthFile(const std::filesystem::path& realMonthFile, const Ledger& disk);

// The receipt numbers of a month's bookings: from its log, or by position for a month whose log
// is missing or does not describe it (numbers empty).
std::string ReceiptOf(const Ledger& month, const std::vector<std::string>& numbers, int booking);

// What --verify finds of the receipt files a log links: each file in BELEGE/ beside the month
// with the size and SHA-256 its record names; a missing or changed one is a finding (text
// without the file name).
std::vector<std::string> CheckLinkedReceipts(const std::filesystem::path& realMonthFile,
                                             const std::vector<LinkedReceipt>& linked);

// Links receipt files to the booking `booking` of the month file realMonthFile (disk: its month
// as read): under the log's lock, the log read whole for the numbers (it must describe the
// file), every source read first (nothing written when one is refused), each copied into
// BELEGE/ as <number>.<extension> (-2, -3, ... when the name is taken), then one beleg record
// per file appended. Allowed in a locked month: it changes no booking. The account chain
// gets nothing: the records add evidence, no first record, lock or deletion.
struct LinkResult {
  std::string refusal;              // empty when linked; the German reason otherwise
  std::string receipt;              // the booking's receipt number
  int position = 0;                 // the booking's place in the month
  std::vector<std::string> stored;  // the names in BELEGE/, one per source
  int lastEntry = 0;                // the number of the last record appended
};
// booking: a position as the table shows it (1, 2, ...) or a receipt number.
LinkResult LinkReceipts(const std::filesystem::path& realMonthFile, const Ledger& disk,
                        const std::string& booking,
                        const std::vector<std::filesystem::path>& sources,
                        receipt_store::ReceiptFaultSeam* seam = nullptr);
