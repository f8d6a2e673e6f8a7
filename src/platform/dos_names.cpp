/*
 * Maps between long host file names and upper-case DOS names of eight characters plus three, and
 * matches and splits DOS names and paths. DosNamesOf names a whole directory in two passes that
 * share one set of taken names: names that already fit claim theirs first, then AliasFor numbers
 * the rest around them. NormalizeDosName checks and cuts a name given in DOS form, while
 * HostNameFor goes the other way, from code page 437 bytes to UTF-8.
 */
#include "platform/dos_names.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/cp437.h"

namespace {

constexpr std::size_t BASE_LENGTH = 8;
constexpr std::size_t EXTENSION_LENGTH = 3;
// Base characters an alias keeps before its ~N, so that ~1 to ~9 count as one family.
constexpr std::size_t ALIAS_FAMILY_LENGTH = 6;

// The dot, the space and bytes from 0x80 up are not refused here; callers treat them by their own
// rules.
bool IsForbidden(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  return c != 0 && std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr;
}

// DOS-style match of one name part: "*" any rest, "?" any one character.
bool MatchPart(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    // Whatever follows the star is ignored: "A*B" matches "AXC".
    if (pattern[i] == '*') return true;
    // A "?" needs a character to stand for, so "AB?" does not match "AB".
    if (i >= name.size()) return false;
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return i == name.size();
}

// Base and extension of a name, split at its first dot.
std::pair<std::string_view, std::string_view> SplitAtDot(std::string_view s) {
  auto dot = s.find('.');
  if (dot == std::string_view::npos) return {s, {}};
  return {s.substr(0, dot), s.substr(dot + 1)};
}

// The alias of an unfit host name: the first free BASE~N.EXT, counting on per family.
std::string AliasFor(std::string_view host, std::unordered_set<std::string>& taken,
                     std::unordered_map<std::string, int>& nextNumber) {
  while (!host.empty() && host.front() == '.') host.remove_prefix(1);
  std::string_view basePart = host, extPart;
  // The last dot counts here: "archive.tar.gz" has the base "archive.tar", becomes ARCHIVETAR and
  // GZ, and ends as ARCHIV~1.GZ.
  if (auto dot = host.rfind('.'); dot != std::string_view::npos) {
    basePart = host.substr(0, dot);
    extPart = host.substr(dot + 1);
  }
  std::string base = AliasChars(basePart);
  std::string ext = AliasChars(extPart).substr(0, EXTENSION_LENGTH);
  // A name of nothing but dropped characters, such as spaces, still needs a base: it becomes _~1.
  if (base.empty()) base.push_back('_');
  std::string key = base.substr(0, ALIAS_FAMILY_LENGTH);
  key += '.';
  key += ext;
  // A reference into the map, so the count carries over to the family's next name; a new key
  // starts at 0 and is raised to 1.
  int& n = nextNumber[key];
  if (n == 0) n = 1;
  for (;; ++n) {
    std::string tail(1, '~');
    tail += std::to_string(n);
    // The base gives way to the number: six characters before ~1, five before ~10, and at least
    // one is kept.
    std::string candidate = base.substr(0, BASE_LENGTH - std::min(tail.size(), BASE_LENGTH - 1));
    candidate += tail;
    if (!ext.empty()) {
      candidate += '.';
      candidate += ext;
    }
    // The insert both tests and claims the name. It also settles clashes between families, whose
    // bases can become equal once ~10 cuts them to five characters.
    if (taken.insert(candidate).second) {
      ++n;
      return candidate;
    }
  }
}

}  // namespace

std::optional<std::string> NormalizeDosName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string_view base = name, ext;
  if (auto dot = name.find('.'); dot != std::string_view::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
    // A second dot is refused, and an empty base below, so "." and ".." are not names here.
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
  }
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (base.empty()) return std::nullopt;
  for (std::string_view part : {base, ext}) {
    for (char ch : part) {
      auto c = static_cast<unsigned char>(ch);
      // The parts are checked at full length, before the cut: a forbidden character past the
      // eighth still refuses the name.
      if (IsForbidden(c) || c == ' ') return std::nullopt;
    }
  }
  // Overlong parts are cut, not refused: "readme.text" gives README.TEX, and "name." gives NAME
  // without a dot.
  std::string out = UpperDos(base.substr(0, BASE_LENGTH));
  if (!ext.empty()) {
    out += '.';
    out += UpperDos(ext.substr(0, EXTENSION_LENGTH));
  }
  return out;
}

