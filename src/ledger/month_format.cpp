#include "ledger/month_format.h"

#include <algorithm>
#include <limits>

#include "platform/cp437.h"
#include "platform/text_items.h"

namespace {

constexpr char CTRL_Z = 0x1A;

// Why a file is refused, in code page 437 like every text of the program.
constexpr std::string_view CUT_SHORT = "Kopf unvollständig"_cp;
constexpr std::string_view TOO_LARGE = "Wert zu groß"_cp;
constexpr std::string_view TOO_MANY = "zu viele Buchungen";

// Reads items and lines out of the text of a month file, the way the program's text files are
// read: a line ends at CR (the LF after it skipped), an item at its separators.
class MonthText {
 public:
  explicit MonthText(std::string text) : text_(std::move(text)) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // The line the next item begins on, counted from 1.
  // Counted on from where it was last asked (the reading only moves forward), so that a
  // month of 999 bookings is not counted through from its start three thousand times.
  int Line() const {
    if (pos_ < countedTo_) countedTo_ = 0, countedLines_ = 0;
    countedLines_ +=
        static_cast<int>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(countedTo_),
                                    text_.begin() + static_cast<std::ptrdiff_t>(pos_), '\r'));
    countedTo_ = pos_;
    return 1 + countedLines_;
  }
  std::string ReadLine() {
    std::size_t stop = text_.find('\r', pos_);
    if (stop == std::string::npos) stop = text_.size();
    std::string line = text_.substr(pos_, stop - pos_);
    pos_ = stop;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    return line;
  }
  std::string ReadTextItem() {
    TextItemCut cut = CutTextItem(text_, pos_);
    pos_ = cut.next;
    return std::move(cut.text);
  }
  double ReadNumberItem() {
    NumberItemCut cut = CutNumberItem(text_, pos_);
    pos_ = cut.next;
    return cut.value;
  }

 private:
  std::string text_;
  std::size_t pos_ = 0;
  mutable std::size_t countedTo_ = 0;  // Line() has counted the line ends before this
  mutable int countedLines_ = 0;
};

// One number into its field; false when the value does not fit it.
template <typename Field>
bool ReadNumberInto(MonthText& in, Field& field) {
  const auto rounded = RoundToRange(in.ReadNumberItem(), std::numeric_limits<Field>::min(),
                                    std::numeric_limits<Field>::max());
  if (!rounded) return false;
  field = static_cast<Field>(*rounded);
  return true;
}

bool Refuse(MonthFileError& error, int line, std::string_view reason) {
  error = MonthFileError{line, std::string(reason)};
  return false;
}

// The month into ledger; false with the error when the file is refused.
bool ReadMonth(MonthText& in, Ledger& ledger, MonthFileError& error) {
  // The header must be there in full; a file that ends inside it is no month file.
  if (in.AtEnd()) return Refuse(error, in.Line(), CUT_SHORT);
  ledger.accountName = in.ReadLine();
  if (in.AtEnd()) return Refuse(error, in.Line(), CUT_SHORT);
  int line = in.Line();
  if (!ReadNumberInto(in, ledger.firstPage)) return Refuse(error, line, TOO_LARGE);
  if (in.AtEnd()) return Refuse(error, in.Line(), CUT_SHORT);
  ledger.monthName = in.ReadTextItem();
  if (in.AtEnd()) return Refuse(error, in.Line(), CUT_SHORT);
  ledger.year = in.ReadTextItem();
  if (in.AtEnd()) return Refuse(error, in.Line(), CUT_SHORT);
  line = in.Line();
  if (!ReadNumberInto(in, ledger.openingBalance)) return Refuse(error, line, TOO_LARGE);

  while (!in.AtEnd()) {
    // More groups than the ledger holds: refuse rather than drop the rest on the next save.
    if (ledger.bookingCount() >= MAX_BOOKINGS) return Refuse(error, in.Line(), TOO_MANY);
    Booking& b = ledger.bookings.emplace_back();
    // A group cut short by the end still counts; its missing fields keep their cleared values.
    line = in.Line();
    if (!ReadNumberInto(in, b.amount)) return Refuse(error, line, TOO_LARGE);
    if (in.AtEnd()) break;
    line = in.Line();
    if (!ReadNumberInto(in, b.balance)) return Refuse(error, line, TOO_LARGE);
    if (in.AtEnd()) break;
    line = in.Line();
    if (!ReadNumberInto(in, b.day)) return Refuse(error, line, TOO_LARGE);
    if (in.AtEnd()) break;
    b.text = in.ReadLine();
  }
  return true;
}

}  // namespace

// One ledger, built where the result is returned, never copied here.
ParsedMonth ParseMonthFile(std::string_view bytes) {
  std::string text(bytes.substr(0, std::min(bytes.size(), bytes.find(CTRL_Z))));
  MonthText in(WithCrLineEnds(std::move(text)));
  ParsedMonth result;
  if (!ReadMonth(in, result.ledger.emplace(), result.error)) result.ledger.reset();
  return result;
}

std::string MonthFileBytes(const Ledger& ledger) {
  // Written in place into room for the longest numbers, then cut to what was written: the
  // change log hashes these bytes for every save it replays.
  constexpr std::size_t LONGEST_NUMBER_LINE = 1 + 20 + 1 + 2;  // sign place, digits, blank, CR LF
  std::size_t room = ledger.accountName.size() + ledger.monthName.size() + ledger.year.size() +
                     3 * 2 + 2 * LONGEST_NUMBER_LINE;
  for (const Booking& b : ledger.bookings) room += b.text.size() + 2 + 3 * LONGEST_NUMBER_LINE;
  std::string out(room, '\0');
  char* at = out.data();
  char* const end = at + room;
  auto lineEnd = [&at] {
    *at++ = '\r';
    *at++ = '\n';
  };
  auto text = [&](const std::string& line) {
    at = std::copy(line.begin(), line.end(), at);
    lineEnd();
  };
  auto number = [&](int64_t value) {
    at = WriteNumberItem(at, end, value);
    lineEnd();
  };
  text(ledger.accountName);
  number(ledger.firstPage);
  text(ledger.monthName);
  text(ledger.year);
  number(ledger.openingBalance);
  for (const Booking& b : ledger.bookings) {
    number(b.amount);
    number(b.balance);
    number(b.day);
    text(b.text);
  }
  out.resize(static_cast<std::size_t>(at - out.data()));
  return out;
}
