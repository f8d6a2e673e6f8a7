#include "platform/terminal/key_decoder.h"

#include "platform/cp437.h"

namespace {

constexpr unsigned char ESC = 0x1B;
constexpr std::size_t MAX_PARAMS = 16;

bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsParam(unsigned char b) {
  return b >= 0x30 && b <= 0x3F;
}
bool IsIntermediate(unsigned char b) {
  return b >= 0x20 && b <= 0x2F;
}

// Continuation bytes that follow a UTF-8 lead byte, or -1 when b cannot start a character.
int Utf8Extra(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 1;
  if (b >= 0xE0 && b <= 0xEF) return 2;
  if (b >= 0xF0 && b <= 0xF4) return 3;
  return -1;
}

// The leading number of a parameter string ("15;2" gives 15), 0 when there is none.
int FirstNumber(const std::string& params) {
  int n = 0;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    if (n > 10000) break;
  }
  return n;
}

bool IsLowerArrow(unsigned char final) {
  return final >= 'a' && final <= 'd';
}
bool IsFunctionFinal(unsigned char final) {
  return final >= 'P' && final <= 'S';
}

// The keys that CSI and SS3 sequences share by their final byte: the arrows (in lower case the
// shifted ones of some terminals), Home, End and F1 to F4. Empty for any other byte.
KeyCode CursorKey(unsigned char final) {
  switch (final) {
    case 'A':
    case 'a':
      return keys::kUp;
    case 'B':
    case 'b':
      return keys::kDown;
    case 'C':
    case 'c':
      return keys::kRight;
    case 'D':
    case 'd':
      return keys::kLeft;
    case 'H':
      return keys::kHome;
    case 'F':
      return keys::kEnd;
    default:
      if (IsFunctionFinal(final)) return keys::F(final - 'P' + 1);
      return {};
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes) {
  for (char c : bytes) Byte(static_cast<unsigned char>(c));
}

void KeyDecoder::Flush() {
  if (state_ == State::Esc) Emit(keys::kEsc);
  state_ = State::Ground;
}

KeyCode KeyDecoder::TakeKey() {
  if (keys_.empty()) return {};
  KeyCode key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::Byte(unsigned char b) {
  switch (state_) {
    case State::Ground:
      Ground(b);
      return;

    case State::Esc:
      if (b == '[') {
        state_ = State::Csi;
        params_.clear();
        unusable_ = false;
      } else if (b == 'O') {
        state_ = State::Ss3;
        params_.clear();
        unusable_ = false;
      } else if (b == ESC) {
        Emit(keys::kEsc);  // Esc pressed twice; the second may still start a sequence
      } else if (Utf8Extra(b) > 0) {
        // Alt with a non-ASCII character: no key of ours, swallow the whole character.
        utf8Left_ = Utf8Extra(b);
        state_ = State::SkipUtf8;
      } else {
        if (b == 'f' || b == 'F') Emit(keys::kAltF);
        state_ = State::Ground;  // any other Alt combination is swallowed
      }
      return;

    case State::Csi:
    case State::Ss3:
      if (state_ == State::Csi && b == '[' && params_.empty() && !unusable_) {
        state_ = State::CsiBracket;
      } else if (IsParam(b)) {
        if (params_.size() < MAX_PARAMS) {
          params_.push_back(static_cast<char>(b));
        } else {
          unusable_ = true;
        }
      } else if (IsIntermediate(b)) {
        unusable_ = true;
      } else if (IsFinal(b)) {
        State was = state_;
        state_ = State::Ground;
        if (!unusable_) {
          if (was == State::Csi) {
            FinishCsi(b);
          } else {
            FinishSs3(b);
          }
        }
      } else {
        // A control or non-ASCII byte breaks the sequence; it goes with it, except an Esc,
        // which starts the next one.
        state_ = b == ESC ? State::Esc : State::Ground;
      }
      return;

    case State::CsiBracket:
      // The Linux console's F1 to F5: ESC [ [ A .. ESC [ [ E.
      if (b >= 'A' && b <= 'E') Emit(keys::F(b - 'A' + 1));
      state_ = b == ESC ? State::Esc : State::Ground;
      return;

    case State::Utf8:
    case State::SkipUtf8:
      if ((b & 0xC0) != 0x80) {
        // Cut short: the broken character is dropped, the byte starts afresh.
        state_ = State::Ground;
        Ground(b);
        return;
      }
      codePoint_ = (codePoint_ << 6) | (b & 0x3F);
      if (--utf8Left_ > 0) return;
      if (state_ == State::Utf8) {
        char32_t cp = codePoint_;
        bool sound = cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF) && cp >= minCodePoint_;
        int byte = sound ? cp437::FromUnicode(cp) : -1;
        // Pictures of the control range would come out as control codes: not keys.
        if (byte >= 0x20 && byte != 0x7F) Emit(KeyCode(1, static_cast<char>(byte)));
      }
      state_ = State::Ground;
      return;
  }
}

void KeyDecoder::Ground(unsigned char b) {
  if (b == ESC) {
    state_ = State::Esc;
  } else if (b == '\r' || b == '\n') {
    // Enter sends CR; the keypad's Enter comes as LF from some terminals (tmux outside
    // keypad mode), so LF is Enter as well.
    Emit(keys::kEnter);
  } else if (b == 0x08 || b == 0x7F) {
    Emit(keys::kBackspace);
  } else if (b == '\t') {
    Emit(keys::kTab);
  } else if (b >= 0x20 && b < 0x7F) {
    Emit(KeyCode(1, static_cast<char>(b)));
  } else if (int extra = Utf8Extra(b); extra > 0) {
    utf8Left_ = extra;
    codePoint_ = b & (0x3F >> extra);
    minCodePoint_ = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    state_ = State::Utf8;
  }
  // Every other control byte and every stray continuation byte is dropped.
}

void KeyDecoder::FinishCsi(unsigned char final) {
  // Private markers (<, =, >, ?) start reports and mouse events, never keys.
  if (!params_.empty() && params_[0] >= '<') return;
  if (KeyCode key = CursorKey(final); !key.empty()) {
    // Arrows come with or without modifiers (ESC [ 1 ; 5 A), shifted ones without. F1 to F4 may
    // be modified (ESC [ 1 ; 2 P); other numbers make it a cursor report.
    const bool parametersFit =
        IsFunctionFinal(final) ? FirstNumber(params_) == 1 : !IsLowerArrow(final);
    if (params_.empty() || parametersFit) Emit(key);
    return;
  }
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@':
      break;
    default:
      return;
  }
  int n = FirstNumber(params_);
  switch (n) {
    case 1:
    case 7:
      Emit(keys::kHome);
      return;
    case 2:
      Emit(keys::kIns);
      return;
    case 3:
      Emit(keys::kDel);
      return;
    case 4:
    case 8:
      Emit(keys::kEnd);
      return;
    case 5:
      Emit(keys::kPgUp);
      return;
    case 6:
      Emit(keys::kPgDn);
      return;
    default:
      break;
  }
  if (n >= 11 && n <= 15) Emit(keys::F(n - 10));
  if (n >= 17 && n <= 21) Emit(keys::F(n - 11));
  // F11, F12 and the rest have no key of ours.
}

void KeyDecoder::FinishSs3(unsigned char final) {
  if (final >= 'p' && final <= 'y') {  // keypad digits in application mode
    Emit(KeyCode(1, static_cast<char>('0' + (final - 'p'))));
    return;
  }
  if (KeyCode key = CursorKey(final); !key.empty()) {
    Emit(key);
    return;
  }
  switch (final) {
    case 'M':
      Emit(keys::kEnter);
      return;
    case 'j':
      Emit("*");
      return;
    case 'k':
      Emit("+");
      return;
    case 'l':
      Emit(",");
      return;
    case 'm':
      Emit("-");
      return;
    case 'n':
      Emit(".");
      return;
    case 'o':
      Emit("/");
      return;
    case 'X':
      Emit("=");
      return;
    default:
      return;
  }
}
