/*
 * Gives the message a window of its own, which is closed as soon as WaitKey returns.
 */
#include "screen/file_error.h"

#include "platform/cp437.h"

void ShowFileError(Screen& s) {
  const Palette& c = s.palette;
  // Adding 16 to the foreground makes the text blink.
  s.OpenWindow(22, 1, 3, 79, 16 + c.brightWhite, c.red, FRAME_HALF_SIDES, SHADOW_NONE);
  s.PrintCentredInWindow(1, "Falscher Dateiname oder Laufwerksfehler weiter mit ENTER"_cp,
                         16 + c.brightWhite, c.red);
  s.Beep();
  s.WaitKey("\r");
  s.CloseWindow();
}
