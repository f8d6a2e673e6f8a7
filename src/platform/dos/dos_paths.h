// How the program puts DOS paths together from what the user typed: a name with its extension,
// a name in a directory.
#pragma once

#include <filesystem>
#include <string>

// "MAI93" -> "MAI93.SAL": cut at the first "." among the first `cutWithin` characters, then
// the extension appended.
std::string WithExtension(const std::string& name, int cutWithin, const std::string& extension);
// A dialog's directory ("" = current, otherwise ending in "\" or ":") followed by a name.
std::string PathInDirectory(const std::string& directory, const std::string& name);

// NAME.LOG beside the month file NAME.SAL, the change log of the month; the extension in the
// case of the month's own.
std::filesystem::path ChangeLogPathOf(const std::filesystem::path& realMonthFile);
// KASSE.KETTE beside the month file: the account chain of the months of its directory (one
// directory holds one account's months).
std::filesystem::path AccountChainPathOf(const std::filesystem::path& realMonthFile);
// BELEGE beside the month file: the folder of the receipt files linked to its bookings (one for
// the months of a directory; the receipt numbers name the files).
std::filesystem::path ReceiptFolderOf(const std::filesystem::path& realMonthFile);
