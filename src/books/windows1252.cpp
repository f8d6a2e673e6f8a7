#include "books/windows1252.h"

namespace windows1252 {

bool AppendFromCp437(std::string& out, std::string_view cp437Text) {
  // One byte for one byte: the room is made once, then filled in place.
  const std::size_t start = out.size();
  out.resize(start + cp437Text.size());
  char* to = out.data() + start;
  bool exact = true;
  for (unsigned char b : cp437Text) {
    exact = exact && FROM_CP437[b] >= 0;
    *to++ = WRITTEN_FROM_CP437[b];
  }
  return exact;
}

}  // namespace windows1252
