/*
 * Draws the key help in a window over the current screen, the key lines first and the centred note
 * on Alt+F below them, and then blocks until Esc, since WaitKey ignores other keys.
 */
#include "screen/help_window.h"

#include "platform/cp437.h"
#include "platform/terminal/keys.h"
#include "screen/window_guard.h"

void ShowKeyHelp(Screen& screen) {
  static constexpr std::string_view kKeyLines[] = {
      "F1..............: Dieses Hilfefenster"_cp,
      "Esc.............: Beendet das Buchen"_cp,
      "+ Taste.........: Einnahmenbuchung"_cp,
      "- Taste.........: Ausgabenbuchung"_cp,
      "Pfeil auf.......: Eine Zeile aufwärts blättern"_cp,
      "Pfeil ab........: Eine Zeile abwärts blättern"_cp,
      "Seite auf [PgUp]: Eine Seite aufwärts blättern"_cp,
      "Seite ab  [PgDn]: Eine Seite abwärts blättern"_cp,
      "Einfg [Ins].....: Eine Buchung einfügen"_cp,
      "Entf [Del]......: Eine Buchung entfernem"_cp,
  };
  static constexpr std::string_view kAltFLines[] = {
      "Wenn sich der Cursor in der Textspalte befindet,"_cp,
      "bringt die Tastenkombination Alt+F das"_cp,
      "Funktionstastenmenü auf den Schirm."_cp,
  };
  const Palette& c = screen.palette;
  WindowGuard window(screen, 6, 4, 18, 51, c.yellow, c.blue, FRAME_HALF_SIDES, c.shadow);
  screen.PrintWindowTitle(TITLE_TOP_CENTRE, " Die Tastenbelegung "_cp, c.black, c.cyan);
  screen.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " Zurück mit Esc "_cp, c.black, c.cyan);
  int row = 2;
  for (auto line : kKeyLines) screen.PrintInWindow(row++, 2, line, c.brightWhite, c.blue);
  // The ten key lines fill rows 2 to 11, so row 12 stays blank as a gap. An eleventh would close
  // the gap, and a twelfth would be overwritten by the note.
  row = 13;
  for (auto line : kAltFLines) screen.PrintCentredInWindow(row++, line, c.brightWhite, c.blue);
  screen.WaitKey(keys::kEsc);
}
