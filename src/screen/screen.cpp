/*
 * Forwards PollKey and ReadKey to the console, while the printing, colour and window calls have
 * empty bodies and leave the cells and the window stack as they are. ReadScreenChar gives a blank
 * for every position, so EditField returns an empty text on exit. WaitKey returns 1 at once, the
 * position of the first allowed key.
 */
#include "screen/screen.h"

void Screen::SetColours(int, int) {}
void Screen::ClearScreen() {}
void Screen::MoveCursor(int, int) {}
void Screen::PrintAt(int, int, std::string_view, int, int) {}
void Screen::PrintCentred(int, int, int, std::string_view, int, int) {}
std::uint8_t Screen::ReadScreenChar(int, int) const { return ' '; }
KeyCode Screen::PollKey() { return console.PollKey(); }
// The text screen goes along with the wait, whereas a poll passes nothing.
KeyCode Screen::ReadKey() { return console.WaitForKey(text); }
void Screen::DiscardTypedAhead() {}
int Screen::WaitKey(std::string_view) { return 1; }
void Screen::Beep() {}
void Screen::SetPalette(int) {}
void Screen::OpenWindow(int, int, int, int, int, int, int, int) {}
void Screen::CloseWindow() {}
void Screen::DrawWindow(int, int, int, int, int, int, int, int) {}
void Screen::ClearWindow() {}
void Screen::PrintWindowTitle(int, std::string_view, int, int) {}
void Screen::PrintInWindow(int, int, std::string_view, int, int) {}
void Screen::PrintCentredInWindow(int, std::string_view, int, int) {}
void Screen::FillBox(int, int, int, int, std::uint8_t, int, int) {}
void Screen::SaveScreenRect(int, int, int, int, int) {}
void Screen::RestoreScreenRect(int, int, int, int, int) {}
void Screen::RepaintListRow(int, int, int, int, int) {}
void Screen::PrintListPage(const std::vector<std::string>&, int, int, int) {}
