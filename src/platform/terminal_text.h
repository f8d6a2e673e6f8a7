// Text bound for a terminal that the program does not draw itself (messages on standard
// error): bytes from file names and month files must not become terminal commands.
#pragma once

#include <string>
#include <string_view>

// The text with every control character written as \xNN: C0 bytes, DEL, the C1 range (raw
// or as UTF-8) and bytes that are not part of valid UTF-8. Everything else, umlauts
// included, passes unchanged.
std::string EscapeControls(std::string_view text);
