// Text as the user's locale writes it (command-line arguments), turned into UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The bytes read in the character set of the environment's LC_CTYPE (LC_ALL, LC_CTYPE, LANG),
// as UTF-8. A UTF-8 locale, and none at all (unset, C or POSIX), pass the bytes unchanged:
// names are then taken to be UTF-8. nullopt when the bytes are not text of that character set.
// The program's own locale is left as it is.
std::optional<std::string> LocaleTextToUtf8(std::string_view bytes);
