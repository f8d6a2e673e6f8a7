#include "platform/printer/print_page_model.h"

#include <cstdlib>

namespace {

constexpr unsigned char CR = 13, LF = 10, FF = 12, SO = 14, DC4 = 20, ESC = 27;
// Rounding slack when the pitch does not divide an inch evenly.
constexpr float EPSILON = 1e-3F;

bool IsBlank(unsigned char c) {
  return c == ' ' || c == 0xFF;  // 255 is the no-break space
}

}  // namespace

void PrintPageModel::Feed(std::string_view bytes) {
  for (char ch : bytes) {
    if (exceeded_) return;
    const auto c = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::TEXT:
        Text(c);
        break;
      case State::ESCAPE:
        Escape(c);
        break;
      case State::PARAMETERISED:
        Parameterised(c);
        break;
      case State::VALUE:
        Value(c);
        break;
    }
  }
}

std::vector<PrintPage> PrintPageModel::Finish() {
  std::vector<PrintPage> pages = std::move(pages_);
  *this = PrintPageModel();
  return pages;
}

std::vector<PrintPage> PrintPageModel::TakeFinishedPages() {
  std::vector<PrintPage> finished;
  if (pages_.empty() || (pageOpen_ && pages_.size() == 1)) return finished;
  if (!pageOpen_) {
    finished.swap(pages_);
    return finished;
  }
  PrintPage open = std::move(pages_.back());
  pages_.pop_back();
  finished.swap(pages_);
  pages_.push_back(std::move(open));
  return finished;
}

void PrintPageModel::Text(unsigned char c) {
  if (c >= 32) {
    Print(c);
    return;
  }
  switch (c) {
    case CR:
      x_ = 0;
      break;
    case LF:
      doubleWidth_ = false;
      LineFeed();
      break;
    case FF:
      FormFeed();
      break;
    case SO:
      doubleWidth_ = true;
      break;
    case DC4:
      doubleWidth_ = false;
      break;
    case ESC:
      state_ = State::ESCAPE;
      break;
    default:
      break;  // prints nothing
  }
}

// After ESC: a PCL parameterised sequence (ESC, one of ! to /, ...), a two-byte sequence, or an
// ESC that stands alone and only the ESC is dropped.
void PrintPageModel::Escape(unsigned char c) {
  state_ = State::TEXT;
  if (c >= 0x21 && c <= 0x2F) {
    parameterChar_ = c;
    group_ = 0;
    value_.clear();
    state_ = State::PARAMETERISED;
  } else if (c >= 0x30 && c <= 0x7E) {
    if (c == '@' || c == 'E') Reset();
  } else {
    Text(c);
  }
}

// ESC ( s ...: the group letter is optional (ESC ( 8 U has none).
void PrintPageModel::Parameterised(unsigned char c) {
  state_ = State::VALUE;
  if (c >= 0x60 && c <= 0x7E) {
    group_ = c;
  } else {
    Value(c);
  }
}

// A value, then its parameter letter: lower case goes on with the next value of the same
// sequence, upper case ends it.
void PrintPageModel::Value(unsigned char c) {
  if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
    if (value_.size() < 16) value_ += static_cast<char>(c);
    return;
  }
  const bool goesOn = c >= 0x60 && c <= 0x7E;
  const bool ends = c >= 0x40 && c <= 0x5E;
  if (!goesOn && !ends) {
    state_ = State::TEXT;  // a broken sequence: drop it and take the byte as it is
    Text(c);
    return;
  }
  const unsigned char letter = goesOn ? static_cast<unsigned char>(c - 0x20) : c;
  if (parameterChar_ == '(' && group_ == 's' && letter == 'H') {
    const double pitch = std::strtod(value_.c_str(), nullptr);
    if (pitch >= 1 && pitch <= 100) pitchWidth_ = static_cast<float>(10.0 / pitch);
  }
  value_.clear();
  if (ends) state_ = State::TEXT;
}

void PrintPageModel::Print(unsigned char c) {
  const float width = pitchWidth_ * (doubleWidth_ ? 2.0F : 1.0F);
  if (x_ > 0 && x_ + width > PAGE_TENTHS + EPSILON) {
    LineFeed();
    x_ = 0;
  }
  if (!IsBlank(c)) {
    if (cells_ >= MAX_JOB_CELLS || (!pageOpen_ && pages_.size() >= MAX_JOB_PAGES)) {
      exceeded_ = true;
      return;
    }
    ++cells_;
    if (!pageOpen_) {
      pages_.emplace_back();
      pageOpen_ = true;
    }
    pages_.back().lines[static_cast<std::size_t>(line_)].push_back({c, x_, width});
  }
  x_ += width;
}

void PrintPageModel::LineFeed() {
  if (++line_ < PAGE_LINES) return;
  line_ = 0;
  pageOpen_ = false;
}

void PrintPageModel::FormFeed() {
  doubleWidth_ = false;
  line_ = 0;
  x_ = 0;
  pageOpen_ = false;
}

void PrintPageModel::Reset() {
  pitchWidth_ = 1;
  doubleWidth_ = false;
}
