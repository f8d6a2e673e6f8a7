// Must not compile: the commands over month files do not link the screen.
#include "screen/screen.h"

int main() { return 0; }
