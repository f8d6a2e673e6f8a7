// --bericht: the cash report over the months of one account, read as --summary reads them,
// as a PDF to a document destination or as text.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "report/year_report.h"

struct ReportOptions {
  // KATEGORIEN.INI in the start directory when not given (and then one category each side
  // when there is none); a file given must be there.
  std::optional<std::filesystem::path> categories;
};

// The figures from the months named and their logs, or nullopt after naming on err why not:
// a month that cannot be read, months of two accounts, a categories file that cannot be read
// or holds a line that is no rule.
std::optional<YearReport> ReadYearReport(DosFiles& files,
                                         const std::filesystem::path& startDirectory,
                                         const std::vector<std::string>& arguments,
                                         const ReportOptions& options, Clock& clock,
                                         std::ostream& err);

// The report as text to out, or as a PDF to destination when there is one; all of it made
// before the first byte goes out. 0 when written, 1 when it was not (and nothing of it stands).
int RunReport(DosFiles& files, const std::filesystem::path& startDirectory,
              const std::vector<std::string>& arguments, const ReportOptions& options, Clock& clock,
              PrinterPort* destination, std::ostream& out, std::ostream& err);
