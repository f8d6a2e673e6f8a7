/*
 * Converts text byte by byte through a table built at compile time, undoing a partial append when
 * a byte has no counterpart.
 */
#include "books/windows1252.h"

namespace windows1252 {

std::optional<unsigned char> AppendFromCp437(std::string& out, std::string_view cp437Text) {
  const std::size_t start = out.size();
  for (unsigned char b : cp437Text) {
    const int converted = FROM_CP437[b];
    if (converted < 0) {
      out.resize(start);
      return b;
    }
    out += static_cast<char>(converted);
  }
  return std::nullopt;
}

}  // namespace windows1252
