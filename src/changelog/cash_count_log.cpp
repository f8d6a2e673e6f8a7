/*
 * Finds the cash counts of a log by searching each line for its kind member, without parsing the
 * line.
 */
#include "changelog/cash_count_log.h"

#include <string>

#include "changelog/log_schema.h"

bool NamesACashCount(std::string_view line) {
  using namespace log_schema;
  // As for a lock: a booking text with the same characters has its quotes escaped.
  constexpr std::string_view KIND_MEMBER = MemberOpening<KIND>::TEXT.substr(1);
  constexpr std::string_view WORD = KindWord(RecordKind::CashCount);
  for (std::size_t at = line.find(KIND_MEMBER); at != std::string_view::npos;
       at = line.find(KIND_MEMBER, at + 1)) {
    const std::string_view rest = line.substr(at + KIND_MEMBER.size());
    // The closing quote must follow at once, so a longer word with the same beginning does not
    // match.
    if (rest.starts_with(WORD) && rest.substr(WORD.size()).starts_with('"')) return true;
  }
  return false;
}

// A last line without its line end counts as well.
int CashCountsInLog(LogLines& lines) {
  int counts = 0;
  std::string line;
  bool cutShort = false;
  while (lines.Next(line, cutShort)) {
    if (NamesACashCount(line)) ++counts;
  }
  return counts;
}
