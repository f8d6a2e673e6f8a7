// The five-line booking table on the booking screen, its cursor marker, the page indicator
// and the status line.
#pragma once

#include <string_view>

#include "editor/editor_desk.h"

constexpr int TABLE_FIRST_ROW = 11;
constexpr int TABLE_LAST_ROW = 15;
constexpr int TABLE_LINES = 5;
constexpr int STATUS_ROW = 24;

void ShowTableRows(const EditorDesk& desk, int topBooking);
void ClearTableRow(const EditorDesk& desk, int row);
void ShowCursorMarker(const EditorDesk& desk);
void ShowLineNumber(const EditorDesk& desk);
void ShowPageIndicator(const EditorDesk& desk);
void ShowStatus(const EditorDesk& desk, std::string_view text);
void ClearStatus(const EditorDesk& desk);
// The booking shown on the top line: currentBooking - (cursorRow - 11).
int TopBooking(const EditorDesk& desk);
