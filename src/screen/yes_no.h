// Yes/no questions: the keys a question takes, and the one wait for its answer.
#pragma once

#include <string_view>

#include "screen/screen.h"

enum class Answer { Yes, No };

// The keys that answer a question, each list concatenated key codes.
struct YesNoKeys {
  std::string_view yes;
  std::string_view no;
};

// J or N in either case: the questions that show "[J/N]" or "J / N".
inline constexpr YesNoKeys J_OR_N{"Jj", "Nn"};
// The same, and Esc as a no: the questions that guard a deletion.
inline constexpr YesNoKeys J_OR_N_OR_ESC{"Jj", "Nn\x1b"};

// Waits for one of the keys of the question; every other key is ignored.
Answer AskYesNo(Screen& screen, const YesNoKeys& keys);
