#include "changelog/cash_counts.h"

#include "changelog/change_log_reading.h"
#include "changelog/log_schema.h"

std::vector<LoggedCashCount> CashCountsOf(LogLines& lines) {
  // Only a line that names the kind's word can be one: the others are not parsed at all.
  const std::string_view word = log_schema::KindSchemaOf(RecordKind::CashCount).word;
  std::vector<LoggedCashCount> counts;
  std::string line;
  bool cutShort = false;
  while (lines.Next(line, cutShort)) {
    if (cutShort || line.find(word) == std::string::npos) continue;
    std::optional<LogLine> read = ParseRecordLine(line);
    if (!read || read->record.kind != RecordKind::CashCount) continue;
    counts.push_back({read->number, std::move(read->time), std::move(read->user),
                      std::move(read->record.cashCount)});
  }
  return counts;
}
