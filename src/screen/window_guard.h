// A window of the stack that is closed when its scope ends, or earlier by Close. Unwinding
// leaves it open: a fatal error or a signal ends the run with the screen as it stood, the
// error line included, and nothing is redrawn on the way out.
#pragma once

#include <exception>

#include "screen/screen.h"

class WindowGuard {
 public:
  WindowGuard(Screen& screen, int top, int left, int height, int width, int fg, int bg,
              FrameStyle frameStyle, Shadow shadow)
      : screen_(&screen), exceptions_(std::uncaught_exceptions()) {
    screen.OpenWindow(top, left, height, width, fg, bg, frameStyle, shadow);
  }
  WindowGuard(const WindowGuard&) = delete;
  WindowGuard& operator=(const WindowGuard&) = delete;
  ~WindowGuard() {
    if (std::uncaught_exceptions() == exceptions_) Close();
  }

  // Closes the window now; the end of the scope then closes nothing more.
  void Close() {
    if (screen_ == nullptr) return;
    Screen* screen = screen_;
    screen_ = nullptr;
    screen->CloseWindow();
  }

 private:
  Screen* screen_;
  int exceptions_;
};
