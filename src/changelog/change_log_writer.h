// Writing one line of the change log from its record, in the format of changelog/log_schema.h.
#pragma once

#include <string>
#include <string_view>

#include "changelog/change_log_records.h"

// The line (without its line end) for record number `number` after the line whose hash is
// previous; its hash is computed here. time and user are UTF-8.
std::string RecordLine(int number, std::string_view time, std::string_view user,
                       const ChangeRecord& record, std::string_view previous);
