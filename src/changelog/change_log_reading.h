// Reading one line of the change log into its record, in one pass of the JSON reader over
// the line with no document built: --verify reads every line of every log.
#pragma once

#include <optional>
#include <string_view>

#include "changelog/change_log_records.h"

// Members cut off the end of a line before it is read, with the values they had.
struct CutMembers {
  std::optional<std::string_view> hash;      // "hash"
  std::optional<std::string_view> previous;  // "vorher"
};

// The record a JSON object holds; nullopt when it is none or lacks the members of its kind.
// A member given twice counts with its last value: a member in cut counts with its value
// there, whatever the object says.
std::optional<LogLine> ReadRecordObject(std::string_view json, const CutMembers& cut = {});
