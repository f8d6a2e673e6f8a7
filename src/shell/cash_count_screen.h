// The till counted on the screen: the count screen with a row per denomination and the live
// sums, the choice what the difference becomes, and the question whether to print the
// protocol. They only ask and show; the count itself is made by the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "ledger/cash_count.h"
#include "ledger/ledger.h"
#include "platform/clock.h"
#include "screen/screen.h"

// Longest name the count screen takes for either person, in characters.
constexpr int COUNT_NAME_LENGTH = 30;

// The count screen over the whole 80 x 25: account, month and year of month; the pieces per
// denomination with their amounts; Ist, Soll (soll.balance after soll.position bookings, shown
// with the date of sollDay, 1 to 31, or without one for 0) and the difference, updated with
// every key; "Gezählt von" (starting as countedBy, UTF-8) and a second person. Up, Down and
// Enter move between the fields (round from the last to the first), digits and Backspace change
// the count of the field, the names go through the field editor. A digit that would take Ist
// beyond BALANCE_LIMIT is refused with a beep and a note on the bottom line; every other key
// does nothing. F10 returns what was counted (names in UTF-8; a name left as it was shown
// comes back exactly as given), unless "Gezählt von" is empty. Esc returns nothing, after a
// question when anything differs from how the screen started. The screen is left as it
// stands, so that the choice and the print question can open over it.
std::optional<CashCountEntry> EnterCashCount(Screen& screen, const MonthHeader& month,
                                             const BookBalance& soll, int sollDay,
                                             std::string_view countedBy, const Date& today);

// What a difference of Ist - Soll (in cents) becomes: 1 as the day's takings (offered only for
// a surplus), 2 as a cash difference, 3 or Esc nothing. A difference of 0 asks nothing and
// gives CountBooking::None.
CountBooking ChooseCountBooking(Screen& screen, int64_t difference);

// "Zählprotokoll drucken ? [J/N]": true for J; N and Esc give false.
bool AskPrintCountProtocol(Screen& screen);
