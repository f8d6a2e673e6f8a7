// Feeds arbitrary bytes to the reader of DATEV.INI. A text is either taken, with every value
// inside the range the reader promises, the accounts as long as the length asks and no contra
// account the cash account, or refused with at least one message (a text with a NUL byte
// always); every message names the file and, where it has one, a line of the text, in the
// order of the lines, with no control byte or broken UTF-8 of the text in it. A comment line
// added at the end and CR LF line ends change nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "books/datev_settings.h"
#include "platform/terminal_text.h"

namespace {

const std::string FILE_NAME = "DATEV.INI";

void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "DATEV settings check failed: %s\n%s\n", what,
               EscapeControls(detail).c_str());
  std::abort();
}

bool Digits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An account of the length, or (personal accounts, as contra accounts may be) one digit more.
bool AccountFits(const std::string& account, int length, bool personal) {
  const auto n = static_cast<std::size_t>(length);
  return Digits(account) && (account.size() == n || (personal && account.size() == n + 1));
}

int LineCount(std::string_view text) {
  const auto ends = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void CheckSettings(const DatevSettings& s, int lines) {
  if (s.adviser < MIN_ADVISER || s.adviser > MAX_ADVISER) Fail("Beraternummer out of range");
  if (s.client < 1 || s.client > MAX_CLIENT) Fail("Mandantennummer out of range");
  if (s.fiscalYearMonth < 1 || s.fiscalYearMonth > 12) Fail("fiscal year month");
  if (s.accountLength < MIN_ACCOUNT_LENGTH || s.accountLength > MAX_ACCOUNT_LENGTH)
    Fail("Sachkontenlaenge out of range");
  if (s.chart != 3 && s.chart != 4) Fail("Kontenrahmen");
  if (!AccountFits(s.cashAccount, s.accountLength, false)) Fail("Kasse", s.cashAccount);
  if (!s.incomeAccount.empty() && !AccountFits(s.incomeAccount, s.accountLength, true))
    Fail("Einnahmen", s.incomeAccount);
  if (!s.expenseAccount.empty() && !AccountFits(s.expenseAccount, s.accountLength, true))
    Fail("Ausgaben", s.expenseAccount);
  // No booking goes from the cash account to itself.
  if (s.incomeAccount == s.cashAccount || s.expenseAccount == s.cashAccount)
    Fail("a default contra account is the cash account", s.cashAccount);
  int previousLine = 0;
  for (const ContraRule& rule : s.rules) {
    if (!AccountFits(rule.account, s.accountLength, true)) Fail("Gegenkonto", rule.account);
    if (rule.account == s.cashAccount) Fail("a rule's contra account is the cash account");
    if (!rule.taxKey.empty() && (!Digits(rule.taxKey) || rule.taxKey.size() > 4))
      Fail("BU-Schluessel", rule.taxKey);
    // The first rule that matches counts: they stay in the order of the file.
    if (rule.line <= previousLine || rule.line > lines) Fail("rule line");
    previousLine = rule.line;
  }
}

// The line a message names, 0 for one about the whole file; -1 when it names no file.
int LineOf(const std::string& message) {
  const std::string withLine = FILE_NAME + ", Zeile ";
  if (message.rfind(withLine, 0) == 0) {
    std::size_t at = withLine.size();
    int line = 0;
    while (at < message.size() && message[at] >= '0' && message[at] <= '9' && line < 1000000)
      line = line * 10 + (message[at++] - '0');
    if (at == withLine.size() || message.compare(at, 2, ": ") != 0) return -1;
    return line;
  }
  return message.rfind(FILE_NAME + ": ", 0) == 0 ? 0 : -1;
}

void CheckMessages(const SettingsReading& r, int lines) {
  if (r.settings.has_value() == !r.errors.empty()) Fail("settings and errors together or neither");
  int previousLine = 1;
  bool wholeFile = false;
  for (const std::string& message : r.errors) {
    const int line = LineOf(message);
    if (line < 0) Fail("a message that names no file", message);
    if (line > lines) Fail("a message names a line the text does not have", message);
    if (line > 0 && (wholeFile || line < previousLine)) Fail("messages out of line order", message);
    if (line == 0) wholeFile = true;
    if (line > 0) previousLine = line;
    if (message.size() <= FILE_NAME.size() + 2) Fail("a message without its reason", message);
    // A message goes to the terminal: whatever came from the text is escaped.
    if (EscapeControls(message) != message) Fail("a control byte in a message", message);
  }
}

bool SameSettings(const DatevSettings& a, const DatevSettings& b) {
  if (a.rules.size() != b.rules.size()) return false;
  for (std::size_t i = 0; i < a.rules.size(); ++i) {
    const ContraRule &x = a.rules[i], &y = b.rules[i];
    if (x.pattern != y.pattern || x.account != y.account || x.taxKey != y.taxKey ||
        x.line != y.line)
      return false;
  }
  return a.adviser == b.adviser && a.client == b.client && a.fiscalYearMonth == b.fiscalYearMonth &&
         a.accountLength == b.accountLength && a.chart == b.chart &&
         a.cashAccount == b.cashAccount && a.incomeAccount == b.incomeAccount &&
         a.expenseAccount == b.expenseAccount;
}

bool SameReading(const SettingsReading& a, const SettingsReading& b) {
  if (a.errors != b.errors || a.settings.has_value() != b.settings.has_value()) return false;
  return !a.settings || SameSettings(*a.settings, *b.settings);
}

// Whether every line is short enough that one more byte (a CR) keeps it under the reader's
// limit of a line.
bool ShortLines(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end - start > 150) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const SettingsReading r = ParseDatevSettings(text, FILE_NAME);
  const int lines = LineCount(text);
  CheckMessages(r, lines);
  if (r.settings) CheckSettings(*r.settings, lines);
  // A NUL byte cuts no line short unseen: a text with one is refused.
  if (r.settings && text.find('\0') != std::string::npos) Fail("a text with a NUL byte was taken");

  // A comment after the last line adds nothing.
  if (text.empty() || text.back() == '\n') {
    if (!SameReading(ParseDatevSettings(text + "; Notiz\n", FILE_NAME), r))
      Fail("a comment at the end changed what was read");
  }
  // A file written on Windows reads as the same file with LF line ends.
  if (text.find('\r') == std::string::npos && text.find('\n') != std::string::npos &&
      ShortLines(text)) {
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    if (!SameReading(ParseDatevSettings(crlf, FILE_NAME), r))
      Fail("CR LF line ends read otherwise than LF");
  }
  return 0;
}
