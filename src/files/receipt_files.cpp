/*
 * Ties a month's receipt numbers and the copied receipt files to the change log beside the month
 * file. LinkReceipts opens the log, gets the numbering through ReceiptsOfMonthFile, finds the
 * booking, reads the sources into memory, stores the copies and last appends the records that name
 * them. CheckLinkedReceipts holds stored files against the size and hash of such records. The
 * order matters: records are appended only once their files are stored, and a failure on the way
 * takes the new copies back.
 */
#include "files/receipt_files.h"

#include "changelog/append_session.h"
#include "changelog/log_hash.h"
#include "files/change_log_file.h"
#include "platform/dos/dos_paths.h"
#include "platform/error_numbers.h"

namespace fs = std::filesystem;

// Three outcomes: no log file leaves hasLog false; a log that does not open, gives no receipts or
// does not describe disk leaves hasLog true and log empty; a matching one fills both.
MonthReceipts ReceiptsOfMonthFile(const fs::path& realMonthFile, const Ledger& disk) {
  MonthReceipts out;
  LogFileLines lines;
  const int error = lines.Open(ChangeLogPathOf(realMonthFile));
  if (error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND) return out;
  out.hasLog = true;
  if (error != 0) return out;
  std::optional<LogReceipts> log = ReceiptsOfLog(lines);
  if (log && ReceiptsDescribe(*log, disk)) out.log = std::move(log);
  return out;
}

// Booking 1 is numbers[0]. Booking 0 gives -1, which wraps to the largest size_t, fails the bounds
// test and so takes the number formed from the header, as does a booking past the end of the list.
std::string ReceiptOf(const Ledger& month, const std::vector<std::string>& numbers, int booking) {
  const auto at = static_cast<std::size_t>(booking - 1);
  if (at < numbers.size()) return numbers[at];
  return ReceiptNumberOf(month.header(), booking);
}

std::vector<std::string> CheckLinkedReceipts(const fs::path& realMonthFile,
                                             const std::vector<LinkedReceipt>& linked) {
  std::vector<std::string> findings;
  const fs::path folder = ReceiptFolderOf(realMonthFile);
  for (const LinkedReceipt& r : linked) {
    std::string bytes;
    receipt_store::Refusal refusal = receipt_store::Refusal::None;
    const int error = receipt_store::ReadStored(folder, r.fileName, bytes, refusal);
    const std::string where = "Beleg " + r.receipt + ": BELEGE/" + r.fileName;
    if (error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND) {
      findings.push_back(where + " fehlt (verknüpft mit Eintrag " + std::to_string(r.entry) + ")");
    } else if (error != 0) {
      findings.push_back(where + " ist nicht lesbar oder keine gewöhnliche Datei");
    } else if (static_cast<int64_t>(bytes.size()) != r.size || Sha256Hex(bytes) != r.sha256) {
      // The size is compared first, so a file of another length is reported without being hashed.
      findings.push_back(where +
                         " ist verändert: Größe oder SHA-256 nicht wie beim Verknüpfen (Eintrag " +
                         std::to_string(r.entry) + ")");
    }
  }
  return findings;
}

namespace {

// The extension a receipt keeps: letters and digits of the original's, in lower case; none
// for one with anything else (it names the copy, so it stays plain ASCII).
std::string ExtensionOf(const fs::path& source) {
  const std::string ext = source.extension().string();
  // The length counts the dot, so 2 to 11 means one to ten characters after it: ".PDF" gives
  // "pdf", ".tar-gz" gives none because of the hyphen.
  if (ext.size() < 2 || ext.size() > 11) return {};
  std::string out;
  for (char c : ext.substr(1)) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
    out += c;
  }
  return out;
}

