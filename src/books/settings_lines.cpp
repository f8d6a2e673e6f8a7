#include "books/settings_lines.h"

#include <cstring>

char* ReadLine(char* buffer, int size, void* stream) {
  auto& r = *static_cast<LineReader*>(stream);
  if (r.position >= r.text.size()) return nullptr;
  std::size_t end = r.text.find('\n', r.position);
  const std::size_t next = end == std::string_view::npos ? r.text.size() : end + 1;
  std::string_view content = r.text.substr(r.position, next - r.position);
  r.position = next;
  ++r.line;
  // inih would read the rest of a long line as a line of its own: it becomes a comment here.
  if (content.size() + 1 > static_cast<std::size_t>(size)) {
    r.longLines.push_back(r.line);
    std::strcpy(buffer, ";\n");
    return buffer;
  }
  // inih would end the line at a NUL byte and take what stands before it as the whole line.
  if (content.find('\0') != std::string_view::npos) {
    r.nulLines.push_back(r.line);
    std::strcpy(buffer, ";\n");
    return buffer;
  }
  std::memcpy(buffer, content.data(), content.size());
  buffer[content.size()] = '\0';
  return buffer;
}

void AddLineProblems(const LineReader& reader, const std::string& fileName,
                     std::vector<std::string>& errors) {
  for (int line : reader.longLines) {
    errors.push_back(fileName + ", Zeile " + std::to_string(line) + ": die Zeile ist zu lang");
  }
  for (int line : reader.nulLines) {
    errors.push_back(fileName + ", Zeile " + std::to_string(line) +
                     ": die Zeile enthält ein Nullzeichen (Byte 0)");
  }
}
