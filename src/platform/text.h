// Small text helpers for code page 437 strings, shared by every layer.
#pragma once

#include <string>
#include <string_view>

// Upper case as DOS gives it: ASCII letters and the accented small letters of code page 437
// that have a capital there. Every other byte stays.
unsigned char UpperDos(unsigned char c);
std::string UpperDos(std::string_view text);
// Upper case of the ASCII letters only; every other byte stays.
std::string UpperAscii(std::string_view text);

// piece written count times one after the other ("─"_cp for a rule of box characters).
std::string Repeated(std::string_view piece, int count);
