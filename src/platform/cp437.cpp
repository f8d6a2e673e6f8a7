/*
 * Converts text between UTF-8 and single code page 437 bytes, with TO_UNICODE giving the character
 * of each byte.
 */
#include "platform/cp437.h"

namespace cp437 {

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // DecodeUtf8 moves i forward, which ends the loop; characters for which FromUnicode returns a
    // negative number are left out.
    int b = FromUnicode(DecodeUtf8(utf8, i));
    if (b >= 0) out.push_back(static_cast<char>(b));
  }
  return out;
}

std::string GlyphUtf8(unsigned char byte) {
  char32_t cp = TO_UNICODE[byte];
  std::string out;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    // Three bytes reach up to U+FFFF: U+2588 becomes E2 96 88.
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
  return out;
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) out += GlyphUtf8(b);
  return out;
}

}  // namespace cp437
