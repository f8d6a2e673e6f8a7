/*
 * Shows one blinking line in a red window, beeps and holds the caller until Enter; WaitKey ignores
 * other keys.
 */
#include "screen/file_error.h"

#include "platform/cp437.h"
#include "screen/window_guard.h"

void ShowFileError(Screen& s) {
  const Palette& c = s.palette;
  WindowGuard window(s, 22, 1, 3, 79, 16 + c.brightWhite, c.red, FRAME_HALF_SIDES, SHADOW_NONE);
  s.PrintCentredInWindow(1, "Falscher Dateiname oder Laufwerksfehler weiter mit ENTER"_cp,
                         16 + c.brightWhite, c.red);
  s.Beep();
  s.WaitKey("\r");
}
