// The host names of a folder that can have a say in one alias. An alias BASE~N.EXT is drawn
// only among names of the same extension whose base begins alike, so a lookup of one alias,
// or of the DOS name of one host entry, needs only those names sorted and numbered, not the
// whole folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The names that may share an alias with a wanted one: the same alias extension and a base
// that begins with prefix (one to six alias characters).
struct AliasNeighbourhood {
  std::string ext;
  std::string prefix;
};

// Of a wanted DOS name (normalized, with a "~"): the characters before its last "~" (its whole
// base when none stand there) and its extension.
AliasNeighbourhood NeighbourhoodOfDosName(std::string_view dos);
// Of a host entry whose DOS name is wanted: its alias stem.
AliasNeighbourhood NeighbourhoodOfHost(std::string_view host);

// The cheap test of one host name in the folder pass: its alias extension is the
// neighbourhood's and its alias base begins with the same character. Every name that can
// take part passes; most others are told apart within a few bytes.
bool MayBeNear(std::string_view host, const AliasNeighbourhood& near);

// The DOS names of the names near a wanted one, exactly as DosNamesOf gives them over the whole
// folder. sortedCandidates: the host names of the folder that pass MayBeNear, sorted. chosen
// gets the indices of those whose names are told, dos their DOS names (every name that can
// hold an alias or DOS name of the neighbourhood is among them). False when the names near
// cannot be told apart from the rest (aliases numbered into the millions): the caller lists
// the whole folder.
bool DosNamesNear(const std::vector<std::string_view>& sortedCandidates,
                  const AliasNeighbourhood& near, std::vector<std::size_t>& chosen,
                  std::vector<std::string>& dos);
