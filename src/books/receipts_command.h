// The receipts of months on the command line: --beleg links receipt files to a booking, --belege
// lists every booking with its receipt number and its receipt files.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/dos/dos_files.h"
#include "platform/dos/receipt_store.h"

// --beleg FILE.SAL BUCHUNG DATEI...: arguments are the month, the booking (its place or its
// receipt number) and the receipt files (host paths, relative to startDirectory). Writes a line
// per file linked; 0 when linked, 1 with the reason on err and nothing written otherwise.
int RunLinkReceipts(DosFiles& files, const std::filesystem::path& startDirectory,
                    const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                    receipt_store::ReceiptFaultSeam* seam = nullptr);

// --belege FILE.SAL...: per month its bookings (place, receipt number, day, amount, text and the
// receipt files or "fehlt"), then how many bookings have no receipt. 0, or 1 for a file that
// could not be read.
int RunListReceipts(DosFiles& files, const std::filesystem::path& startDirectory,
                    const std::vector<std::string>& arguments, std::ostream& out,
                    std::ostream& err);
