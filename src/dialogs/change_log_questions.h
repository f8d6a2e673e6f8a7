// The question windows of saving and deleting, all in one frame: a file that is there already, a
// month changed on disk since it was opened, and a locked month that may only be viewed and
// printed.
#pragma once

#include <string>

#include "screen/screen.h"
#include "screen/yes_no.h"

// Whether the user allows overwriting the file that is there.
Answer ConfirmOverwrite(Screen& screen);
// Asks whether the month file `name`, changed on disk since it was opened, is to be saved
// over: Yes for "J", No for "N" or Esc.
Answer ConfirmForeignChange(Screen& screen, const std::string& name);
// The stored balances from booking `booking` on do not follow from the amounts (a file made
// outside the program): Yes for "J" to recompute them, No for "N" or Esc.
Answer ConfirmRecomputedBalances(Screen& screen, int booking);
// On opening a locked month: it can only be viewed and printed.
void ShowLockedOnOpening(Screen& screen, const std::string& name);
// Refuses to change, replace or delete what belongs to the locked month `name`.
void RefuseLocked(Screen& screen, const std::string& name);
