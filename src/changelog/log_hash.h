// The hash of the change log: SHA-256 of bytes, and a line's own hash (its last member).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "changelog/change_log_records.h"

// Lower-case hex SHA-256 of bytes.
std::string Sha256Hex(std::string_view bytes);
// The same of the pieces one after the other.
std::string Sha256HexOf(std::initializer_list<std::string_view> pieces);

// A line cut at its hash member: what the hash covers (without the closing brace) and the hash
// the line names; nullopt when it does not end in a hash member.
struct HashCut {
  std::string_view covered;
  std::string_view stated;
};
std::optional<HashCut> CutAtHash(std::string_view line);

// The hash a line's bytes give and the hash it names; nullopt as CutAtHash.
std::optional<LineHashes> HashesOfLine(std::string_view line);
