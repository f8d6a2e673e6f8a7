/*
 * Puts the yes/no questions and the locked-month notices on the screen in one common window. Each
 * function opens it, writes rows 2, 4 and 6, and then either asks through Answered or waits for
 * Enter. The answer only goes back to the caller; nothing is saved, recomputed or deleted here.
 */
#include "dialogs/change_log_questions.h"

#include "platform/cp437.h"
#include "screen/window_guard.h"

namespace {

// The windows' frame and colours.
WindowGuard OpenQuestion(Screen& s) {
  const Palette& c = s.palette;
  return WindowGuard(s, 14, 14, 9, 51, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
}

void Line(Screen& s, int row, std::string_view text) {
  s.PrintCentredInWindow(row, text, s.palette.brightWhite, s.palette.magenta);
}

// A beep, the answer, and the window closed.
Answer Answered(Screen& s, WindowGuard& window, const YesNoKeys& keys) {
  s.Beep();
  const Answer answer = AskYesNo(s, keys);
  // Closed before returning, so the caller acts on the answer without the question still standing.
  window.Close();
  return answer;
}

}  // namespace

// Passes J_OR_N, whereas the next two questions pass J_OR_N_OR_ESC.
Answer ConfirmOverwrite(Screen& s) {
  WindowGuard window = OpenQuestion(s);
  Line(s, 2, "Eine Datei mit diesem Namen");
  Line(s, 4, "ist schon vorhanden.");
  Line(s, 6, "überschreiben ?  [J/N]"_cp);
  return Answered(s, window, J_OR_N);
}

Answer ConfirmForeignChange(Screen& s, const std::string& name) {
  WindowGuard window = OpenQuestion(s);
  // The name is printed as it comes; only the literal goes through the _cp conversion.
  Line(s, 2, name + std::string(" wurde seit dem Öffnen"_cp));
  Line(s, 4, "von außen verändert."_cp);
  Line(s, 6, "trotzdem speichern ?  [J/N]");
  return Answered(s, window, J_OR_N_OR_ESC);
}

Answer ConfirmRecomputedBalances(Screen& s, int booking) {
  WindowGuard window = OpenQuestion(s);
  Line(s, 2, std::string("Die Bestände ab Buchung "_cp) + std::to_string(booking));
  Line(s, 4, "folgen nicht aus den Beträgen."_cp);
  Line(s, 6, "neu berechnen ?  [J/N]");
  return Answered(s, window, J_OR_N_OR_ESC);
}

void ShowLockedOnOpening(Screen& s, const std::string& name) {
  WindowGuard window = OpenQuestion(s);
  Line(s, 2, name + " ist festgeschrieben");
  Line(s, 4, "und kann nur angesehen und gedruckt werden.");
  Line(s, 6, "weiter mit ENTER");
  // Enter is the one key waited for; the guard leaves scope right after it.
  s.WaitKey("\r");
}

void RefuseLocked(Screen& s, const std::string& name) {
  WindowGuard window = OpenQuestion(s);
  Line(s, 2, name + " ist festgeschrieben.");
  Line(s, 4, "Korrektur: neue Buchung im laufenden Monat");
  Line(s, 6, "weiter mit ENTER");
  s.Beep();
  s.WaitKey("\r");
}
