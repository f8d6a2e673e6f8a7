// Reading one line of the change log into its record, in one pass of the JSON reader over
// the line with no document built: --verify reads every line of every log. The format is that
// of changelog/log_schema.h.
#pragma once

#include <optional>
#include <string_view>

#include "changelog/change_log_records.h"

// Reads one line; nullopt when it is no JSON object with the members of its kind.
std::optional<LogLine> ParseRecordLine(std::string_view line);

// A line as the check of a chain takes it: its hashes and, when it has them, the record read
// from it. previous: the hash the line should name as the one before (what the line before
// states).
CheckedLine CheckLine(std::string_view line, std::string_view previous);

// Members cut off the end of a line before it is read, with the values they had.
struct CutMembers {
  std::optional<std::string_view> hash;      // the line's own hash
  std::optional<std::string_view> previous;  // the hash of the line before
};

// The record a JSON object holds; nullopt when it is none or lacks the members of its kind.
// A member given twice counts with its last value: a member in cut counts with its value
// there, whatever the object says.
std::optional<LogLine> ReadRecordObject(std::string_view json, const CutMembers& cut = {});
