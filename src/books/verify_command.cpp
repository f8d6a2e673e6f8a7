// --verify: the months and their logs read from the drives, the audit written out.
#include "books/verify_command.h"

#include <algorithm>
#include <sstream>

#include "books/month_set.h"
#include "changelog/account_chain.h"
#include "files/change_log_file.h"
#include "files/receipt_files.h"
#include "platform/dos/host_files.h"
#include "platform/terminal_text.h"

namespace fs = std::filesystem;

MonthAudit AuditMonth(DosFiles& files, const fs::path& startDirectory, std::string_view argument,
                      const AuditOptions& options) {
  MonthSet set = ReadMonthSet(files, startDirectory, {std::string(argument)}, MonthHash::With);
  if (set.months.empty()) {
    MonthAudit failed;
    failed.name = std::string(argument);
    failed.reason = set.failures.front();
    return failed;
  }
  return AuditMonth(set.months.front(), options);
}

MonthAudit AuditMonth(const MonthFile& month, const AuditOptions& options) {
  MonthAudit failed;
  failed.name = month.name;
  // The month's hash is that of the bytes its ledger was read from: the file is not read a
  // second time, so a change in between cannot mix two states in one audit.
  fs::path real = month.host;
  if (month.sha256.empty() || real.empty() || host_files::FollowLinks(real) != 0) {
    failed.reason = failed.name + ": nicht lesbar";
    return failed;
  }
  const fs::path logPath = ChangeLogPathOf(real);
  LogFileLines lines;
  const int error = lines.Open(logPath);
  if (error == 0 || error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND) {
    // The log is read once, and the heads the account chain names for the month are looked
    // for in the same pass.
    const AccountChain chain = ReadAccountChainOf(real);
    HeadsInLog heads(error == 0 ? &lines : nullptr, chain, ChainNameOf(real));
    MonthAudit audit =
        AuditMonthLines(failed.name, month.ledger, month.sha256, error == 0 ? &heads : nullptr,
                        options, MonthFileNames{month.name, real.filename().string()});
    audit.realFile = real;
    std::vector<AuditFinding> findings;
    heads.Judge(findings, audit.notes);
    for (AuditFinding& f : findings) {
      f.stopsExport = true;  // also for a month whose log is gone: the chain knew it
      audit.findings.push_back(std::move(f));
    }
    // Each receipt file the log links, with the size and hash it was linked with: one that
    // is gone or changed is a finding, also in the report's state of the month.
    if (audit.hasLog) {
      for (std::string& text : CheckLinkedReceipts(real, audit.linkedReceipts))
        audit.findings.push_back({false, std::move(text)});
    }
    audit.locked = audit.locked && audit.LogAgrees();
    return audit;
  }
  failed.reason = failed.name + ": das Änderungsprotokoll " + logPath.filename().string() +
                  " ist nicht lesbar oder keine gewöhnliche Datei";
  return failed;
}

std::string VerifyStateText(const MonthAudit& audit) {
  std::string text;
  if (audit.locked) text = "festgeschrieben (Eintrag " + std::to_string(audit.lockedAt) + "), ";
  const std::size_t count = audit.findings.size();
  if (count == 0) return text + "in Ordnung";
  return text + std::to_string(count) + (count == 1 ? " Befund" : " Befunde");
}

std::string VerifyChainHead(const MonthAudit& audit) {
  // A broken chain has no head to keep: its last line vouches for nothing.
  if (!audit.chainHolds) return "unterbrochen";
  return audit.chainHead.empty() ? "keine" : audit.chainHead;
}

AccountChain ReadAccountChainOf(const fs::path& realMonthFile) {
  LogFileLines lines;
  AccountChain chain;
  if (lines.Open(AccountChainPathOf(realMonthFile)) != 0) return chain;
  return ReadAccountChain(lines);
}

namespace {

bool FileExists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// The account chain of one directory before its months: its head, its own findings and the
// months it names that are gone without a deletion. false for any finding.
bool WriteAccountChain(const fs::path& directory, const fs::path& someMonth, std::ostream& out) {
  const AccountChain chain = ReadAccountChainOf(someMonth);
  const std::string name = EscapeControls(AccountChainPathOf(someMonth).filename().string());
  if (!chain.exists) return true;  // months kept before the chain: nothing to say of it
  out << "Kette des Kontos: " << chain.HeadText() << "\n";
  bool inOrder = chain.findings.empty();
  for (const AuditFinding& f : chain.findings) out << name << ": " << f.text << "\n";
  for (const std::string& gone : MonthsGoneUnnamed(chain, FileExists, directory)) {
    out << EscapeControls(gone) << "\n";
    inOrder = false;
  }
  return inOrder;
}

}  // namespace

int RunVerify(DosFiles& files, const fs::path& startDirectory,
              const std::vector<std::string>& arguments, const AuditOptions& options,
              std::ostream& output, std::ostream& err) {
  bool allInOrder = true;
  // The account first, then its months: each month's chain head stays the last thing said of
  // it. The months' lines wait until the account's chain is known.
  std::ostringstream out;
  std::vector<fs::path> directories;  // of the months verified, each with its chain
  std::vector<fs::path> monthIn;      // a month of each
  for (const std::string& argument : arguments) {
    MonthAudit audit = AuditMonth(files, startDirectory, argument, options);
    if (audit.readable && !audit.realFile.empty()) {
      const fs::path directory = audit.realFile.parent_path();
      if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
        directories.push_back(directory);
        monthIn.push_back(audit.realFile);
      }
    }
    if (!audit.readable) {
      err << "saldimora: " << EscapeControls(audit.reason) << "\n";
      allInOrder = false;
      continue;
    }
    // A booking without a receipt is no finding, only counted.
    int withoutReceipt = 0;
    if (audit.hasLog && !audit.realFile.empty()) {
      for (const std::string& number : audit.receiptNumbers) {
        withoutReceipt += std::none_of(audit.linkedReceipts.begin(), audit.linkedReceipts.end(),
                                       [&](const LinkedReceipt& r) { return r.receipt == number; });
      }
    }
    const std::string name = EscapeControls(audit.name);
    out << name << ": " << VerifyStateText(audit) << "\n";
    if (!audit.findings.empty()) allInOrder = false;
    for (const AuditFinding& f : audit.findings) out << name << ": " << f.text << "\n";
    for (const std::string& note : audit.notes) out << name << ": " << note << "\n";
    if (!audit.receiptNumbers.empty() && !audit.linkedReceipts.empty()) {
      out << name << ": Belege: " << audit.linkedReceipts.size() << " verknüpft, " << withoutReceipt
          << (withoutReceipt == 1 ? " Buchung" : " Buchungen") << " ohne Beleg\n";
    }
    out << "Kette: " << VerifyChainHead(audit) << "\n";
  }
  for (std::size_t d = 0; d < directories.size(); ++d) {
    if (!WriteAccountChain(directories[d], monthIn[d], output)) allInOrder = false;
  }
  output << out.str();
  output.flush();
  if (!output) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return allInOrder ? 0 : 1;
}
