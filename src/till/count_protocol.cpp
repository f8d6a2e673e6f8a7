/*
 * Lays out the protocol of a count once and dresses it for two outputs. BodyLines builds the lines
 * in code page 437; ProtocolText turns them into UTF-8, while ProtocolBytes puts margin, rules,
 * signature lines and printer commands around them. PrintProtocol sends those bytes as a single
 * job. A change to a body line therefore shows on screen and on paper alike.
 */
#include "till/count_protocol.h"

#include <vector>

#include "ledger/month_names.h"
#include "ledger/number_format.h"
#include "platform/cp437.h"

namespace {

constexpr char FORM_FEED = 12;
constexpr char ESC = 27;
constexpr int MARGIN = 6;  // columns before every line, as the statement leaves them
constexpr int RULE_WIDTH = 66;
// Two of these with four blanks between them take 60 columns and stay within the 66 of the rule.
constexpr int SIGNATURE_WIDTH = 28;

// Bytes below 32 would reach the printer as commands.
std::string Printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return text;
}

// Converted first, then filtered, so that the check sees the very bytes that go to the printer.
std::string Name(const std::string& utf8) {
  return Printable(cp437::FromUtf8(utf8));
}

// The blanks go in front, so the text ends at the right edge. A longer text is kept whole and
// pushes the rest of the line along. Widths count bytes, which equal columns in code page 437 but
// not in UTF-8.
std::string PaddedRight(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string PaddedLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string MonthAndYear(const MonthHeader& h) {
  return Printable(h.monthName) + " " + Printable(h.year);
}

std::string TwoDigits(int n) {
  // 7 gives "07" and 2024 would give "24". The first digit is made a string so that + appends the
  // second instead of adding two numbers.
  return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}

// The day Soll holds for: its date where month and year can be told.
std::string DayText(const CountProtocol& p) {
  const std::optional<int> month = MonthNumber(p.header.monthName);
  const std::optional<int> year = YearNumber(p.header.year);
  if (month && year) {
    // An empty date falls through to the plain form, such as "Tag 31", just like an unreadable
    // month or year.
    const std::string date = GermanDate(*year, *month, p.day);
    if (!date.empty()) return "am " + date;
  }
  return "Tag " + std::to_string(p.day);
}

// One line of a label and an amount, the amounts right-aligned in one column.
std::string SumLine(std::string label, int64_t cents) {
  return PaddedLeft(std::move(label), 34) + PaddedRight(GermanAmount(cents), 14);
}

// The body's lines in code page 437: the same for the screen's text and the paper.
std::vector<std::string> BodyLines(const CountProtocol& p) {
  std::vector<std::string> lines;
  lines.push_back(PaddedLeft(std::string("Konto: "_cp) + Printable(p.header.accountName), 44) +
                  "Monat: " + MonthAndYear(p.header));
  const Date& d = p.when.date;
  lines.push_back(std::string("Gezählt am "_cp) + TwoDigits(d.day) + "." + TwoDigits(d.month) +
                  "." + std::to_string(d.year) + " um " + TwoDigits(p.when.time.hour) + ":" +
                  TwoDigits(p.when.time.minute) + std::string(" Uhr von "_cp) +
                  Name(p.entry.countedBy));
  if (!p.entry.secondPerson.empty())
    lines.push_back(std::string("Zweite Person: "_cp) + Name(p.entry.secondPerson));
  lines.emplace_back();
  // ProtocolBytes finds this line by its first ten characters to set a rule above it; change both
  // together. The heads end at columns 10, 20 and 36, the widths 10, 10 and 16 used below.
  lines.push_back("      Wert    Anzahl          Betrag");
  for (std::size_t k = 0; k < DENOMINATION_COUNT; ++k) {
    const int64_t count = p.entry.pieces[k];
    lines.push_back(PaddedRight(DenominationText(k), 10) + PaddedRight(std::to_string(count), 10) +
                    PaddedRight(GermanAmount(count * DENOMINATIONS[k]), 16));
  }
  lines.emplace_back();
  lines.push_back(SumLine(std::string("Ist (gezählt):"_cp), p.counted));
  lines.push_back(SumLine(std::string("Soll (Bestand "_cp) + DayText(p) + "):", p.book.balance));
  lines.push_back(SumLine("Differenz:", p.Difference()));
  // Also the case when a booking was asked for but the difference was 0.
  if (p.booked == CountBooking::None) {
    lines.push_back("Gebucht: nichts");
  } else {
    lines.push_back(std::string("Gebucht: "_cp) + Printable(p.booking.text) + ", " +
                    GermanAmount(p.booking.amount) + " als Buchung " +
                    std::to_string(p.bookingPosition) + " am " + std::to_string(p.day) + ".");
  }
  lines.push_back("Kette: " + p.chainHead);
  return lines;
}

void Line(std::string& out, const std::string& text) {
  out.append(MARGIN, ' ');
  out += text;
  out += "\r\n";
}

}  // namespace

