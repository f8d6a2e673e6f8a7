#include "screen/help_window.h"

void ShowKeyHelp(Screen&) {}
