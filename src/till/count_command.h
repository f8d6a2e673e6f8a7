// saldimora --kassensturz DATEI.SAL --zaehlung "500=0 50=3 ...": a cash count without the
// screen, the month already read; its protocol on standard output.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "till/till_count.h"

// What the command line asks of a count.
struct CountArguments {
  CashCountEntry entry;  // countedBy empty: the login name
  CountBooking booking = CountBooking::None;
  std::optional<int> day;
  bool print = false;
};

// The count of month (its file's name as given: name) as CountTill makes it; the protocol
// as text on out, a refusal or a failed print as one line on err. 0 when counted (and
// printed when asked), 1 otherwise.
int RunCashCount(TillDesk& desk, const Ledger& month, const MonthOrigin& origin,
                 const std::string& name, const CountArguments& arguments, std::ostream& out,
                 std::ostream& err);

// What a count gave, told as RunCashCount tells it: the protocol on out, a refusal or a failed
// print on err; 0 when counted (and printed when asked), 1 otherwise.
int ReportCashCount(const CountResult& result, const std::string& name, std::ostream& out,
                    std::ostream& err);
