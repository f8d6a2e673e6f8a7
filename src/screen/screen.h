// Text output, key waiting, the window stack and the palette: the toolkit every screen of the
// program is drawn with. Coordinates are 1-based (rows 1-25, columns 1-80); colours are DOS
// colour numbers (foreground 0-15, +16 blinks; background 0-7).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/console.h"
#include "platform/terminal/text_screen.h"

constexpr int MAX_WINDOWS = 2;

// Position (from 1) of key in a list of concatenated key codes, or 0. The list is read key by
// key, so a typed character never matches the scan-code byte of an extended key in it.
int FindKey(std::string_view keyList, std::string_view key);

// Frames: odd styles draw top and bottom in half blocks, even ones in full blocks; 3 and 4 add
// the sides.
enum FrameStyle : int {
  FRAME_NONE = 0,
  FRAME_HALF = 1,
  FRAME_FULL = 2,
  FRAME_HALF_SIDES = 3,
  FRAME_FULL_SIDES = 4,
};

// Where a window's shadow falls; the negative values draw it in grey for monochrome screens.
enum Shadow : int16_t {
  SHADOW_NONE = 0,
  SHADOW_LEFT = 1,
  SHADOW_RIGHT = 2,
  SHADOW_LEFT_GREY = -1,
  SHADOW_RIGHT_GREY = -2,
};

// Where a title sits on a window's frame.
enum TitlePosition : int {
  TITLE_TOP_LEFT = 1,
  TITLE_TOP_CENTRE = 2,
  TITLE_TOP_RIGHT = 3,
  TITLE_BOTTOM_LEFT = 4,
  TITLE_BOTTOM_CENTRE = 5,
  TITLE_BOTTOM_RIGHT = 6,
};

struct Palette {
  int16_t black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6, white = 7,
          grey = 8, lightBlue = 9, lightGreen = 10, lightCyan = 11, lightRed = 12,
          lightMagenta = 13, yellow = 14, brightWhite = 15;
  Shadow shadow = SHADOW_RIGHT;
};

struct WindowEntry {
  int16_t top = 0, left = 0, height = 0, width = 0, fg = 0, bg = 0;
  Shadow shadow = SHADOW_NONE;
  std::array<std::vector<Cell>, SCREEN_ROWS> savedRows;  // saved row k at index k-1
};

class Screen {
 public:
  explicit Screen(Console& console) : console(console) {}

  Console& console;
  TextScreen text;
  Palette palette;
  int16_t windowLevel = 0;
  std::array<WindowEntry, MAX_WINDOWS> windows;  // entry n at index n-1
  // Opens refused because the stack was full; their CloseWindow calls are passed over.
  int16_t refusedWindows = 0;

  // --- text output and keys ---
  void SetColours(int fg, int bg);
  void ClearScreen();  // every cell a blank in the current colours
  void MoveCursor(int row, int col);
  void PrintAt(int row, int col, std::string_view text, int fg, int bg);
  void PrintCentred(int row, int leftCol, int rightCol, std::string_view text, int fg, int bg);
  std::uint8_t ReadScreenChar(int row, int col) const;
  KeyCode PollKey();
  KeyCode ReadKey();  // shows the screen and blocks until a key arrives
  void DiscardTypedAhead();
  // Waits for one of the keys of allowed (concatenated key codes) and returns its position,
  // counted from 1; every other key is ignored.
  int WaitKey(std::string_view allowed);
  void Beep();

  // --- palette and windows ---
  void SetPalette(int isColour);
  void OpenWindow(int top, int left, int height, int width, int fg, int bg, FrameStyle frameStyle,
                  Shadow shadow);
  void CloseWindow();
  void DrawWindow(int top, int left, int height, int width, int fg, int bg, FrameStyle frameStyle,
                  Shadow shadow);
  void ClearWindow();
  void PrintWindowTitle(TitlePosition position, std::string_view text, int fg, int bg);
  void PrintInWindow(int row, int col, std::string_view text, int fg, int bg);
  void PrintCentredInWindow(int row, std::string_view text, int fg, int bg);
  void FillBox(int top, int left, int height, int width, std::uint8_t charCode, int fg, int bg);
  void SaveScreenRect(int top, int left, int height, int width, int level);
  void RestoreScreenRect(int top, int left, int height, int width, int level);
  void RepaintListRow(int top, int left, int row, int fg, int bg);
  // names indexed from 1: names[0] is unused.
  void PrintListPage(const std::vector<std::string>& names, int first, int fg, int bg);
};