// The booking named by its place or its receipt number; 0 when there is none.
int BookingNamed(const std::string& booking, const LogReceipts& log) {
  // At most four digits keeps std::stoi from overflowing. Such input is taken as a position only:
  // "0012" is booking 12, and "0" or a position past the last booking gives 0 without a look at
  // the receipt numbers.
  bool digits = !booking.empty() && booking.size() <= 4;
  for (char c : booking) digits = digits && c >= '0' && c <= '9';
  if (digits) {
    const int position = std::stoi(booking);
    return position >= 1 && position <= log.month.bookingCount() ? position : 0;
  }
  for (std::size_t i = 0; i < log.book.numbers.size(); ++i) {
    if (log.book.numbers[i] == booking) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string ErrorText(int error) {
  if (error == ERR_DISK_FULL) return "der Datenträger ist voll (Fehler 61)";
  return "Fehler " + std::to_string(error);
}

}  // namespace

// An empty refusal is the sign of success; position and receipt may already be filled when a later
// step refuses.
LinkResult LinkReceipts(const fs::path& realMonthFile, const Ledger& disk,
                        const std::string& booking, const std::vector<fs::path>& sources,
                        receipt_store::ReceiptFaultSeam* seam) {
  LinkResult result;
  AppendSession session;
  const int opened = session.Open(realMonthFile, nullptr, false);
  if (opened == ERR_FILE_NOT_FOUND || opened == ERR_PATH_NOT_FOUND) {
    result.refusal = "noch kein Änderungsprotokoll (den Monat erst einmal im Programm speichern)";
    return result;
  }
  if (opened != 0) {
    result.refusal =
        session.File().LockWasBusy()
            ? "das Änderungsprotokoll ist von einem anderen Prozess gesperrt"
            : "das Änderungsprotokoll ließ sich nicht öffnen (" + ErrorText(opened) + ")";
    return result;
  }
  // The numbers as the whole log gives them, read under the lock: no save slips in between.
  const MonthReceipts receipts = ReceiptsOfMonthFile(realMonthFile, disk);
  if (!session.Tail().readable || !receipts.log) {
    result.refusal =
        "Datei und Protokoll stimmen nicht überein (saldimora --verify nennt die Befunde)";
    return result;
  }
  const LogReceipts& log = *receipts.log;
  result.position = BookingNamed(booking, log);
  if (result.position == 0) {
    result.refusal = "Buchung " + booking + " gibt es nicht";
    return result;
  }
  result.receipt = log.book.numbers[static_cast<std::size_t>(result.position - 1)];
  // Every source read before anything is written: one refused leaves nothing behind.
  std::vector<std::string> contents(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    receipt_store::Refusal refusal = receipt_store::Refusal::None;
    const int error = receipt_store::ReadReceipt(sources[i], contents[i], refusal);
    const std::string name = sources[i].string();
    if (refusal == receipt_store::Refusal::NotAPlainFile) {
      result.refusal = name + " ist keine gewöhnliche Datei";
    } else if (refusal == receipt_store::Refusal::TooLarge) {
      result.refusal = name + " ist zu groß (mehr als 64 MiB)";
    } else if (error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND) {
      result.refusal = name + " nicht gefunden";
    } else if (error != 0) {
      result.refusal = name + " ließ sich nicht lesen (" + ErrorText(error) + ")";
    }
    if (!result.refusal.empty()) return result;
  }
  const fs::path folder = ReceiptFolderOf(realMonthFile);
  bool notAFolder = false;
  if (const int error = receipt_store::PrepareFolder(folder, notAFolder)) {
    result.refusal = notAFolder ? "BELEGE ist kein Verzeichnis (oder eine Verknüpfung)"
                                : "BELEGE ließ sich nicht anlegen (" + ErrorText(error) + ")";
    return result;
  }
  receipt_store::RemoveLeftovers(folder);
  std::vector<ChangeRecord> records;
  // Takes back only the copies this call has stored, and empties the list so that a refused result
  // names no files.
  auto takeBack = [&] {
    for (const std::string& stored : result.stored) receipt_store::Remove(folder, stored);
    result.stored.clear();
  };
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string ext = ExtensionOf(sources[i]);
    // Starts as ERR_FILE_EXISTS to enter the loop and keeps that value while names are taken. With
    // R.pdf and R-2.pdf present, a PDF for receipt R becomes R-3.pdf; two PDFs in one call are
    // told apart the same way. If no name up to -99999 is free, the loop ends with this code and
    // the link is refused.
    int error = ERR_FILE_EXISTS;
    std::string name;
    // The first free name; one taken meanwhile (58) moves on to the next.
    for (int n = 1; error == ERR_FILE_EXISTS && n < 100000; ++n) {
      name =
          result.receipt + (n == 1 ? "" : "-" + std::to_string(n)) + (ext.empty() ? "" : "." + ext);
      if (!receipt_store::Taken(folder, name))
        error = receipt_store::Store(folder, name, contents[i], seam);
    }
    if (error != 0) {
      takeBack();
      result.refusal = "Beleg ließ sich nicht speichern: " + ErrorText(error);
      return result;
    }
    result.stored.push_back(name);
    ChangeRecord r;
    r.kind = RecordKind::Receipt;
    r.receipt = result.receipt;
    r.fileName = name;
    // Size and hash come from the bytes in memory that were handed to Store, not from a second
    // read of the source, which may have changed since.
    r.size = static_cast<int64_t>(contents[i].size());
    r.sha256 = Sha256Hex(contents[i]);
    r.originalName = sources[i].filename().string();
    records.push_back(std::move(r));
  }
  // One append carries the records of all sources, after the last copy is stored.
  if (const int error = session.Append(records)) {
    takeBack();
    result.refusal = "das Änderungsprotokoll ließ sich nicht schreiben (" + ErrorText(error) + ")";
    return result;
  }
  result.lastEntry = session.Tail().lastNumber;
  return result;
}
