/*
 * Turns a count into what a command line gets back: the protocol on one stream, a one-line message
 * on the other, and an exit status. RunCashCount passes CountTill's result straight on to
 * ReportCashCount, which also takes a result made elsewhere.
 */
#include "till/count_command.h"

#include "platform/terminal_text.h"

int RunCashCount(TillDesk& desk, const Ledger& month, const MonthOrigin& origin,
                 const std::string& name, const CountArguments& arguments, std::ostream& out,
                 std::ostream& err) {
  return ReportCashCount(CountTill(desk, month, origin, arguments.entry, arguments.booking,
                                   arguments.day, arguments.print),
                         name, out, err);
}

int ReportCashCount(const CountResult& result, const std::string& name, std::ostream& out,
                    std::ostream& err) {
  if (!result.Counted()) {
    err << "saldimora: " << EscapeControls(name) << ": " << result.reason << ", nicht gezählt\n";
    return 1;
  }
  out << ProtocolText(result.protocol);
  // Flushed before the test, so that a write error still hidden by buffering shows in the stream's
  // state.
  out.flush();
  int status = 0;
  if (!out) {
    err << "saldimora: die Ausgabe ließ sich nicht schreiben\n";
    status = 1;
  }
  // By now the count is recorded, so the message says it stands although the status is 1.
  if (result.printError) {
    err << "saldimora: das Zählprotokoll wurde nicht gedruckt: "
        << (result.printProblem.empty() ? std::string("Ein-/Ausgabefehler beim Drucken")
                                        : EscapeControls(result.printProblem))
        << " (Fehler " << result.printError << "); gezählt ist trotzdem\n";
    status = 1;
  }
  return status;
}
