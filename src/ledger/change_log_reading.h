// Reading one line of the change log into its record, in one pass of the JSON reader over
// the line with no document built: --verify reads every line of every log.
#pragma once

#include <optional>
#include <string_view>

#include "ledger/change_log_records.h"

// The record a JSON object holds; nullopt when it is none or lacks the members of its kind.
// A member given twice counts with its last value. stated: the object is a line without its
// hash member (what the hash covers), and this is the hash the line names; without it the
// object's own "hash" member is read.
std::optional<LogLine> ReadRecordObject(std::string_view json,
                                        std::optional<std::string_view> stated = std::nullopt);
