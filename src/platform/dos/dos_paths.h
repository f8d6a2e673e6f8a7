// How the program puts DOS paths together from what the user typed: a name with its extension,
// a name in a directory.
#pragma once

#include <string>

// "MAI93" -> "MAI93.SAL": cut at the first "." among the first `cutWithin` characters, then
// the extension appended.
std::string WithExtension(const std::string& name, int cutWithin, const std::string& extension);
// A dialog's directory ("" = current, otherwise ending in "\" or ":") followed by a name.
std::string PathInDirectory(const std::string& directory, const std::string& name);
