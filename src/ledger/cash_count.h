// Counting the till: the denominations of the euro, the pieces counted of each, and what they
// add up to. Amounts in cents, as everywhere in the month.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ledger/ledger.h"

// The notes and coins, largest first: 500 euro down to 1 cent.
inline constexpr std::array<int64_t, 15> DENOMINATIONS = {
    50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
inline constexpr std::size_t DENOMINATION_COUNT = DENOMINATIONS.size();
// The first coin among them: 2 euro.
inline constexpr std::size_t FIRST_COIN = 7;

// The pieces of each denomination, in the order of DENOMINATIONS.
using Pieces = std::array<int64_t, DENOMINATION_COUNT>;

// A denomination as the count shows and names it: "500", "2", "0,50", "0,01".
std::string DenominationText(std::size_t index);
// The index of a denomination given in euros with "," or "." as the decimal mark ("50",
// "0,50", "0.5", "2,00"); nullopt for a value that is no denomination.
std::optional<std::size_t> DenominationOf(std::string_view euros);

// What the pieces add up to in cents; nullopt for a negative count or a sum beyond 64 bits (the
// caller judges the balance limit).
std::optional<int64_t> CountedTotal(const Pieces& pieces);

// The book balance a count is held against: the balance after the last booking on or before
// day (after every booking when day is 0), and how many bookings that is.
struct BookBalance {
  int position = 0;
  int32_t balance = 0;
};
BookBalance BookBalanceOn(const Ledger& month, int day);

// What a count's difference becomes: nothing, the day's takings of an open till (only a
// surplus), or a cash difference (either sign).
enum class CountBooking { None, DailyTakings, Difference };

// What the person counting gives: the pieces and who counted (names in UTF-8).
struct CashCountEntry {
  Pieces pieces{};
  std::string countedBy;
  std::string secondPerson;
};

// What a booking's text makes of it in the books: the booking of a count's difference begins
// with "Tageseinnahme" or "Kassendifferenz" ("Kassendifferenz Zählung 2"), a text the user may
// also type by hand. Texts in code page 437, as the month holds them.
CountBooking CountBookingOfText(std::string_view text);
