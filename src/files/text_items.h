// The item forms of the program's text files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// A number as the files hold it: sign place (blank or "-"), the digits, one trailing blank.
std::string NumberItem(int64_t value);
// Rounds to the nearest integer, halves to the even neighbour; nullopt when the result does not
// fit between lo and hi (or the value is not finite).
std::optional<int64_t> RoundToRange(double value, int64_t lo, int64_t hi);
