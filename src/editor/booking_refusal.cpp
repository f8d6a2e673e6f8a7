/*
 * Words the excess of a refused booking change and holds it on the screen until Esc is pressed.
 */
#include "editor/booking_refusal.h"

#include "ledger/number_format.h"
#include "platform/cp437.h"
#include "screen/window_guard.h"

std::string ExcessText(int32_t excess) {
  // Widened before the sign is turned, since the lowest int32_t has no positive counterpart. An
  // excess of -123456 gives "1234.56 zu klein werden würde."
  int64_t cents = excess < 0 ? -static_cast<int64_t>(excess) : excess;
  return FormatMaskTrimmed("######.##", cents) +
         std::string(excess > 0 ? " zu Groß werden würde."_cp : " zu klein werden würde."_cp);
}

void ShowBalanceRefusal(const EditorDesk& desk, std::string_view firstLine,
                        std::string_view secondLine, int32_t excess) {
  Screen& s = desk.screen;
  const Palette& c = s.palette;
  WindowGuard window(s, 16, 11, 8, 60, c.cyan, c.black, FRAME_HALF_SIDES, c.shadow);
  s.PrintCentredInWindow(1, firstLine, c.brightWhite, c.black);
  s.PrintCentredInWindow(3, secondLine, c.brightWhite, c.black);
  s.PrintCentredInWindow(5, "um den Betrag von " + ExcessText(excess), c.brightWhite, c.black);
  s.PrintWindowTitle(TITLE_BOTTOM_CENTRE, " weiter mit Esc ", c.black, c.cyan);
  s.Beep();
  // Blocks until Esc; the guard then closes the window as it goes out of scope.
  s.WaitKey("\x1b");
}
