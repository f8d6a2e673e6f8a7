// The five-line booking table on the booking screen, its cursor marker, the page indicator
// and the status line.
#pragma once

#include <string_view>

struct Program;

constexpr int TABLE_FIRST_ROW = 11;
constexpr int TABLE_LAST_ROW = 15;
constexpr int TABLE_LINES = 5;
constexpr int STATUS_ROW = 24;

void ShowTableRows(Program& p, int topBooking);
void ClearTableRow(Program& p, int row);
void ShowCursorMarker(Program& p);
void ShowLineNumber(Program& p);
void ShowPageIndicator(Program& p);
void ShowStatus(Program& p, std::string_view text);
void ClearStatus(Program& p);
// The booking shown on the top line: currentBooking - (cursorRow - 11).
int TopBooking(const Program& p);
