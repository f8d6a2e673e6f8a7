// --verify: the months and their logs read from the drives, the audit written out.
#include <fstream>
#include <sstream>

#include "books/month_set.h"
#include "books/verify.h"
#include "platform/terminal_text.h"

namespace fs = std::filesystem;

namespace {

// A log of ten years of daily saves of full months stays far below this.
constexpr std::uintmax_t MAX_LOG_BYTES = std::uintmax_t{256} << 20;

enum class HostRead { Read, Missing, Refused };

// The bytes of a plain host file up to limit; a folder, pipe or device is refused unopened.
HostRead ReadHostBytes(const fs::path& path, std::uintmax_t limit, std::string& bytes) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return HostRead::Missing;
  if (!fs::is_regular_file(status)) return HostRead::Refused;
  if (fs::file_size(path, ec) > limit || ec) return HostRead::Refused;
  std::ifstream in(path, std::ios::binary);
  if (!in) return HostRead::Refused;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return HostRead::Refused;
  bytes = std::move(buffer).str();
  return HostRead::Read;
}

// The host file an argument names, found as OpenFileArgument finds it.
std::optional<fs::path> HostFileOf(DosFiles& files, std::string_view argument) {
  std::error_code ec;
  const fs::path hostPath{std::string(argument)};
  if (fs::exists(hostPath, ec)) return hostPath;
  return files.HostPathOf(argument);
}

}  // namespace

MonthAudit AuditMonth(DosFiles& files, const fs::path& startDirectory, std::string_view argument,
                      const AuditOptions& options) {
  MonthAudit failed;
  failed.name = std::string(argument);
  MonthSet set = ReadMonthSet(files, startDirectory, {failed.name});
  if (set.months.empty()) {
    failed.reason = set.failures.front();
    return failed;
  }
  std::error_code ec;
  const std::optional<fs::path> host = HostFileOf(files, argument);
  const fs::path real = host ? fs::canonical(*host, ec) : fs::path();
  std::string monthBytes;
  if (!host || ec || ReadHostBytes(real, DosFiles::MAX_READ_BYTES, monthBytes) != HostRead::Read) {
    failed.reason = failed.name + ": nicht lesbar";
    return failed;
  }
  std::string logBytes;
  const fs::path logPath = ChangeLogPathOf(real);
  switch (ReadHostBytes(logPath, MAX_LOG_BYTES, logBytes)) {
    case HostRead::Read:
      return AuditMonthBytes(failed.name, set.months.front().ledger, monthBytes, logBytes, options);
    case HostRead::Missing:
      return AuditMonthBytes(failed.name, set.months.front().ledger, monthBytes, std::nullopt,
                             options);
    case HostRead::Refused:
      break;
  }
  failed.reason = failed.name + ": das Änderungsprotokoll " + logPath.filename().string() +
                  " ist nicht lesbar oder keine gewöhnliche Datei";
  return failed;
}

int RunVerify(DosFiles& files, const fs::path& startDirectory,
              const std::vector<std::string>& arguments, const AuditOptions& options,
              std::ostream& out, std::ostream& err) {
  bool allInOrder = true;
  for (const std::string& argument : arguments) {
    MonthAudit audit = AuditMonth(files, startDirectory, argument, options);
    if (!audit.readable) {
      err << "saldimora: " << EscapeControls(audit.reason) << "\n";
      allInOrder = false;
      continue;
    }
    const std::string name = EscapeControls(audit.name);
    const std::size_t count = audit.findings.size();
    out << name << ": ";
    if (audit.locked) out << "festgeschrieben (Eintrag " << audit.lockedAt << "), ";
    if (count == 0) {
      out << "in Ordnung\n";
    } else {
      out << count << (count == 1 ? " Befund\n" : " Befunde\n");
      allInOrder = false;
    }
    for (const AuditFinding& f : audit.findings) out << name << ": " << f.text << "\n";
    out << "Kette: " << (audit.chainHead.empty() ? "keine" : audit.chainHead) << "\n";
  }
  out.flush();
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    return 1;
  }
  return allInOrder ? 0 : 1;
}
