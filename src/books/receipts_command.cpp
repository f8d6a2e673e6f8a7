/*
 * Runs the two receipt commands: one links files to a booking, the other lists bookings with the
 * files linked to them. Both load their months through ReadMonthSet and resolve links in the host
 * path before they go to the receipts. Results go to out and messages to err, with arguments
 * escaped for the terminal, and both end in Flushed, which has the last word on the status once
 * the work is done.
 */
#include "books/receipts_command.h"

#include <map>

#include "books/month_set.h"
#include "books/output_text.h"
#include "files/receipt_files.h"
#include "platform/dos/host_files.h"
#include "platform/terminal_text.h"

namespace fs = std::filesystem;

namespace {

void Report(std::ostream& err, const std::vector<std::string>& messages) {
  for (const std::string& message : messages)
    err << "saldimora: " << EscapeControls(message) << "\n";
}

// The flush comes before the test because buffered text may fail only when it is really written. A
// failed stream turns even status 0 into 1.
int Flushed(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return status;
}

// Text padded with spaces to width characters (UTF-8: counted by code point).
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  // UTF-8 continuation bytes have the form 10xxxxxx; counting the others counts code points, so
  // "ü" is two bytes but one place. Text longer than width is not cut and pushes the following
  // columns to the right.
  out += text;
  std::size_t chars = 0;
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  if (chars < width) out.append(width - chars, ' ');
}

}  // namespace

int RunLinkReceipts(DosFiles& files, const fs::path& startDirectory,
                    const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    receipt_store::ReceiptFaultSeam* seam) {
  // The caller must pass at least two arguments, as at() throws otherwise. With exactly two, the
  // list of sources handed to LinkReceipts is empty.
  const std::string& monthName = arguments.at(0);
  const std::string& booking = arguments.at(1);
  MonthSet set = ReadMonthSet(files, startDirectory, {monthName});
  Report(err, set.failures);
  // One argument gives one month or one failure, so an empty set has already been reported.
  if (set.months.empty()) return 1;
  const MonthFile& month = set.months.front();
  fs::path real = month.host;
  if (real.empty() || host_files::FollowLinks(real) != 0) {
    err << "saldimora: " << EscapeControls(monthName) << ": nicht lesbar\n";
    return 1;
  }
  std::vector<fs::path> sources;
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const fs::path given = arguments[i];
    sources.push_back(given.is_absolute() ? given : startDirectory / given);
  }
  const LinkResult linked = LinkReceipts(real, month.ledger, booking, sources, seam);
  if (!linked.refusal.empty()) {
    err << "saldimora: " << EscapeControls(monthName) << ": " << EscapeControls(linked.refusal)
        << ", nichts verknüpft\n";
    return 1;
  }
  // Relies on stored having the order of sources: stored[0] is printed beside arguments[2], the
  // first receipt file.
  for (std::size_t i = 0; i < linked.stored.size(); ++i) {
    out << EscapeControls(monthName) << ": Buchung " << linked.position << " (" << linked.receipt
        << "): " << EscapeControls(arguments[i + 2]) << " als BELEGE/" << linked.stored[i]
        << " verknüpft\n";
  }
  // The log's entry number the links end at: what a note on paper can name.
  out << EscapeControls(monthName) << ": im Protokoll vermerkt bis Eintrag " << linked.lastEntry
      << "\n";
  return Flushed(out, err, 0);
}

int RunListReceipts(DosFiles& files, const fs::path& startDirectory,
                    const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err) {
  MonthSet set = ReadMonthSet(files, startDirectory, arguments);
  Report(err, set.notes);
  Report(err, set.failures);
  // Runs on across the months, so the last line gives one total for the whole call.
  int without = 0;
  std::string text, scratch;
  // The listing follows the calendar, not the order of the arguments; months without a known date
  // come last.
  for (std::size_t index : ChronologicalOrder(set.months)) {
    const MonthFile& month = set.months[index];
    const Ledger& l = month.ledger;
    std::vector<std::string> numbers;
    std::map<std::string, std::vector<std::string>> receiptFiles;  // by receipt number
    fs::path real = month.host;
    if (!real.empty() && host_files::FollowLinks(real) == 0) {
      MonthReceipts receipts = ReceiptsOfMonthFile(real, l);
      if (receipts.log) {
        numbers = std::move(receipts.log->book.numbers);
        // Records with the same receipt number gather under one key, in the order of linked, so a
        // booking can show several files.
        for (const ChangeRecord& r : receipts.log->linked)
          receiptFiles[r.receipt].push_back("BELEGE/" + r.fileName);
      } else if (receipts.hasLog) {
        err << "saldimora: " << EscapeControls(month.name)
            << ": das Änderungsprotokoll beschreibt die Datei nicht (saldimora --verify nennt "
               "die Befunde); Belegnummern nach der Stelle\n";
      }
    }
    // Starts the buffer afresh for each month; the text is built up whole and written to out in
    // one piece after the last booking.
    text = EscapeControls(month.name) + ": ";
    AppendUtf8(text, l.accountName, Controls::AsGlyphs);
    text += ", ";
    AppendUtf8(text, l.monthName, Controls::AsGlyphs);
    text += ' ';
    AppendUtf8(text, l.year, Controls::AsGlyphs);
    text += '\n';
    for (int i = 1; i <= l.bookingCount(); ++i) {
      const Booking& b = l.booking(i);
      const std::string receipt = ReceiptOf(l, numbers, i);
      scratch = std::to_string(i);
      // Right-aligns the place in four columns. The comparison guards the subtraction, which is
      // unsigned: with five digits, 4 - 5 would wrap to a huge count of blanks. The day and the
      // amount below are padded the same way.
      text.append(scratch.size() < 4 ? 4 - scratch.size() : 0, ' ');
      text += scratch;
      text += "  ";
      AppendPadded(text, receipt, 12);
      scratch = std::to_string(b.day);
      text.append(scratch.size() < 2 ? 2 - scratch.size() : 0, ' ');
      text += scratch;
      text += ".  ";
      scratch.clear();
      AppendAmount(scratch, b.amount, '.');
      text.append(scratch.size() < 10 ? 10 - scratch.size() : 0, ' ');
      text += scratch;
      text += "  ";
      scratch.clear();
      AppendUtf8(scratch, b.text, Controls::AsGlyphs);
      AppendPadded(text, scratch, 30);
      text += "  ";
      const auto found = receiptFiles.find(receipt);
      // Without numbers from a log, the receipt number comes from the booking's place, so it must
      // not be matched with linked files. Such a booking is shown and counted as having none.
      if (numbers.empty() || found == receiptFiles.end()) {
        text += "fehlt";
        ++without;
      } else {
        for (std::size_t f = 0; f < found->second.size(); ++f) {
          if (f > 0) text += ", ";
          text += found->second[f];
        }
      }
      text += '\n';
    }
    out << text;
  }
  out << "Buchungen ohne Beleg: " << without << "\n";
  // Only files that could not be read make the status 1. Repeated files, logs that do not fit and
  // missing receipts are reported but leave it at 0.
  return Flushed(out, err, set.failures.empty() ? 0 : 1);
}