bool FitsDosName(std::string_view host) {
  if (host.empty() || host.front() == '.') return false;
  std::size_t dot = host.find('.');
  std::size_t baseLength = dot == std::string_view::npos ? host.size() : dot;
  if (baseLength == 0 || baseLength > BASE_LENGTH) return false;
  if (dot != std::string_view::npos) {
    std::string_view ext = host.substr(dot + 1);
    if (ext.empty() || ext.size() > EXTENSION_LENGTH || ext.find('.') != std::string_view::npos)
      return false;
  }
  for (char ch : host) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '.') continue;
    // Lower case fits, since DosNamesOf raises it; non-ASCII text does not and gets an alias.
    if (c >= 0x80 || c == ' ' || IsForbidden(c)) return false;
  }
  return true;
}

std::string AliasChars(std::string_view part) {
  std::string out;
  for (char ch : part) {
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ' || c == '.') continue;
    if (c >= 0x80 && c < 0xC0) continue;  // continuation bytes: the lead byte stood for them
    // One underscore per multibyte character: "naïve" becomes NA_VE.
    if (c >= 0x80 || IsForbidden(c)) {
      out += '_';
    } else {
      out += static_cast<char>(UpperDos(c));
    }
  }
  return out;
}

// The result runs parallel to the input. The order of the input decides who keeps a contested name
// and how aliases are numbered.
std::vector<std::string> DosNamesOf(const std::vector<std::string_view>& sortedHostNames) {
  std::vector<std::string> names(sortedHostNames.size());
  std::unordered_set<std::string> taken;
  taken.reserve(sortedHostNames.size() * 2);
  std::vector<std::size_t> needAlias;
  for (std::size_t i = 0; i < sortedHostNames.size(); ++i) {
    std::string_view host = sortedHostNames[i];
    if (FitsDosName(host)) {
      std::string dos = UpperAscii(host);
      // Of "README" and "Readme" the first in order keeps README; the other gets README~1.
      if (taken.insert(dos).second) {
        names[i] = std::move(dos);
        continue;
      }
    }
    needAlias.push_back(i);
  }
  std::unordered_map<std::string, int> nextNumber;
  // Only now are all fitting names claimed, so no alias can take the name of a file that fits.
  for (std::size_t i : needAlias) names[i] = AliasFor(sortedHostNames[i], taken, nextNumber);
  return names;
}

bool MatchDosPattern(std::string_view pattern, std::string_view dosName) {
  // Split at the dot, a plain "*" would have an empty extension pattern and miss names with an
  // extension.
  if (pattern == "*" || pattern == "*.*") return true;
  auto [patternBase, patternExt] = SplitAtDot(pattern);
  auto [nameBase, nameExt] = SplitAtDot(dosName);
  return MatchPart(patternBase, nameBase) && MatchPart(patternExt, nameExt);
}

std::string HostNameFor(std::string_view dosName) {
  std::string out;
  for (char ch : dosName) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += cp437::GlyphUtf8(c);
    }
  }
  return out;
}

// "c:\A\B\" gives drive C, absolute, and the parts A, B and an empty one; "C:A" has a drive but is
// relative, and "\" alone has no parts.
DosPath SplitDosPath(std::string_view path) {
  DosPath out;
  if (path.size() >= 2 && path[1] == ':') {
    out.drive = static_cast<char>(UpperDos(static_cast<unsigned char>(path[0])));
    path.remove_prefix(2);
  }
  if (!path.empty() && path.front() == '\\') {
    out.absolute = true;
    path.remove_prefix(1);
  }
  while (!path.empty()) {
    auto sep = path.find('\\');
    out.parts.push_back(path.substr(0, sep));
    if (sep == std::string_view::npos) break;
    path.remove_prefix(sep + 1);
    if (path.empty()) out.parts.push_back({});  // trailing "\": a directory
  }
  return out;
}