ProtocolForm ProtocolFormOf(int printerType, const std::string& topMarginText) {
  const std::size_t first = topMarginText.find_first_not_of(' ');
  // Blanks alone give 0, and the npos test must come first because substr would throw on it. "
  // 12" gives 12; "5000" is cut to 1000, which also bounds the loop of line ends in ProtocolBytes.
  const int64_t lines =
      first == std::string::npos ? 0 : LeadingDigitsValue(topMarginText.substr(first));
  return {printerType, lines > 1000 ? 1000 : static_cast<int>(lines)};
}

std::string ProtocolTitle(const CountProtocol& protocol) {
  return std::string("Zählprotokoll "_cp) + MonthAndYear(protocol.header);
}

std::string ProtocolText(const CountProtocol& protocol) {
  std::string out = cp437::ToUtf8(ProtocolTitle(protocol)) + "\n";
  for (const std::string& line : BodyLines(protocol)) out += cp437::ToUtf8(line) + "\n";
  return out;
}

std::string ProtocolBytes(const CountProtocol& p, const ProtocolForm& form) {
  const bool plain = form.printerType == 3;
  const std::string doubleRule(RULE_WIDTH, plain ? '=' : "═"_cp[0]);
  const std::string rule(RULE_WIDTH, plain ? '-' : "─"_cp[0]);
  std::string out;
  for (int k = 0; k < form.marginLines; ++k) out += "\r\n";
  out.append(MARGIN, ' ');
  const std::string title = ProtocolTitle(p);
  switch (form.printerType) {
    case 1:
      out += '\x0E';  // SO: double width for the rest of the line
      out += title;
      break;
    // The pitch set here lasts until changed, so it goes back to 10 right after the title; in case
    // 1 the end of the line does that.
    case 2:
      out += "\x1B(s1Q\x1B(s5H" + title + "\x1B(s10H";
      break;
    default:
      out += title;
      break;
  }
  out += "\r\n";
  Line(out, doubleRule);
  const std::vector<std::string> body = BodyLines(p);
  for (const std::string& line : body) {
    // The table of denominations under a rule of its own, as on a form.
    if (line.starts_with("      Wert")) Line(out, rule);
    Line(out, line);
  }
  Line(out, doubleRule);
  for (int k = 0; k < 3; ++k) out += "\r\n";
  const std::string blank(SIGNATURE_WIDTH, '_');
  Line(out, blank + "    " + blank);
  // Padded to 32 columns, the signature's 28 and the gap of 4, so that the second label starts
  // under the second line.
  Line(out, PaddedLeft(std::string("Gezählt: "_cp) + Name(p.entry.countedBy), SIGNATURE_WIDTH + 4) +
                std::string("Zweite Person: "_cp) + Name(p.entry.secondPerson));
  // The page is ejected before the reset, which leaves the printer in its initial state for the
  // next job.
  out += FORM_FEED;
  if (form.printerType == 1 || form.printerType == 3) {
    out += ESC;
    out += '@';
  } else if (form.printerType == 2) {
    out += ESC;
    out += 'E';
  }
  return out;
}

int PrintProtocol(PrinterPort& printer, const CountProtocol& protocol, const ProtocolForm& form) {
  // A job that never began needs no cancelling. After a failed write the job is cancelled, and the
  // write's error is the one returned.
  if (int e = printer.BeginJob(ProtocolTitle(protocol))) return e;
  if (int e = printer.Write(ProtocolBytes(protocol, form))) {
    printer.CancelJob();
    return e;
  }
  return printer.EndJob();
}
