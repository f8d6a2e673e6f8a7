// The audit of a month against its change log: the chain of the log, the replay of its
// records against every saved state and the file on disk, whether it is locked, and the
// findings on the bookings themselves (a negative cash balance, days out of order).
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "books/month_set.h"
#include "ledger/ledger.h"
#include "platform/dos/dos_files.h"

struct AuditOptions {
  bool allowNegative = false;  // a household or bank book may go below zero
};

struct AuditFinding {
  bool ofLog = true;  // about the log and the file (otherwise about the bookings)
  std::string text;   // without the file name: "Eintrag 4: ...", "Buchung 3: ..."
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
  int lockedAt = 0;  // the number of the "festgeschrieben" record, when there is one
  std::vector<AuditFinding> findings;
  std::string chainHead;  // the first 16 hex digits of the log's last hash; empty without one
  std::string lastHash;   // the whole last hash, to chain the next record to
  int lastNumber = 0;     // the number of the log's last record

  bool LogAgrees() const;  // a log whose chain, replay and file agree
  LogState State() const;
};

// The word --summary shows for a state ("in Ordnung", "kein Protokoll", ...).
std::string LogStateText(LogState state);

// The audit of one month from the bytes of its file (already read into ledger) and of its
// log (nullopt when there is none).
MonthAudit AuditMonthBytes(std::string name, const Ledger& ledger, std::string_view monthBytes,
                           const std::optional<std::string>& logBytes, const AuditOptions& options);
// The same with the SHA-256 of the month file's bytes in place of the bytes.
MonthAudit AuditMonthHash(std::string name, const Ledger& ledger, std::string fileHash,
                          const std::optional<std::string>& logBytes, const AuditOptions& options);

// Finds the month file an argument names (as --summary does), its log beside the real file
// (links followed), and audits them. Reads only.
MonthAudit AuditMonth(DosFiles& files, const std::filesystem::path& startDirectory,
                      std::string_view argument, const AuditOptions& options);
// The audit of a month already read with MonthHash::With: the hash of the bytes its record came
// from and its log beside the real file; nothing looked up or read again but the log. A month
// read without its hash is named as unreadable.
MonthAudit AuditMonth(const MonthFile& month, const AuditOptions& options);

// --verify: per month its line, its findings and its chain head. 0 when all is in order, 1 for
// any finding or a file that could not be read.
int RunVerify(DosFiles& files, const std::filesystem::path& startDirectory,
              const std::vector<std::string>& arguments, const AuditOptions& options,
              std::ostream& out, std::ostream& err);
