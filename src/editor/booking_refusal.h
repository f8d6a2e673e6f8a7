// The window that refuses a booking change because a running balance would leave the limits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "editor/editor_desk.h"

// "1234.56 zu Groß werden würde." for a positive excess, the "zu klein" form for a negative one.
std::string ExcessText(int32_t excess);
// Opens the refusal window with its two opening lines and the excess the check found, beeps,
// waits for Esc and closes it again.
void ShowBalanceRefusal(const EditorDesk& desk, std::string_view firstLine,
                        std::string_view secondLine, int32_t excess);
