// The command-line commands over month files: export and summary. Results go to out, messages
// (control bytes escaped) to err; the result is the exit status: 0 when everything was read and
// is consistent, 1 when a file could not be read or a check failed.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "books/csv_export.h"
#include "platform/dos/dos_files.h"

enum class ExportFormat { Csv, Journal };

int RunExport(DosFiles& files, const std::filesystem::path& startDirectory, ExportFormat format,
              const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
              CsvCells cells = CsvCells::AsData);
int RunSummary(DosFiles& files, const std::filesystem::path& startDirectory,
               const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
