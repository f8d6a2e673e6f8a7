/*
 * Loads the months named as arguments, attaches the receipt numbers from their logs and puts them
 * in order of time. ReadMonthSet comes first: it fills the ledger and host path that NumberByLogs
 * needs to find a month's log, and ReceiptOf then combines that ledger with the numbers found.
 * Trouble with one file is kept as text in the set, so the loop goes on to the next.
 */
#include "books/month_set.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "books/file_arguments.h"
#include "changelog/log_hash.h"
#include "files/month_file.h"
#include "files/receipt_files.h"
#include "ledger/month_names.h"
#include "platform/dos/host_files.h"

MonthSet ReadMonthSet(DosFiles& files, const std::filesystem::path& startDirectory,
                      const std::vector<std::string>& arguments, MonthHash hash) {
  MonthSet set;
  // By where each file lies (device and inode), so that telling a file given twice reads no
  // folder, whatever its names.
  std::map<host_files::Identity, std::string> firstNames;
  for (const std::string& argument : arguments) {
    FileResult<OpenedFile, std::string> opened = OpenFileArgument(files, startDirectory, argument);
    if (!opened.ok()) {
      set.failures.push_back(argument + ": " + opened.error());
      continue;
    }
    // Needs the file open but not yet loaded, so a repeat costs no second read. The first name is
    // entered before loading: a broken file given twice yields one failure and one note. A file
    // without an identity skips the check.
    if (const auto identity = files.IdentityOf(opened->file.number())) {
      auto [seen, fresh] = firstNames.try_emplace(*identity, argument);
      if (!fresh) {
        set.notes.push_back(argument + ": dieselbe Datei wie " + seen->second +
                            ", nur einmal gelesen");
        continue;
      }
    }
    std::string bytes;
    FileResult<Ledger> loaded = LoadLedger(files, opened->file.number(), &bytes);
    opened->file.Close();
    if (!loaded.ok()) {
      set.failures.push_back(argument + ": ist keine lesbare Monatsdatei");
      continue;
    }
    set.months.push_back(MonthFile{argument,
                                   std::move(*loaded),
                                   {},
                                   std::move(opened->host),
                                   hash == MonthHash::With ? Sha256Hex(bytes) : std::string()});
  }
  return set;
}

void NumberByLogs(MonthSet& set) {
  for (MonthFile& month : set.months) {
    std::filesystem::path real = month.host;
    // Works on a copy, so month.host keeps the path as it was read. A month without a resolvable
    // host path keeps its empty receipts.
    if (real.empty() || host_files::FollowLinks(real) != 0) continue;
    MonthReceipts receipts = ReceiptsOfMonthFile(real, month.ledger);
    if (receipts.log) {
      month.receipts = std::move(receipts.log->book.numbers);
    } else if (receipts.hasLog) {
      set.notes.push_back(month.name +
                          ": das Änderungsprotokoll beschreibt die Datei nicht (saldimora "
                          "--verify nennt die Befunde); Belegnummern nach der Stelle");
    }
  }
}

std::string ReceiptOf(const MonthFile& month, int booking) {
  return ::ReceiptOf(month.ledger, month.receipts, booking);
}

std::optional<int> MonthIndex(const Ledger& ledger) {
  auto month = MonthNumber(ledger.monthName);
  auto year = YearNumber(ledger.year);
  if (!month || !year) return std::nullopt;
  // Counts months without a gap at the turn of the year: December 2024 gives 24299, January 2025
  // gives 24300.
  return *year * 12 + *month - 1;
}

std::vector<std::size_t> ChronologicalOrder(const std::vector<MonthFile>& months) {
  std::vector<std::pair<int, std::size_t>> keyed;
  keyed.reserve(months.size());
  for (std::size_t i = 0; i < months.size(); ++i) {
    // The largest key sorts unknown months last; the stable sort then leaves equal keys in
    // argument order.
    keyed.emplace_back(MonthIndex(months[i].ledger).value_or(INT32_MAX), i);
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::size_t> order;
  order.reserve(keyed.size());
  for (const auto& entry : keyed) order.push_back(entry.second);
  return order;
}
