// Building blocks of the text the commands write for other programs, appended to one buffer so
// that a year of full months is written without a string per field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Cents as a signed number with two decimals and no thousands separator: "-1234.56" or
// "-1234,56".
void AppendAmount(std::string& out, int64_t cents, char decimalMark);
std::string AmountText(int64_t cents, char decimalMark);
// n (0 or more) in exactly `digits` digits with leading zeros at `to`, for the fixed-width
// numbers of a line that is made up in place.
inline void WriteDigits(char* to, int n, int digits) {
  for (int k = digits - 1; k >= 0; --k, n /= 10) to[k] = static_cast<char>('0' + n % 10);
}
// n in decimal, as std::to_string writes it, without a string of its own.
void AppendNumber(std::string& out, int64_t n);

enum class Controls { AsGlyphs, Kept };
// Code page 437 text as UTF-8. Control bytes become the glyphs the PC shows for them, or stay
// the bytes they are.
void AppendUtf8(std::string& out, std::string_view cp437, Controls controls);

// Runs of blanks as one, none at either end.
std::string Collapsed(std::string_view text);
