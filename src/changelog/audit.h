// The audit of a month against its change log: the chain of the log, the replay of its
// records against every saved state and the file on disk, whether it is locked, and the
// findings on the bookings themselves (a negative cash balance, days out of order).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "changelog/change_log_records.h"
#include "ledger/ledger.h"

struct AuditOptions {
  bool allowNegative = false;  // a household or bank book may go below zero
};

struct AuditFinding {
  bool ofLog = true;  // about the log and the file (otherwise about the bookings)
  std::string text;   // without the file name: "Eintrag 4: ...", "Buchung 3: ..."
  // A finding on the bookings that no batch and no lock may pass: a balance that does not
  // follow, an amount beyond the limit, a month or year that names no date. Every finding of
  // the log stops them anyway.
  bool stopsExport = false;
};

// A receipt file linked to a booking by a record of the log (kept in BELEGE/ beside the month).
struct LinkedReceipt {
  int entry = 0;         // the record's number
  std::string receipt;   // the booking's receipt number
  std::string fileName;  // in BELEGE/
  int64_t size = 0;
  std::string sha256;
};

// What --summary shows of a month's log.
enum class LogState { InOrder, NoLog, Changed, Locked };

struct MonthAudit {
  std::string name;       // as given
  bool readable = false;  // the month file was found and read; otherwise reason says why not
  std::string reason;
  std::filesystem::path realFile;  // its host file, links followed
  std::string fileHash;            // the SHA-256 of its bytes
  bool hasLog = false;
  // Locked in its log, and file and log agree: nothing may change it any more.
  bool locked = false;
  int lockedAt = 0;  // the number of the lock record, when there is one
  std::vector<AuditFinding> findings;
  std::vector<std::string> notes;  // said once and no finding (a month older than the chain)
  bool chainHolds = true;          // false once a line breaks the chain: its head is worth nothing
  std::string chainHead;  // the first 16 hex digits of the log's last hash; empty without one
  std::string lastHash;   // the whole last hash, to chain the next record to
  int lastNumber = 0;     // the number of the log's last record
  // The receipt numbers of the bookings as the log leaves them (one per booking; empty without
  // a log or when its chain or replay does not hold), and the receipt files linked in it.
  std::vector<std::string> receiptNumbers;
  std::vector<LinkedReceipt> linkedReceipts;

  bool LogAgrees() const;  // a log whose chain, replay and file agree
  LogState State() const;
  // The findings that stop the DATEV batch and a lock: every one of a log it has, and those on
  // the bookings that are marked so. A month without a log has none of its log.
  std::vector<const AuditFinding*> StoppingFindings() const;
};

// Whether a line of a log is a record of the kind by its kind member alone, whatever else in it
// is damaged.
bool NamesKind(std::string_view line, RecordKind kind);
// Whether a line is a lock record so: a lock stays a lock when the chain around it breaks.
bool NamesALock(std::string_view line);

// The word --summary shows for a state ("in Ordnung", "kein Protokoll", ...).
std::string LogStateText(LogState state);

// The audit of one month from the bytes of its file (already read into ledger) and of its
// log (nullopt when there is none).
MonthAudit AuditMonthBytes(std::string name, const Ledger& ledger, std::string_view monthBytes,
                           const std::optional<std::string>& logBytes, const AuditOptions& options);
// The name of the month file as the audit takes it: a log's saves and locks must name it (a
// month and its log copied to another name are not that month). Empty: not compared.
struct MonthFileNames {
  std::string given;  // the name it was opened by
  std::string real;   // the name of its real file, links followed
};

// The lines of a log as the audit reads them, one at a time.
class LogLines {
 public:
  virtual ~LogLines() = default;
  // The next line without its line end; cutShort when it has none (the log's last). false at
  // the end or when reading failed.
  virtual bool Next(std::string& line, bool& cutShort) = 0;
  virtual bool Failed() const { return false; }
};

// The same with the SHA-256 of the month file's bytes in place of the bytes.
MonthAudit AuditMonthHash(std::string name, const Ledger& ledger, std::string fileHash,
                          const std::optional<std::string>& logBytes, const AuditOptions& options);
// The same with the log's lines read one at a time (nullptr when there is no log): a log of any
// size in one pass.
MonthAudit AuditMonthLines(std::string name, const Ledger& ledger, std::string fileHash,
                           LogLines* log, const AuditOptions& options,
                           const MonthFileNames& fileNames = {});
