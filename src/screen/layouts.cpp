#include "screen/layouts.h"

std::string DateText(const Date&) { return {}; }
void DrawMainScreen(Screen&, std::string_view, const Date&) {}
void DrawLedgerScreen(Screen&, std::string_view, const Date&) {}
void DrawTitleScreen(Screen&, std::string_view, int, const Date&) {}
