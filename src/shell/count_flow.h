// A cash count made on the screen: the count screen, the choice of what the difference becomes,
// the question of the protocol, then the count itself as the command line makes it.
#pragma once

#include <optional>
#include <string>

#include "files/change_log_file.h"
#include "ledger/ledger.h"
#include "shell/program.h"
#include "till/till_count.h"

// The count of month (read from origin's file) on p's screen; day as given with --tag, else
// the count's own rule. countedBy: the name the screen offers. nullopt when the user left
// the screen without counting: nothing was written then.
std::optional<CountResult> CountOnScreen(Program& p, const Ledger& month, const MonthOrigin& origin,
                                         std::optional<int> day, const std::string& countedBy);
