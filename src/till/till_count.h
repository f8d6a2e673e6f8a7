// A cash count (Kassensturz) of a month file: the pieces in the till held against the book
// balance of the count's day (Soll), the count recorded in the month's log, its difference
// booked when asked for, and its protocol printed. The headless command and the count screen
// both end here, with the month as they read it.
#pragma once

#include <optional>
#include <string>

#include "files/change_log_file.h"
#include "ledger/cash_count.h"
#include "ledger/ledger.h"
#include "platform/clock.h"
#include "platform/dos/dos_files.h"
#include "platform/printer/printer_port.h"
#include "till/count_protocol.h"

// What a count touches besides the month.
struct TillDesk {
  DosFiles& files;
  Clock& clock;                    // the date and time of the count, and today's day
  std::string user;                // who counted when the entry names nobody (the login name)
  PrinterPort* printer = nullptr;  // where the protocol goes when it is to be printed
  ProtocolForm form;               // SALDI15.INF's printer type and top margin
};

// Why a count was refused; nothing was written then.
enum class CountRefusal {
  None,
  NotAWholeCount,      // a count below 0
  TotalBeyondLimit,    // Ist beyond the balance limit
  DayOutOfRange,       // a day given outside 1..31
  DayOutOfOrder,       // an earlier booking of a later day: the booking would stand out of order
  NoSurplus,           // the day's takings of a difference of 0 or less
  MonthFull,           // a booking asked for in a month of 999 bookings
  BookingBeyondLimit,  // the difference booked would take a balance beyond the limit
  Locked,              // festgeschrieben
  Unreadable,          // the month file is not where it was read, or on no drive
  ChangedOnDisk,       // the file or its log changed since the month was read
  NotWritten,          // the log or the file could not be written
};

// The reason a locked month gives, also before a count screen is opened on it.
inline constexpr const char* COUNT_REFUSED_LOCKED =
    "der Monat ist festgeschrieben; gezählt wird nur in einem offenen Monat";

struct CountResult {
  CountRefusal refusal = CountRefusal::None;
  std::string reason;      // why, in German (UTF-8), when refused
  CountProtocol protocol;  // what was counted and booked; complete once counted
  Ledger month;            // the month after the count, its booking in
  MonthOrigin origin;      // the file as the count left it
  int printError = 0;      // the printer's error number; the count stands all the same
  std::string printProblem;

  bool Counted() const { return refusal == CountRefusal::None; }
};

// The day a count holds for: the day given; today when the month is the clock's current
// month; otherwise the latest day of its bookings, or its last day when it has none.
int CountDayOf(const Ledger& month, const Date& today, std::optional<int> given);

// The text of a count's booking: "Kassendifferenz Zählung 3" (code page 437).
std::string CountBookingText(CountBooking booking, int number);

// The count judged against the month alone, nothing read or written: Soll on the count's day,
// the difference, and the booking it becomes at the place after that day's last booking
// (number: the count's among the month's counts, for the booking's text). A difference of 0
// books nothing. Refusals that need no file are given here.
CountResult PlanCount(const Ledger& month, const Date& today, const CashCountEntry& entry,
                      CountBooking booking, std::optional<int> day, int number);

// The count of month, read from origin's file: planned as PlanCount does, refused for a
// locked month or a file changed since it was read (looked at again under the log's lock),
// then recorded. Booking nothing, the log gets the kassensturz record alone under its lock,
// with the account chain; a month without a log (or not in the state its log last saved) is
// first taken over, as a first save would, and named saved as it lies. Booking, the month is
// saved the program's way (temporary file, .BAK, the records, the rename) with kassensturz
// right before the booking's record and gespeichert after it. print: the protocol goes to
// desk.printer after the log's head is known; a failed print leaves the count standing.
// File errors are results here, never the handler's.
CountResult CountTill(TillDesk& desk, const Ledger& month, const MonthOrigin& origin,
                      const CashCountEntry& entry, CountBooking booking, std::optional<int> day,
                      bool print);
