// Start-up, the main menu and the end of the program.
#pragma once

#include <string_view>

struct Program;

// Shown in the title bars of the main and booking screens and by --version.
constexpr std::string_view VERSION_TEXT = "V.1.5s";

// Runs the start-up steps and the main menu; returns when the program ends through menu key 5.
void StartProgram(Program& p);
// Start-up steps 1 to 11 (everything before the menu).
void StartUp(Program& p);
// STANDARD.FTS of the data directory as the function-key texts; all empty, and fileErrorFlag
// set, when it cannot be opened.
void LoadDefaultFunctionKeys(Program& p);
// The menu loop; returns after EndProgram.
void ShowMainMenu(Program& p);
// One menu pass up to the wait for a key: start directory, empty month, main screen.
void PrepareMenuPass(Program& p);
void EndProgram(Program& p);
