// Text bound for a terminal that the program does not draw itself (messages on standard
// error): bytes from file names and month files must not become terminal commands.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// The text with every control character written as \xNN: C0 bytes, DEL, the C1 range (raw
// or as UTF-8) and bytes that are not part of valid UTF-8. Everything else, umlauts
// included, passes unchanged.
std::string EscapeControls(std::string_view text);

// Results bound for standard output when that is a terminal: what is written here goes on to
// `to` escaped as EscapeControls does, except the line ends (LF, CR LF) and tabs, so that a
// table still reads as one. Whole lines are passed on, so that a character is never cut in two;
// the rest when flushed. A failure of `to` is a failure of this buffer.
class TerminalTextBuffer : public std::streambuf {
 public:
  explicit TerminalTextBuffer(std::ostream& to) : to_(to) {}
  ~TerminalTextBuffer() override { sync(); }
  TerminalTextBuffer(const TerminalTextBuffer&) = delete;
  TerminalTextBuffer& operator=(const TerminalTextBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  void Pass(std::size_t length);
  std::ostream& to_;
  std::string pending_;
};
