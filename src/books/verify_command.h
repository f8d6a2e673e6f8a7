// The audit of month files on disk and --verify: the months found as --summary finds them,
// their logs read beside the real files, each audited (changelog/audit.h).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "books/month_set.h"
#include "changelog/account_chain.h"
#include "changelog/audit.h"
#include "platform/dos/dos_files.h"

// Finds the month file an argument names (as --summary does), its log beside the real file
// (links followed), and audits them. Reads only.
MonthAudit AuditMonth(DosFiles& files, const std::filesystem::path& startDirectory,
                      std::string_view argument, const AuditOptions& options);
// The audit of a month already read with MonthHash::With: the hash of the bytes its record came
// from and its log beside the real file; nothing looked up or read again but the log. A month
// read without its hash is named as unreadable.
MonthAudit AuditMonth(const MonthFile& month, const AuditOptions& options);

// What --verify says of a readable month after its name: "in Ordnung" or the number of its
// findings ("3 Befunde"), "festgeschrieben (Eintrag N), " before it for a locked month.
std::string VerifyStateText(const MonthAudit& audit);
// The head of the month's log as --verify names it: the head, "keine" without a log, or
// "unterbrochen" when a line breaks the chain.
std::string VerifyChainHead(const MonthAudit& audit);

// The account chain beside a month file, read whole; an empty chain when there is none.
AccountChain ReadAccountChainOf(const std::filesystem::path& realMonthFile);

// --verify: first per directory that has one the account chain (its head, its findings, the
// months it names that are gone without a deletion), then per month its line, its findings,
// its notes and its chain head. 0 when all is in order, 1 for
// any finding or a file that could not be read.
int RunVerify(DosFiles& files, const std::filesystem::path& startDirectory,
              const std::vector<std::string>& arguments, const AuditOptions& options,
              std::ostream& out, std::ostream& err);
