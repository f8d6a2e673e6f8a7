/*
 * Checks when a window guard takes its window off the screen: at the end of its scope, earlier
 * when told to, and not at all when an exception leaves the scope. Copies of the screen's text,
 * taken at known points, are compared row by row with what is there later.
 */
#include "screen/window_guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/test_console.h"

namespace {

class WindowGuardTest : public ::testing::Test {
 protected:
  TestConsole console;
  Screen s{console};

  void ExpectScreen(const TextScreen& expected) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) ASSERT_EQ(s.text.RowCells(r), expected.RowCells(r)) << r;
  }
};

TEST_F(WindowGuardTest, ClosesOnceAtTheEndOfItsScopeOrWhenAsked) {
  s.PrintAt(7, 12, "darunter", 7, 0);
  const TextScreen before = s.text;
  WindowGuard outer(s, 3, 5, 10, 40, 15, 1, FRAME_HALF_SIDES, SHADOW_RIGHT);
  const TextScreen withOuter = s.text;
  // With early set, the guard's end comes after Close; closing twice would take the outer window
  // too and leave level 0.
  for (bool early : {false, true}) {
    {
      WindowGuard inner(s, 6, 10, 5, 30, 14, 4, FRAME_HALF_SIDES, SHADOW_RIGHT);
      EXPECT_EQ(s.windowLevel, 2);
      if (early) {
        inner.Close();
        EXPECT_EQ(s.windowLevel, 1);
      }
    }
    // Closed once: the outer window is still there, as it was drawn.
    EXPECT_EQ(s.windowLevel, 1) << early;
    ExpectScreen(withOuter);
  }
  outer.Close();
  EXPECT_EQ(s.windowLevel, 0);
  ExpectScreen(before);
}

TEST_F(WindowGuardTest, UnwindingLeavesTheWindowAsItStands) {
  TextScreen drawn;
  try {
    WindowGuard window(s, 22, 1, 3, 79, 15, 4, FRAME_HALF_SIDES, SHADOW_NONE);
    s.PrintAt(24, 5, "System Fehler 7", 15, 4);
    drawn = s.text;
    throw std::runtime_error("Ende");
  } catch (const std::runtime_error&) {
  }
  // The message drawn before the throw is still on the screen.
  EXPECT_EQ(s.windowLevel, 1);
  ExpectScreen(drawn);
}

}  // namespace
