/*
 * Picks the cash counts out of a log in one forward pass, as a number or as full records. The
 * number goes by the kind member alone, while the records also need a complete, readable line, so
 * the two can differ on a damaged log.
 */
#include "changelog/cash_counts.h"

#include "changelog/change_log_reading.h"
#include "changelog/log_schema.h"

bool NamesACashCount(std::string_view line) {
  return NamesKind(line, RecordKind::CashCount);
}

int CashCountsInLog(LogLines& lines) {
  int counts = 0;
  std::string line;
  bool cutShort = false;
  while (lines.Next(line, cutShort)) {
    if (NamesACashCount(line)) ++counts;
  }
  return counts;
}

std::vector<LoggedCashCount> CashCountsOf(LogLines& lines) {
  std::vector<LoggedCashCount> counts;
  std::string line;
  bool cutShort = false;
  while (lines.Next(line, cutShort)) {
    // Only a line that names the kind can be one: the others are not parsed at all.
    if (cutShort || !NamesACashCount(line)) continue;
    std::optional<LogLine> read = ParseRecordLine(line);
    // The parsed kind has the last word.
    if (!read || read->record.kind != RecordKind::CashCount) continue;
    counts.push_back({read->number, std::move(read->time), std::move(read->user),
                      std::move(read->record.cashCount)});
  }
  return counts;
}
