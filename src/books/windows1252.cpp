#include "books/windows1252.h"

namespace windows1252 {

std::optional<unsigned char> AppendFromCp437(std::string& out, std::string_view cp437Text) {
  // One byte for one byte: the room is made once, then filled in place.
  const std::size_t start = out.size();
  out.resize(start + cp437Text.size());
  char* to = out.data() + start;
  for (unsigned char b : cp437Text) {
    const int converted = FROM_CP437[b];
    if (converted < 0) {
      out.resize(start);
      return b;
    }
    *to++ = static_cast<char>(converted);
  }
  return std::nullopt;
}

}  // namespace windows1252
