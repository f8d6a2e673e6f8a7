// The protocol of a cash count (Zählprotokoll): what was counted, by whom and when, against
// which book balance, what was booked, and the log's head after it. As text for standard
// output and as the printer's bytes, from the same lines.
#pragma once

#include <cstdint>
#include <string>

#include "ledger/cash_count.h"
#include "ledger/ledger.h"
#include "platform/clock.h"
#include "platform/printer/printer_port.h"

// What a count found and did.
struct CountProtocol {
  MonthHeader header;    // account, month and year (code page 437)
  Moment when;           // of the count, by the program's clock
  CashCountEntry entry;  // names in UTF-8
  int64_t counted = 0;   // Ist
  BookBalance book;      // Soll, and how many bookings it counts
  int day = 0;           // the day Soll holds for, and of the booking
  CountBooking booked = CountBooking::None;
  int number = 0;           // the count's number among the month's counts, from 1
  Booking booking;          // the difference as booked, when booked
  int bookingPosition = 0;  // where it stands in the month
  std::string chainHead;    // "Kette: " follows with it: 16 hex digits of the log's last hash

  int64_t Difference() const { return counted - book.balance; }
};

// How the paper is printed: SALDI15.INF's printer type (1 to 3) and top margin in lines.
struct ProtocolForm {
  int printerType = 1;
  int marginLines = 0;
};
// The form of SALDI15.INF's printer type and top-margin text (its leading digits, blanks
// before them skipped, as the statement reads it).
ProtocolForm ProtocolFormOf(int printerType, const std::string& topMarginText);

// The text of the protocol for standard output (UTF-8), every line ending in "\n".
std::string ProtocolText(const CountProtocol& protocol);
// The job's title (code page 437).
std::string ProtocolTitle(const CountProtocol& protocol);
// The printer's bytes of the whole protocol for the printer type, with the signature lines for
// both persons; a control byte from a name or the header prints as "?".
std::string ProtocolBytes(const CountProtocol& protocol, const ProtocolForm& form);
// The protocol as one job on printer. 0 or the printer's error number (the job given up).
int PrintProtocol(PrinterPort& printer, const CountProtocol& protocol, const ProtocolForm& form);
