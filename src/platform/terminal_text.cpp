/*
 * Rewrites bytes bound for a terminal so that control bytes and malformed UTF-8 appear as \xNN
 * text. Written bytes gather in pending_; xsputn hands over everything up to the last LF, sync
 * hands over the rest, and overflow goes through xsputn with a single byte. Pass cuts the
 * handed-over part at tabs and line ends, sends the pieces between them through EscapeControls and
 * then drops that part from pending_.
 */
#include "platform/terminal_text.h"

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  out += "\\x";
  out += HEX[byte >> 4];
  out += HEX[byte & 0x0F];
}

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  auto b0 = static_cast<unsigned char>(text[i]);
  // The tests run from high to low, so a lower bound is enough for the last two. Lead bytes below
  // 0xC2 give 0, and 0xF5 upwards lands in the branch for 3 and is set to 0 on the next line.
  std::size_t length = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 ? 2 : 0;
  if (b0 >= 0xF5) length = 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 0;
  }
  // The length is at least 2 here, so the second byte exists.
  auto b1 = static_cast<unsigned char>(text[i + 1]);
  if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
  if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogates
  if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
  if (b0 == 0xF4 && b1 >= 0x90) return 0;  // beyond U+10FFFF
  return length;
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) {
      AppendEscaped(out, b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    std::size_t length = SequenceLength(text, i);
    if (length == 0) {
      AppendEscaped(out, b);
      ++i;
      continue;
    }
    // U+0080 to U+009F are the C1 controls: C2 80 to C2 9F.
    auto b1 = static_cast<unsigned char>(text[i + 1]);
    if (b == 0xC2 && b1 < 0xA0) {
      // Both bytes are escaped one by one: C2 85 becomes \xC2\x85.
      AppendEscaped(out, b);
      AppendEscaped(out, b1);
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

void TerminalTextBuffer::Pass(std::size_t length) {
  std::string shown;
  shown.reserve(length);
  std::size_t from = 0;
  while (from < length) {
    std::size_t end = pending_.find_first_of("\t\r\n", from);
    // A match at or beyond length belongs to text that stays pending, so the piece ends at length
    // instead.
    if (end == std::string::npos || end >= length) end = length;
    shown += EscapeControls(std::string_view(pending_).substr(from, end - from));
    if (end == length) break;
    const char c = pending_[end];
    // A CR only as part of a line end: alone it would move the cursor back over the line.
    if (c != '\r' || (end + 1 < pending_.size() && pending_[end + 1] == '\n')) {
      shown += c;
    } else {
      shown += EscapeControls(std::string_view(&c, 1));
    }
    from = end + 1;
  }
  to_ << shown;
  pending_.erase(0, length);
}

TerminalTextBuffer::int_type TerminalTextBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize TerminalTextBuffer::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  // With "a\nb" pending, two bytes are passed on and "b" waits for its line end or a flush.
  if (const std::size_t line = pending_.rfind('\n'); line != std::string::npos) Pass(line + 1);
  return n;
}

int TerminalTextBuffer::sync() {
  Pass(pending_.size());
  to_.flush();
  return to_ ? 0 : -1;
}
