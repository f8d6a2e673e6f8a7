#include "platform/dos/dos_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "platform/cp437.h"

namespace {

constexpr std::size_t BASE_LENGTH = 8;
constexpr std::size_t EXTENSION_LENGTH = 3;
// Base characters an alias keeps before its ~N, so that ~1 to ~9 count as one family.
constexpr std::size_t ALIAS_FAMILY_LENGTH = 6;

// The bytes DOS refuses in a name: the control range and its punctuation. A table, because
// every name of a crowded folder is checked byte by byte.
constexpr std::array<bool, 256> FORBIDDEN = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  table[0x7F] = true;
  for (char c : std::string_view("\"*+,/:;<=>?[\\]|")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool IsForbidden(unsigned char c) {
  return FORBIDDEN[c];
}

bool IsAscii(std::string_view s) {
  for (char ch : s) {
    if (static_cast<unsigned char>(ch) >= 0x80) return false;
  }
  return true;
}

// One UTF-8 sequence at s[i], advancing i; U+FFFD for broken input and for a sequence longer
// than its code point needs, so that only the exact form HostNameFor writes is taken.
char32_t DecodeGlyph(std::string_view s, std::size_t& i) {
  std::size_t start = i;
  char32_t cp = cp437::DecodeUtf8(s, i);
  std::size_t shortest = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
  return i - start == shortest ? cp : 0xFFFD;
}

// The upper half of code page 437 by glyph, sorted for a binary search.
using GlyphByte = std::pair<char32_t, unsigned char>;
constexpr std::array<GlyphByte, 128> UPPER_HALF_BY_GLYPH = [] {
  std::array<GlyphByte, 128> table{};
  for (std::size_t b = 0x80; b < 0x100; ++b)
    table[b - 0x80] = {cp437::TO_UNICODE[b], static_cast<unsigned char>(b)};
  std::sort(table.begin(), table.end());
  return table;
}();

// The byte of the upper half whose glyph a code point is, or -1.
int ByteOfGlyph(char32_t cp) {
  auto it =
      std::lower_bound(UPPER_HALF_BY_GLYPH.begin(), UPPER_HALF_BY_GLYPH.end(), GlyphByte{cp, 0});
  if (it == UPPER_HALF_BY_GLYPH.end() || it->first != cp) return -1;
  return it->second;
}

// DOS-style match of one name part: "*" any rest, "?" any one character.
bool MatchPart(std::string_view pattern, std::string_view name) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return true;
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

// True when a fitting host name is written as its DOS name would be on the host.
bool InCapitals(std::string_view dos, std::string_view host) {
  return IsAscii(host) ? dos == host : HostNameFor(dos) == host;
}

// A set of DOS names (12 bytes at most) in one flat table, so that a folder of 100,000
// entries costs no allocation per name.
class NameSet {
 public:
  explicit NameSet(std::size_t expected) {
    std::size_t capacity = 64;
    while (capacity < expected * 2) capacity *= 2;
    slots_.resize(capacity);
  }
  // False when the name is there already.
  bool Insert(std::string_view name) {
    if ((size_ + 1) * 2 > slots_.size()) Grow();
    Key key = Pack(name);
    for (std::size_t i = Hash(key) & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == key) return false;
      if (slots_[i] == Key{}) {
        slots_[i] = key;
        ++size_;
        return true;
      }
    }
  }

 private:
  struct Key {
    std::uint64_t low = 0, high = 0;
    bool operator==(const Key&) const = default;
  };
  static Key Pack(std::string_view name) {
    unsigned char bytes[sizeof(Key)] = {};
    std::memcpy(bytes, name.data(), std::min(name.size(), sizeof bytes));
    Key key;
    std::memcpy(&key.low, bytes, sizeof key.low);
    std::memcpy(&key.high, bytes + sizeof key.low, sizeof key.high);
    return key;
  }
  static std::size_t Hash(const Key& key) {
    std::uint64_t h = key.low ^ (key.high * 0x9E3779B97F4A7C15ULL);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return static_cast<std::size_t>(h ^ (h >> 33));
  }
  void Grow() {
    std::vector<Key> old(slots_.size() * 2);
    old.swap(slots_);
    size_ = 0;
    for (const Key& key : old) {
      if (key == Key{}) continue;
      std::size_t i = Hash(key) & (slots_.size() - 1);
      while (!(slots_[i] == Key{})) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = key;
      ++size_;
    }
  }
  std::vector<Key> slots_;
  std::size_t size_ = 0;
};

// The alias of an unfit host name: the first free BASE~N.EXT, counting on per family.
std::string AliasFor(std::string_view host, NameSet& taken,
                     std::unordered_map<std::string, int>& nextNumber) {
  auto [base, ext] = AliasStemOf(host);
  std::string key = base.substr(0, ALIAS_FAMILY_LENGTH);
  key += '.';
  key += ext;
  int& n = nextNumber[key];
  if (n == 0) n = 1;
  for (;; ++n) {
    std::string tail(1, '~');
    tail += std::to_string(n);
    std::string candidate = base.substr(0, BASE_LENGTH - std::min(tail.size(), BASE_LENGTH - 1));
    candidate += tail;
    if (!ext.empty()) {
      candidate += '.';
      candidate += ext;
    }
    if (taken.Insert(candidate)) {
      ++n;
      return candidate;
    }
  }
}

}  // namespace

std::pair<std::string_view, std::string_view> AliasParts(std::string_view host) {
  while (!host.empty() && host.front() == '.') host.remove_prefix(1);
  auto dot = host.rfind('.');
  if (dot == std::string_view::npos) return {host, {}};
  return {host.substr(0, dot), host.substr(dot + 1)};
}

