// The records of a month's change log (NAME.LOG), as the writer, the reader, the replay and the
// audit share them: types only. The line format is in changelog/log_schema.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ledger/cash_count.h"
#include "ledger/ledger.h"

enum class RecordKind {
  Created,      // a new month's header
  TakenOver,    // the whole month as found on disk
  Booked,       // a booking added at the end
  Inserted,     // a booking inserted at a position
  Changed,      // a booking's amount, day or text, old and new
  Deleted,      // position and the whole booking
  HeaderEdit,   // header fields, old and new
  Saved,        // file name, hash of its bytes, booking count, closing balance
  Locked,       // the file's hash; no change may follow
  FileDeleted,  // the month file was deleted; the log stays
  Rescued,      // the rescue file's first line, the month it comes from
  Interrupted,  // a save before it did not complete: the file holds the state of this hash
  MonthEvent,   // the account chain's only kind: a month's first record, lock or deletion
  CashCount,    // the till counted against the book; changes nothing in the month
  Receipt,      // a receipt file kept in BELEGE/ for a booking's receipt number
};
inline constexpr std::size_t RECORD_KINDS = static_cast<std::size_t>(RecordKind::Receipt) + 1;

// What a cash count held: the pieces counted, their sum (Ist), the book balance it was held
// against (Soll: the balance after the record's position, on its day) and who counted. Names
// in UTF-8, as the log's user.
struct CashCountRecord {
  Pieces pieces{};
  int64_t counted = 0;
  int64_t bookBalance = 0;
  int day = 0;
  std::string countedBy;
  std::string secondPerson;
  bool operator==(const CashCountRecord&) const = default;
};

// What a line says beyond its number, time, user and chain. Only the fields of its kind count.
struct ChangeRecord {
  RecordKind kind = RecordKind::Saved;
  int position = 0;       // Booked, Inserted, Changed, Deleted; CashCount: the bookings Soll counts
  Booking booking;        // Booked, Inserted, Deleted; the new booking of Changed
  Booking oldBooking;     // Changed
  MonthHeader header;     // Created, TakenOver, Rescued; the new header of HeaderEdit
  MonthHeader oldHeader;  // HeaderEdit
  std::vector<Booking> bookings;  // TakenOver, Rescued
  std::string fileName;  // Saved, Locked, FileDeleted, Interrupted (DOS name); Rescued: the month
                         // it comes from
  std::string sha256;    // Saved, Locked, Interrupted
  int bookingCount = 0;  // Saved
  int64_t closingBalance = 0;  // Saved
  // MonthEvent (fileName: the month's file name in capitals): the kind of the month's record,
  // the month's log head after it, and the head of the month it was carried over from.
  RecordKind event = RecordKind::Created;
  std::string monthHead;
  std::string previousMonthHead;
  CashCountRecord cashCount;  // CashCount
  // Receipt numbers ("202601-007"), given once as the log first records a booking. Empty in a
  // record of a log written before they came in: the replay gives them all the same.
  std::string receipt;                // Booked, Inserted; Receipt: the booking's number
  std::vector<std::string> receipts;  // TakenOver, Rescued: one per booking
  int lastReceipt = -1;               // Saved: the last sequence given so far; -1 unstated
  // Receipt (fileName: its name in BELEGE/, sha256): its size and the name it came by
  int64_t size = 0;
  std::string originalName;  // UTF-8, as the user named the file
};

// One line of the log as read or written.
struct LogLine {
  int number = 0;
  std::string time;  // ISO 8601 with offset, seconds
  std::string user;  // the login name (UTF-8)
  ChangeRecord record;
  std::string previous;  // the hash of the line before, empty on the first
  std::string hash;
};

// The hash a line's bytes give (the line without its hash member and with its closing brace),
// and the hash the line names.
struct LineHashes {
  std::string computed;
  std::string stated;
};

// A line as the check of a chain takes it: its hashes (nullopt when the line does not end in a
// hash member) and, when it has them, the record read from it.
struct CheckedLine {
  std::optional<LineHashes> hashes;
  std::optional<LogLine> line;
};
