// Numeric masks: "#" a digit position, a "," before the "." asks for thousands separators,
// "." the decimal point. Leading positions are blanks, a value below 1 shows "0" before the
// point, a negative value a "-" directly before its first digit. Text after the mask is copied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// value is scaled by the mask's decimals: cents for "######,.##", a whole number for "####".
// A value too wide for its mask is shown in full, wider than the mask.
std::string FormatMask(std::string_view mask, int64_t value);
// The same with the leading blanks removed.
std::string FormatMaskTrimmed(std::string_view mask, int64_t value);
// An amount in cents as German readers write it, for the texts made for them (protocols,
// reports): thousands grouped with ".", the cents after ",", "1.234,56", "-0,05".
std::string GermanAmount(int64_t cents);

// The value of the leading digits of a field (empty or none gives 0), kept from overflowing
// at 10^12.
int64_t LeadingDigitsValue(std::string_view text);
// The value of every digit of a field, anything else skipped, kept at most 999999999.
int64_t AllDigitsValue(std::string_view text);
