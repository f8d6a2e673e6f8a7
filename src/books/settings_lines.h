// A settings file the user writes (DATEV.INI, KATEGORIEN.INI), fed to inih line by line from
// memory, with the lines counted so that each message names one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LineReader {
  std::string_view text;
  std::size_t position = 0;
  int line = 0;                // the line inih has at hand
  std::vector<int> longLines;  // lines longer than inih's buffer, handed on as comments
  std::vector<int> nulLines;   // lines with a NUL byte, likewise
};

// inih's reader over a LineReader (stream).
char* ReadLine(char* buffer, int size, void* stream);

// "NAME, Zeile N: ..." for each line the reader passed over.
void AddLineProblems(const LineReader& reader, const std::string& fileName,
                     std::vector<std::string>& errors);