AliasStem AliasStemOf(std::string_view host) {
  auto [basePart, extPart] = AliasParts(host);
  AliasStem stem{AliasChars(basePart, BASE_LENGTH), AliasChars(extPart, EXTENSION_LENGTH)};
  if (stem.base.empty()) stem.base.push_back('_');
  return stem;
}

std::optional<std::string> NormalizeDosName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string_view base = name, ext;
  if (auto dot = name.find('.'); dot != std::string_view::npos) {
    base = name.substr(0, dot);
    ext = name.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos) return std::nullopt;
  }
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  if (base.empty()) return std::nullopt;
  for (std::string_view part : {base, ext}) {
    for (char ch : part) {
      auto c = static_cast<unsigned char>(ch);
      if (IsForbidden(c) || c == ' ') return std::nullopt;
    }
  }
  std::string out = UpperDos(base.substr(0, BASE_LENGTH));
  if (!ext.empty()) {
    out += '.';
    out += UpperDos(ext.substr(0, EXTENSION_LENGTH));
  }
  return out;
}

std::optional<std::string> HostNameInCodePage(std::string_view host) {
  std::string out;
  out.reserve(host.size());
  std::size_t i = 0;
  while (i < host.size()) {
    auto c = static_cast<unsigned char>(host[i]);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return std::nullopt;
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int b = ByteOfGlyph(DecodeGlyph(host, i));
    if (b < 0) return std::nullopt;
    out += static_cast<char>(b);
  }
  return out;
}

std::optional<std::string> FittingDosName(std::string_view host) {
  if (host.empty() || host.front() == '.') return std::nullopt;
  std::optional<std::string> bytes;
  std::string_view name = host;
  if (!IsAscii(host)) {
    bytes = HostNameInCodePage(host);
    if (!bytes) return std::nullopt;
    name = *bytes;
  }
  if (name.size() > BASE_LENGTH + 1 + EXTENSION_LENGTH) return std::nullopt;
  // One pass: the dot found, every byte checked and upper-cased.
  std::string dos(name.size(), ' ');
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (c == '.') {
      if (dot != std::string_view::npos) return std::nullopt;
      dot = i;
    } else if (c == ' ' || IsForbidden(c)) {
      return std::nullopt;
    } else if (c >= 'a' && c <= 'z') {
      c = static_cast<unsigned char>(c - 'a' + 'A');
    } else if (c >= 0x80) {
      c = UpperDos(c);
    }
    dos[i] = static_cast<char>(c);
  }
  std::size_t baseLength = dot == std::string_view::npos ? name.size() : dot;
  if (baseLength == 0 || baseLength > BASE_LENGTH) return std::nullopt;
  if (dot != std::string_view::npos) {
    std::size_t extLength = name.size() - dot - 1;
    if (extLength == 0 || extLength > EXTENSION_LENGTH) return std::nullopt;
  }
  return dos;
}

bool FitsDosName(std::string_view host) {
  return FittingDosName(host).has_value();
}

bool HoldsItsDosName(std::string_view host) {
  auto dos = FittingDosName(host);
  return dos && InCapitals(*dos, host);
}

std::string AliasChars(std::string_view part, std::size_t limit) {
  std::string out;
  std::size_t i = 0;
  while (i < part.size() && out.size() < limit) {
    auto c = static_cast<unsigned char>(part[i]);
    if (c < 0x80) {
      ++i;
      if (c == ' ' || c == '.') continue;
      out += IsForbidden(c) ? '_' : static_cast<char>(UpperDos(c));
      continue;
    }
    int b = ByteOfGlyph(DecodeGlyph(part, i));
    out += b < 0 ? '_' : static_cast<char>(UpperDos(static_cast<unsigned char>(b)));
  }
  return out;
}

std::vector<std::string> DosNamesOf(const std::vector<std::string_view>& sortedHostNames) {
  std::vector<std::string> names;
  DosNamesOf(sortedHostNames, names);
  return names;
}

void DosNamesOf(const std::vector<std::string_view>& sortedHostNames,
                std::vector<std::string>& names) {
  const std::size_t count = sortedHostNames.size();
  names.resize(count);
  std::vector<std::size_t> needAlias;
  bool anyInSmallLetters = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view host = sortedHostNames[i];
    std::optional<std::string> dos = FittingDosName(host);
    if (!dos) {
      names[i].clear();
      needAlias.push_back(i);
      continue;
    }
    if (!anyInSmallLetters) anyInSmallLetters = !InCapitals(*dos, host);
    names[i] = std::move(*dos);
  }
  // A name in capitals keeps its DOS name whatever else the folder holds: no case twin sorts
  // before it. Only when some fitting name is written otherwise must the twins be sorted out
  // (the first in host order keeps the name); and an alias can only meet a name with a "~".
  NameSet taken(anyInSmallLetters ? count : needAlias.size());
  if (anyInSmallLetters) {
    for (std::size_t i = 0; i < count; ++i) {
      if (names[i].empty() || taken.Insert(names[i])) continue;
      names[i].clear();
      needAlias.push_back(i);
    }
    std::sort(needAlias.begin(), needAlias.end());
  } else if (!needAlias.empty()) {
    for (const std::string& name : names) {
      if (name.find('~') != std::string::npos) taken.Insert(name);
    }
  }
  std::unordered_map<std::string, int> nextNumber;
  for (std::size_t i : needAlias) names[i] = AliasFor(sortedHostNames[i], taken, nextNumber);
}

bool MatchDosPattern(std::string_view pattern, std::string_view dosName) {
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
