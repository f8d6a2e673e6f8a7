/*
 * Takes a count from the screen to the till: the Soll is worked out first, the answers are
 * gathered, and CountTill then gets them all in one call.
 */
#include "shell/count_flow.h"

#include "ledger/cash_count.h"
#include "platform/clock.h"
#include "shell/cash_count_screen.h"

std::optional<CountResult> CountOnScreen(Program& p, const Ledger& month, const MonthOrigin& origin,
                                         std::optional<int> day, const std::string& countedBy) {
  // Read once, so the day rule and the screen use the same date even around midnight.
  const Date today = p.Today();
  const int countDay = CountDayOf(month, today, day);
  const BookBalance soll = BookBalanceOn(month, countDay);
  const std::optional<CashCountEntry> entry =
      EnterCashCount(p.screen, month.header(), soll, countDay, countedBy, today);
  if (!entry) return std::nullopt;
  // The screen takes no piece that would take Ist beyond the balance limit: the sum is whole.
  const int64_t counted = CountedTotal(entry->pieces).value_or(0);
  const CountBooking booking = ChooseCountBooking(p.screen, counted - soll.balance);
  const bool print = AskPrintCountProtocol(p.screen);
  TillDesk desk{p.files(), p.platform.clock, LoginName(), &p.platform.printer,
                ProtocolFormOf(p.settings.printerType, p.settings.topMarginText)};
  // Passes day as given, possibly empty, not the countDay used for the Soll.
  return CountTill(desk, month, origin, *entry, booking, day, print);
}
