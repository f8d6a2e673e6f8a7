// Must not compile: the folder listing is the DOS room's own, and the commands over month files
// may use only what that room shows.
#include "platform/dos/folder_listing.h"

int main() { return 0; }
