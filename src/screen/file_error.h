// The red one-line message after a failed file or device operation.
#pragma once

#include "screen/screen.h"

// Shows the message with a beep and waits for Enter.
void ShowFileError(Screen& screen);
