// The account chain: one append-only file beside the months (KASSE.KETTE) in the change log's
// line format and hash rule, holding one entry for every month's first record, lock and
// deletion with the month's log head at that moment. A month's log can be removed or begun
// anew; the chain still remembers what it held.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "changelog/append_session.h"
#include "changelog/audit.h"
#include "changelog/change_log_records.h"
#include "platform/dos/log_file.h"

// The name a month has in the chain: its real file's name in capitals, so that a month file
// renamed to another case is still the month the chain knows.
std::string ChainNameOf(const std::filesystem::path& realMonthFile);

struct ChainEntry {
  int number = 0;  // of the line in the chain
  std::string month;
  RecordKind event = RecordKind::Created;
  std::string head;
  std::string previousMonthHead;
};

struct AccountChain {
  bool exists = false;
  bool holds = true;  // false once a line breaks the chain
  int lastNumber = 0;
  std::string lastHash;
  std::vector<ChainEntry> entries;     // every entry read, also those after a break
  std::vector<AuditFinding> findings;  // of the chain's own lines ("Eintrag N: ...")

  bool Knows(std::string_view month) const;
  // A lock of the month anywhere in the chain: the month is never to be written again.
  bool KnowsLocked(std::string_view month) const;
  // "Kette des Kontos: " follows with this: 16 hex digits, "unterbrochen" or "keine".
  std::string HeadText() const;
};

// The chain from its lines, each checked as a month's log is (number, hash, hash before).
AccountChain ReadAccountChain(LogLines& lines);
AccountChain ReadAccountChainBytes(std::string_view bytes);

// The entries an append to a month's log adds to the chain: one for the first of the records
// that is a first record, a lock or a deletion, with the month's head after the append
// (headAfter). A month the chain does not know yet (kept before the chain existed, or a crash
// between the two appends) is first taken over with the head it had before (headBefore).
// previousMonthHead goes with a first record only.
std::vector<ChangeRecord> ChainRecordsOf(const AccountChain& chain, std::string_view month,
                                         const std::vector<ChangeRecord>& appended,
                                         std::string_view headBefore, std::string_view headAfter,
                                         std::string_view previousMonthHead = {});

// The chain's entries of one month against that month's log, read alongside the audit's pass:
// which of the heads the chain names the log holds, and its first line's hash.
class HeadsInLog : public LogLines {
 public:
  HeadsInLog(LogLines* log, const AccountChain& chain, std::string_view month);
  bool Next(std::string& line, bool& cutShort) override;
  bool Failed() const override { return log_ && log_->Failed(); }
  // The findings and notes on the month once its log is read to the end.
  void Judge(std::vector<AuditFinding>& findings, std::vector<std::string>& notes) const;

 private:
  LogLines* log_;
  std::vector<const ChainEntry*> entries_;
  std::set<std::string, std::less<>> found_;
  std::string firstHash_;
  bool first_ = true;
};

// Whether a month the chain names is gone without a deletion: its last entry is no
// datei-geloescht and exists(month) says its file is missing.
std::vector<std::string> MonthsGoneUnnamed(const AccountChain& chain,
                                           bool (*exists)(const std::filesystem::path&),
                                           const std::filesystem::path& directory);

// The chain of a month's directory held under its lock for the length of an append to the
// month's log: taken after the month's log lock, so that two saves always lock in one order.
class AccountChainSession {
 public:
  // Opens (creating) KASSE.KETTE beside realMonthFile under its lock, takes back a line cut
  // short by a crash, and reads it whole. 0 or the error number.
  int Open(const std::filesystem::path& realMonthFile, host_files::LogFaultSeam* seam = nullptr);
  const AccountChain& Chain() const { return chain_; }
  bool MonthLocked() const { return chain_.KnowsLocked(month_); }
  // Appends the entries ChainRecordsOf gives, synced. 0 or the error number.
  int Record(const std::vector<ChangeRecord>& appended, std::string_view headBefore,
             std::string_view headAfter, std::string_view previousMonthHead = {});
  // Takes back what Record added.
  int TakeBack();

 private:
  AppendSession session_;
  AccountChain chain_;
  std::string month_;
  bool appended_ = false;
};
