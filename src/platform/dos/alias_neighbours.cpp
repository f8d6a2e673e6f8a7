#include "platform/dos/alias_neighbours.h"

#include <algorithm>

#include "platform/dos/dos_names.h"

// Why a part of the folder suffices. An alias of tail "~N" (t characters) keeps the first 8 - t
// characters of its base, so two aliases can only be equal when their names share the
// extension and, for every k <= 8 - t, the first k base characters. Take the names whose base
// begins with the wanted prefix cut to k characters: if, numbered among themselves, none of
// them tries a tail longer than 8 - k, no name outside can ever have tried one of their
// aliases, nor they one of the outsiders'. Names that fit hold their own DOS names, and those
// that could block an alias of the group begin with the same k characters, so they are in it;
// case twins share their DOS name and so come in together. Numbered alone, the group then
// gets the aliases it gets in the whole folder. Where the tails grow too long, a shorter k
// (a wider group) is tried.

namespace {

constexpr std::size_t BASE_LENGTH = 8;
constexpr std::size_t EXTENSION_LENGTH = 3;
constexpr std::size_t PREFIX_LENGTH = 6;

// The longest tail ("~" and its number) among the aliases of a group: the names that are not
// their host name's own DOS name. 0 when none has one.
std::size_t LongestTail(const std::vector<std::string_view>& hosts,
                        const std::vector<std::string>& names) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (FittingDosName(hosts[i]) == names[i]) continue;
    std::string_view base = std::string_view(names[i]).substr(0, names[i].find('.'));
    longest = std::max(longest, base.size() - base.rfind('~'));
  }
  return longest;
}

}  // namespace

AliasNeighbourhood NeighbourhoodOfDosName(std::string_view dos) {
  auto dot = dos.find('.');
  std::string_view base = dos.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : dos.substr(dot + 1);
  std::string_view before = base.substr(0, std::min(base.rfind('~'), base.size()));
  if (before.empty()) before = base;
  return {std::string(ext), std::string(before.substr(0, PREFIX_LENGTH))};
}

AliasNeighbourhood NeighbourhoodOfHost(std::string_view host) {
  AliasStem stem = AliasStemOf(host);
  return {std::move(stem.ext), stem.base.substr(0, PREFIX_LENGTH)};
}

bool MayBeNear(std::string_view host, const AliasNeighbourhood& near) {
  auto [basePart, extPart] = AliasParts(host);
  if (AliasChars(extPart, EXTENSION_LENGTH) != near.ext) return false;
  std::string first = AliasChars(basePart, 1);
  return (first.empty() ? '_' : first.front()) == near.prefix.front();
}

bool DosNamesNear(const std::vector<std::string_view>& sortedCandidates,
                  const AliasNeighbourhood& near, std::vector<std::size_t>& chosen,
                  std::vector<std::string>& dos) {
  std::vector<std::string> bases;
  bases.reserve(sortedCandidates.size());
  for (std::string_view host : sortedCandidates)
    bases.push_back(AliasStemOf(host).base.substr(0, near.prefix.size()));
  std::vector<std::string_view> group;
  for (std::size_t k = near.prefix.size(); k >= 1; --k) {
    std::string_view begins = std::string_view(near.prefix).substr(0, k);
    chosen.clear();
    group.clear();
    for (std::size_t i = 0; i < sortedCandidates.size(); ++i) {
      if (std::string_view(bases[i]).substr(0, k) != begins) continue;
      chosen.push_back(i);
      group.push_back(sortedCandidates[i]);
    }
    DosNamesOf(group, dos);
    if (LongestTail(group, dos) <= BASE_LENGTH - k) return true;
  }
  return false;
}
