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

enum class Controls { AsGlyphs, Kept };
// Code page 437 text as UTF-8. Control bytes become the glyphs the PC shows for them, or stay
// the bytes they are.
void AppendUtf8(std::string& out, std::string_view cp437, Controls controls);

// Runs of blanks as one, none at either end.
std::string Collapsed(std::string_view text);
