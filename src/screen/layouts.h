// The three full-screen backgrounds: main menu, booking screen, title screen.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "screen/screen.h"

// "Datum: 07.03.1994"
std::string DateText(const Date& date);

void DrawMainScreen(Screen& screen, std::string_view versionText, const Date& today);
void DrawLedgerScreen(Screen& screen, std::string_view versionText, const Date& today);
void DrawTitleScreen(Screen& screen, std::string_view title, int colour, const Date& today);
