// Turns the bytes a terminal sends for key presses into the program's key codes: UTF-8
// characters into code page 437 bytes, escape sequences of xterm, tmux/screen, PuTTY and the
// Linux console into extended keys. Pure: bytes in, key codes out, no terminal needed.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/terminal/keys.h"

class KeyDecoder {
 public:
  // A lone Esc is told apart from the start of a sequence only by the pause after it.
  static constexpr int LONE_ESC_MS = 20;
  // A sequence cut off for this long is dropped whole (a slow link may split it).
  static constexpr int BROKEN_SEQUENCE_MS = 150;

  void Feed(std::string_view bytes);
  // The input has paused: a pending lone Esc becomes the Esc key, any other unfinished
  // sequence or character is dropped.
  void Flush();

  bool HasKey() const { return !keys_.empty(); }
  KeyCode TakeKey();  // the oldest decoded key; empty when there is none
  void DropKeys() { keys_.clear(); }

  // Whether bytes wait for the rest of a sequence, and whether that is just one Esc.
  bool Pending() const { return state_ != State::Ground; }
  bool PendingLoneEsc() const { return state_ == State::Esc; }

 private:
  enum class State { Ground, Esc, Csi, CsiBracket, Ss3, Utf8, SkipUtf8 };

  void Byte(unsigned char b);
  void Ground(unsigned char b);
  void FinishCsi(unsigned char final);
  void FinishSs3(unsigned char final);
  void Emit(KeyCode key) { keys_.push_back(std::move(key)); }

  State state_ = State::Ground;
  std::string params_;         // parameter bytes of the sequence being read
  bool unusable_ = false;      // an intermediate byte or overlong parameters: no key of ours
  char32_t codePoint_ = 0;     // UTF-8 character being assembled
  char32_t minCodePoint_ = 0;  // below this the character was encoded overlong
  int utf8Left_ = 0;
  std::deque<KeyCode> keys_;
};
