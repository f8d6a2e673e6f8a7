// The name rules of the DOS file world, as pure functions on strings: 8.3 names, wildcards,
// paths, and the ~N aliases that host names which do not fit are shown under.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

// A given name component cut to 8.3 and upper-cased as DOS does; nullopt when it breaks the
// rules (forbidden character, a blank inside, a second ".", empty base).
std::optional<std::string> NormalizeDosName(std::string_view name);

// The code page 437 form of a host name: ASCII as it is, every other character by the byte
// whose glyph it is (the reverse of HostNameFor); nullopt for broken UTF-8, a character without
// a glyph, or a control character.
std::optional<std::string> HostNameInCodePage(std::string_view host);

// The DOS name of a host name that can be shown as itself: 8.3 in code page 437 ("MÄRZ94.SAL"
// written in UTF-8 included), nothing DOS forbids, not a dot-file; upper-cased as DOS does.
// nullopt when the host name needs an alias.
std::optional<std::string> FittingDosName(std::string_view host);
bool FitsDosName(std::string_view host);

// True when a host name is the one that holds its DOS name in any folder, so that no listing
// is needed to tell: it fits and is written in capitals. Capitals sort before small letters
// (also among the accented ones), so no case twin can come before it.
bool HoldsItsDosName(std::string_view host);

// Characters of a host name part as they go into an alias, upper-cased: blanks and dots
// dropped, code page 437 letters kept, anything DOS would not take (a whole UTF-8 sequence
// counting once) as "_"; at most limit of them.
std::string AliasChars(std::string_view part, std::size_t limit = std::string_view::npos);

// A host name cut where an alias takes its characters from: leading dots dropped, the base
// before the last dot and the extension after it.
std::pair<std::string_view, std::string_view> AliasParts(std::string_view host);

// What the alias of a host name is made of: its first eight alias characters ("_" when it has
// none) and the first three of its extension. A name that fits has its DOS name's base and
// extension here.
struct AliasStem {
  std::string base;
  std::string ext;
};
AliasStem AliasStemOf(std::string_view host);

// DOS names of the entries of one folder, given their host names sorted: names that fit keep
// theirs (upper-cased); the others, and all but the first of names that differ only in case,
// get BASE~N.EXT aliases numbered in host-name order. Linear in the number of names.
std::vector<std::string> DosNamesOf(const std::vector<std::string_view>& sortedHostNames);
// The same into names, reusing its room.
void DosNamesOf(const std::vector<std::string_view>& sortedHostNames,
                std::vector<std::string>& names);

// DOS-style wildcard match of an upper-case name: in base and extension, "*" matches any rest
// and "?" any one character; "*" and "*.*" match everything.
bool MatchDosPattern(std::string_view pattern, std::string_view dosName);

// Host name for a new entry: the DOS name, its code page 437 letters as UTF-8.
std::string HostNameFor(std::string_view dosName);

// A DOS path cut into its parts: "C:\DATEN\MAI93.SAL" is drive 'C', absolute, parts "DATEN"
// and "MAI93.SAL"; drive is empty when the path names none. A trailing "\" adds an empty last part
// (the path names a directory); an empty part elsewhere is a bad name to the caller.
struct DosPath {
  std::optional<char> drive;
  bool absolute = false;
  std::vector<std::string_view> parts;
};
DosPath SplitDosPath(std::string_view path);
