// Functions of a shared library loaded on first use, so that a library only some commands
// need costs the others nothing when the program starts.
#pragma once

#include <cstring>

// The address of a symbol of a library (by its soname), the library loaded the first time;
// nullptr when the library or the symbol is missing.
void* LibrarySymbol(const char* library, const char* name);

// A function of a library into a pointer of its type; false when it is missing.
template <typename Function>
bool LoadFunction(const char* library, const char* name, Function& function) {
  void* symbol = LibrarySymbol(library, name);
  static_assert(sizeof symbol == sizeof function);
  std::memcpy(&function, &symbol, sizeof function);
  return symbol != nullptr;
}
