// The item forms of the program's text files (configuration, month files): how an item is cut
// out of the text that is left to read, and how a number item is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An item read from text, and where reading goes on after it and its separators.
struct TextItemCut {
  std::string text;
  std::size_t next = 0;
};
struct NumberItemCut {
  double value = 0;
  std::size_t next = 0;
};

// A text item starting at pos of text (everything left to read): leading blanks, tabs and LF
// skipped; enclosed in double quotes (to the closing quote or the end) or ending at a comma or a
// CR; LF bytes inside an unquoted item dropped. Then the separators: blanks, tabs and LF, and one
// comma or one CR with the LF after it.
TextItemCut CutTextItem(std::string_view text, std::size_t pos);
// A number item starting at pos: blanks skipped, ending at a blank, tab, comma, CR or LF, the
// same separators after it. Its value is that of its leading decimal number, not yet rounded.
NumberItemCut CutNumberItem(std::string_view text, std::size_t pos);
// The readable text of a file for the line and item readers. A text with no CR at all was
// written on Linux: each LF is its line end and becomes CR LF, so that the same rules read it.
// A text with CR keeps every byte, a lone LF in it included.
std::string WithCrLineEnds(std::string text);
// The leading decimal number of an item (sign, digits, point, digits, exponent); 0 when it has
// none. Beyond the range of a double, huge stays huge and tiny becomes 0.
double LeadingNumber(std::string_view item);

// A number as the files hold it: sign place (blank or "-"), the digits, one trailing blank.
std::string NumberItem(int64_t value);
// NumberItem(value) written to at, which has room for 22 characters; the end of what it wrote.
char* WriteNumberItem(char* at, char* end, int64_t value);
// Rounds to the nearest integer, halves to the even neighbour; nullopt when the result does not
// fit between lo and hi (or the value is not finite).
std::optional<int64_t> RoundToRange(double value, int64_t lo, int64_t hi);
