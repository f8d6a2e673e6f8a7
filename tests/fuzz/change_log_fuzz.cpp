// Feeds arbitrary bytes to the change log's readers as a log beside a small month: the audit
// never throws or crashes, and a log without a chain to continue is never in order. The same
// bytes as an account chain: it holds exactly when it has no finding of its own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "books/verify_command.h"
#include "changelog/account_chain.h"
#include "changelog/change_log_records.h"
#include "changelog/save_records.h"
#include "ledger/month_format.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "change log check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string log(reinterpret_cast<const char*>(data), size);
  Ledger month;
  month.accountName = "Kasse";
  month.firstPage = 1;
  month.monthName = "Mai";
  month.year = "1994";
  const MonthAudit audit = AuditMonthBytes("MAI94.SAL", month, MonthFileBytes(month), log, {});
  if (audit.locked && !audit.LogAgrees()) Fail("a locked month whose log disagrees");
  const LogTail tail = TailOfLog(log);
  if (tail.lastNumber < 0) Fail("a negative record number");

  // A log that is not the program's own is never in order.
  if (!log.empty() && audit.findings.empty() && tail.lastHash.empty()) Fail("no chain, no finding");

  const AccountChain chain = ReadAccountChainBytes(log);
  if (chain.holds != chain.findings.empty()) Fail("a chain that holds with a finding");
  if ((chain.HeadText() == "unterbrochen") != !chain.holds) Fail("the head of a broken chain");
  for (const ChainEntry& e : chain.entries) {
    if (e.number < 1 || e.number > chain.lastNumber) Fail("an entry outside the chain");
  }
  return 0;
}
