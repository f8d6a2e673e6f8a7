/*
 * Draws four modal windows and waits in each for the user's key. Every function opens the same
 * window, fills rows 2, 4 and 6, and closes the window before returning, so each opening stays
 * paired with one closing. The two questions leave the beep, the answer and the closing to
 * Answered, while the two notices wait for Enter and close the window themselves.
 */
#include "dialogs/change_log_questions.h"

#include "platform/cp437.h"

namespace {

// The windows' frame and colours.
void OpenQuestion(Screen& s) {
  const Palette& c = s.palette;
  s.OpenWindow(14, 14, 9, 51, c.brightWhite, c.magenta, FRAME_HALF_SIDES, c.shadow);
}

void Line(Screen& s, int row, std::string_view text) {
  s.PrintCentredInWindow(row, text, s.palette.brightWhite, s.palette.magenta);
}

// A beep, the answer, and the window closed.
Answer Answered(Screen& s, const YesNoKeys& keys) {
  // The text must be printed before this call, because the window is gone when it returns.
  s.Beep();
  const Answer answer = AskYesNo(s, keys);
  s.CloseWindow();
  return answer;
}

}  // namespace

Answer ConfirmOverwrite(Screen& s) {
  OpenQuestion(s);
  Line(s, 2, "Eine Datei mit diesem Namen");
  Line(s, 4, "ist schon vorhanden.");
  Line(s, 6, "überschreiben ?  [J/N]"_cp);
  return Answered(s, J_OR_N);
}

Answer ConfirmForeignChange(Screen& s, const std::string& name) {
  OpenQuestion(s);
  Line(s, 2, name + std::string(" wurde seit dem Öffnen"_cp));
  Line(s, 4, "von außen verändert."_cp);
  Line(s, 6, "trotzdem speichern ?  [J/N]");
  return Answered(s, J_OR_N_OR_ESC);
}

void ShowLockedOnOpening(Screen& s, const std::string& name) {
  OpenQuestion(s);
  Line(s, 2, name + " ist festgeschrieben");
  Line(s, 4, "und kann nur angesehen und gedruckt werden.");
  Line(s, 6, "weiter mit ENTER");
  s.WaitKey("\r");
  s.CloseWindow();
}

void RefuseLocked(Screen& s, const std::string& name) {
  OpenQuestion(s);
  Line(s, 2, name + " ist festgeschrieben.");
  Line(s, 4, "Korrektur: neue Buchung im laufenden Monat");
  Line(s, 6, "weiter mit ENTER");
  s.Beep();
  s.WaitKey("\r");
  s.CloseWindow();
}
