// The count as the command line gives it: "500=0 50=3 0,50=4", the word after --buchen and
// the day after --tag. Messages in UTF-8, for standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ledger/cash_count.h"

// The pieces of "WERT=ANZAHL" items separated by blanks, the value in euros with "," or "."
// as the decimal mark; a denomination not named counts 0. reason gets why not: a value that is
// no denomination, a count that is no whole number from 0 on, a denomination named twice.
std::optional<Pieces> CountItems(std::string_view items, std::string& reason);

// "tageseinnahme" or "differenz" (any case); nullopt for anything else.
std::optional<CountBooking> CountBookingOf(std::string_view word);

// A day of the month given with --tag: 1 to 31, digits only.
std::optional<int> CountDayArgument(std::string_view text);
