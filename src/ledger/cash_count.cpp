/*
 * Turns denominations into text and back, adds up counted pieces, and finds the book balance and
 * booking kind a count is compared with. Indexes refer to DENOMINATIONS throughout, so Pieces must
 * keep its order.
 */
#include "ledger/cash_count.h"

#include <limits>

// Precondition: index is below DENOMINATION_COUNT. 200 cents gives "2", 5 cents gives "0,05".
std::string DenominationText(std::size_t index) {
  const int64_t cents = DENOMINATIONS[index];
  if (cents >= 100) return std::to_string(cents / 100);
  const char digits[] = {'0', ',', static_cast<char>('0' + cents / 10),
                         static_cast<char>('0' + cents % 10)};
  return std::string(digits, sizeof digits);
}

std::optional<std::size_t> DenominationOf(std::string_view euros) {
  if (euros.empty()) return std::nullopt;
  int64_t whole = 0;
  std::size_t i = 0;
  for (; i < euros.size() && euros[i] >= '0' && euros[i] <= '9'; ++i) {
    whole = whole * 10 + (euros[i] - '0');
    // Stopping above the largest note also keeps a long run of digits from overflowing.
    if (whole > 500) return std::nullopt;
  }
  if (i == 0) return std::nullopt;
  int64_t cents = 0;
  if (i < euros.size()) {
    if (euros[i] != ',' && euros[i] != '.') return std::nullopt;
    const std::string_view fraction = euros.substr(i + 1);
    if (fraction.empty() || fraction.size() > 2) return std::nullopt;
    for (char c : fraction) {
      if (c < '0' || c > '9') return std::nullopt;
    }
    // A single decimal is tenths: "0,5" gives 50 cents, "0,05" gives 5.
    cents = (fraction[0] - '0') * 10 + (fraction.size() == 2 ? fraction[1] - '0' : 0);
  }
  const int64_t value = whole * 100 + cents;
  for (std::size_t k = 0; k < DENOMINATION_COUNT; ++k) {
    if (DENOMINATIONS[k] == value) return k;
  }
  return std::nullopt;
}

std::optional<int64_t> CountedTotal(const Pieces& pieces) {
  int64_t total = 0;
  for (std::size_t k = 0; k < DENOMINATION_COUNT; ++k) {
    if (pieces[k] < 0) return std::nullopt;
    int64_t amount = 0;
    if (__builtin_mul_overflow(pieces[k], DENOMINATIONS[k], &amount) ||
        __builtin_add_overflow(total, amount, &total))
      return std::nullopt;
  }
  return total;
}

// Walks back from the end, so it relies on bookings standing in day order: days 1, 3, 3, 7 with
// day 3 give position 3. Position 0 means no booking is that early.
BookBalance BookBalanceOn(const Ledger& month, int day) {
  int position = month.bookingCount();
  if (day != 0) {
    while (position > 0 && month.booking(position).day > day) --position;
  }
  return {position, month.balanceAfter(position)};
}

CountBooking CountBookingOfText(std::string_view text) {
  if (text.starts_with("Tageseinnahme")) return CountBooking::DailyTakings;
  if (text.starts_with("Kassendifferenz")) return CountBooking::Difference;
  return CountBooking::None;
}
