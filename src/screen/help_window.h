#pragma once

#include "screen/screen.h"

// The key help of the booking screen; returns after Esc with the screen restored.
void ShowKeyHelp(Screen& screen);
