#include "books/csv_export.h"

#include "books/output_text.h"
#include "ledger/month_names.h"

namespace {

constexpr std::string_view HEADER =
    "Datei;Konto;Monat;Jahr;Nr;Tag;Datum;Einnahme;Ausgabe;Bestand;Text;Beleg\r\n";
// 64 KiB; WriteCsv reserves 4096 bytes more, so that the row crossing the mark normally fits
// without a new allocation.
constexpr std::size_t FLUSH_AT = 1 << 16;

// Whether a field needs quotes. One pass over it: most fields need none.
bool NeedsQuotes(std::string_view text) {
  for (char c : text) {
    if (c == ';' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

void AppendField(std::string& out, std::string_view text) {
  if (!NeedsQuotes(text)) {
    out += text;
    return;
  }
  out += '"';
  for (std::size_t from = 0;;) {
    std::size_t quote = text.find('"', from);
    if (quote == std::string_view::npos) {
      out.append(text, from);
      break;
    }
    out.append(text, from, quote + 1 - from);
    out += '"';  // doubled
    from = quote + 1;
  }
  out += '"';
}

bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos;
}

// A text field (UTF-8), guarded when asked.
void AppendCell(std::string& out, std::string_view text, CsvCells cells, std::string& guarded) {
  // The guard comes before the quoting, so the single quote lands inside the field: =1;2 becomes
  // "'=1;2".
  if (cells == CsvCells::FormulaSafe && LooksLikeFormula(text)) {
    guarded = "'";
    guarded += text;
    AppendField(out, guarded);
  } else {
    AppendField(out, text);
  }
}

// A code page 437 field; control bytes stay what they are, they are data here.
void AppendTextField(std::string& out, std::string_view cp437, CsvCells cells, std::string& scratch,
                     std::string& guarded) {
  // Scratch and guarded must be two buffers: AppendCell still reads the text in scratch while it
  // fills guarded.
  scratch.clear();
  AppendUtf8(scratch, cp437, Controls::Kept);
  AppendCell(out, scratch, cells, guarded);
}

}  // namespace

std::string CsvField(std::string_view text) {
  std::string out;
  AppendField(out, text);
  return out;
}

void WriteCsv(std::ostream& out, const std::vector<MonthFile>& months, CsvCells cells) {
  std::string text(HEADER);
  text.reserve(FLUSH_AT + 4096);
  std::string head, scratch, guarded;
  for (std::size_t index : ChronologicalOrder(months)) {
    const MonthFile& month = months[index];
    const Ledger& l = month.ledger;
    auto monthNumber = MonthNumber(l.monthName);
    auto year = YearNumber(l.year);
    // The same for every row of the month.
    head.clear();
    AppendCell(head, month.name, cells, guarded);
    head += ';';
    AppendTextField(head, l.accountName, cells, scratch, guarded);
    head += ';';
    AppendTextField(head, l.monthName, cells, scratch, guarded);
    head += ';';
    AppendTextField(head, l.year, cells, scratch, guarded);
    head += ';';
    const bool dated = monthNumber && year && *year >= FIRST_DATED_YEAR;
    const int lastDay = dated ? DaysInMonth(*year, *monthNumber) : 0;
    // ".MM.YYYY" of every date in the month, after the day.
    char monthAndYear[] = ".MM.YYYY";
    if (dated) {
      WriteDigits(monthAndYear + 1, *monthNumber, 2);
      WriteDigits(monthAndYear + 4, *year, 4);
    }
    for (int i = 1; i <= l.bookingCount(); ++i) {
      const Booking& b = l.booking(i);
      const int32_t amount = b.amount;
      text += head;
      AppendNumber(text, i);
      text += ';';
      AppendNumber(text, b.day);
      text += ';';
      // A day the month does not have gets no date.
      if (dated && b.day >= 1 && b.day <= lastDay) {
        char day[2];
        WriteDigits(day, b.day, 2);
        text.append(day, 2);
        text.append(monthAndYear, sizeof monthAndYear - 1);
      }
      text += ';';
      if (amount > 0) AppendAmount(text, amount, ',');
      text += ';';
      if (amount < 0) AppendAmount(text, -int64_t{amount}, ',');
      text += ';';
      AppendAmount(text, b.balance, ',');
      text += ';';
      AppendTextField(text, b.text, cells, scratch, guarded);
      // The receipt number last, so that the columns before keep their places. A month that
      // names no date and has no log has no number to give by position.
      text += ';';
      if (!month.receipts.empty() || (monthNumber && year)) text += ReceiptOf(month, i);
      text += "\r\n";
      if (text.size() >= FLUSH_AT) {
        out << text;
        text.clear();
      }
    }
  }
  out << text;
}
