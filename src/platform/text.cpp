/*
 * Converts strings byte by byte into new ones of the same length, and repeats pieces. The string
 * form of UpperDos applies the byte form to each position.
 */
#include "platform/text.h"

unsigned char UpperDos(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 'a' + 'A');
  switch (c) {
    case 0x81:
      return 0x9A;  // ü
    case 0x82:
      return 0x90;  // é
    case 0x84:
      return 0x8E;  // ä
    case 0x86:
      return 0x8F;  // å
    case 0x87:
      return 0x80;  // ç
    case 0x91:
      return 0x92;  // æ
    case 0x94:
      return 0x99;  // ö
    case 0xA4:
      return 0xA5;  // ñ
    default:
      return c;
  }
}

std::string UpperDos(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters where char is signed: 0x81 would otherwise be negative and
  // match no case.
  for (char& c : out) c = static_cast<char>(UpperDos(static_cast<unsigned char>(c)));
  return out;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Repeated(std::string_view piece, int count) {
  std::string out;
  // A count of zero or less gives an empty string.
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}
