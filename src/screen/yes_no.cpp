/*
 * Turns key presses into an answer; the yes list is tested first, so a key in both lists means
 * Yes.
 */
#include "screen/yes_no.h"

Answer AskYesNo(Screen& screen, const YesNoKeys& keys) {
  for (;;) {
    const KeyCode key = screen.ReadKey();
    if (FindKey(keys.yes, key) > 0) return Answer::Yes;
    if (FindKey(keys.no, key) > 0) return Answer::No;
  }
}
