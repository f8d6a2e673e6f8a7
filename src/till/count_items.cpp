/*
 * Reads the texts of the count options into typed values, refusing anything that is not fully
 * understood. CountItems takes one item after the other and stops at the first bad one with a
 * reason, so a caller never gets half a count. The two smaller readers give nullopt without a
 * reason and leave the message to their caller.
 */
#include "till/count_items.h"

#include <cstdint>

#include "platform/text.h"

namespace {

// A count beyond this is no till: it would pass every sum only as an overflow.
constexpr int64_t MOST_PIECES = 999999999;

std::optional<int64_t> WholeNumber(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // The limit is tested after each digit, so value reaches at most 9999999999 before the refusal
    // and cannot overflow 64 bits. Leading zeros pass: "007" is 7.
    value = value * 10 + (c - '0');
    if (value > MOST_PIECES) return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<Pieces> CountItems(std::string_view items, std::string& reason) {
  Pieces pieces{};
  std::array<bool, DENOMINATION_COUNT> named{};
  std::size_t at = 0;
  while (at < items.size()) {
    if (items[at] == ' ' || items[at] == '\t') {
      ++at;
      continue;
    }
    std::size_t end = items.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = items.size();
    const std::string_view item = items.substr(at, end - at);
    at = end;
    // Only the first "=" divides the item: "50=3=1" leaves "3=1" as the count, which WholeNumber
    // refuses.
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      reason = "--zaehlung erwartet WERT=ANZAHL, nicht " + std::string(item);
      return std::nullopt;
    }
    const std::string_view value = item.substr(0, equals);
    const std::optional<std::size_t> denomination = DenominationOf(value);
    if (!denomination) {
      reason = "--zaehlung: " + std::string(value) + " ist kein Schein und keine Münze";
      return std::nullopt;
    }
    const std::optional<int64_t> count = WholeNumber(item.substr(equals + 1));
    if (!count) {
      reason = "--zaehlung: die Anzahl zu " + std::string(value) + " ist keine ganze Zahl ab 0 (" +
               std::string(item.substr(equals + 1)) + ")";
      return std::nullopt;
    }
    // A flag of its own is needed because 0 is a valid count: "50=0 50=3" is refused too.
    if (named[*denomination]) {
      reason = "--zaehlung: " + DenominationText(*denomination) + " ist zweimal angegeben";
      return std::nullopt;
    }
    named[*denomination] = true;
    pieces[*denomination] = *count;
  }
  return pieces;
}

std::optional<CountBooking> CountBookingOf(std::string_view word) {
  const std::string upper = UpperAscii(word);
  if (upper == "TAGESEINNAHME") return CountBooking::DailyTakings;
  if (upper == "DIFFERENZ") return CountBooking::Difference;
  return std::nullopt;
}

std::optional<int> CountDayArgument(std::string_view text) {
  // Two characters at most: "05" is 5, "005" is refused.
  if (text.empty() || text.size() > 2) return std::nullopt;
  int day = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    day = day * 10 + (c - '0');
  }
  if (day < 1 || day > 31) return std::nullopt;
  return day;
}
