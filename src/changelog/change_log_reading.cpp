#include "changelog/change_log_reading.h"

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "changelog/log_hash.h"
#include "changelog/log_schema.h"
#include "platform/cp437.h"

namespace {

using Json = nlohmann::json;

constexpr std::size_t HASH_HEX_DIGITS = 64;

// UTF-8 of the log back to code page 437; nullopt for a character the code page lacks.
std::optional<std::string> TextOfLog(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t cp = cp437::DecodeUtf8(utf8, i);
    const int byte = cp == 0 ? 0 : cp437::FromUnicode(cp);
    if (byte < 0) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

// What a member's value was, as far as a record asks.
enum class Shape : uint8_t { Missing, Integer, String, Object, Array, Other };

struct Value {
  Shape shape = Shape::Missing;
  int64_t integer = 0;
  std::string text;
};

using namespace log_schema;

// The schema's names held in this file, so that the look-up of a key compares with constants.
constexpr std::array<std::string_view, MEMBER_NAMES.size()> TOP_KEYS = MEMBER_NAMES;
constexpr std::array<std::string_view, FIELD_NAMES.size()> INNER_KEYS = FIELD_NAMES;

using Fields = std::array<Value, FIELD_NAMES.size()>;

constexpr int NONE = -1;

template <std::size_t N>
int IndexOf(const std::array<std::string_view, N>& keys, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return NONE;
}

// The members that may hold an object: their fields are kept in a slot of their own.
int ObjectSlot(int member) {
  switch (member) {
    case HEADER:
      return 0;
    case BOOKING:
      return 1;
    case OLD:
      return 2;
    case NEW:
      return 3;
    default:
      return NONE;
  }
}

template <typename Int>
bool ReadInt(const Value& v, Int& out) {
  if (v.shape != Shape::Integer) return false;
  if (v.integer < std::numeric_limits<Int>::min() || v.integer > std::numeric_limits<Int>::max())
    return false;
  out = static_cast<Int>(v.integer);
  return true;
}

bool ReadUtf8(Value& v, std::string& out) {
  if (v.shape != Shape::String) return false;
  out = std::move(v.text);
  return true;
}

bool ReadText(const Value& v, std::string& out) {
  if (v.shape != Shape::String) return false;
  auto text = TextOfLog(v.text);
  if (!text) return false;
  out = std::move(*text);
  return true;
}

bool ReadHeader(const Value& member, const Fields& f, MonthHeader& h) {
  return member.shape == Shape::Object && ReadText(f[ACCOUNT], h.accountName) &&
         ReadInt(f[FIRST_PAGE], h.firstPage) && ReadText(f[MONTH], h.monthName) &&
         ReadText(f[YEAR], h.year) && ReadInt(f[OPENING_BALANCE], h.openingBalance);
}

bool ReadBookingFields(const Fields& f, Booking& b) {
  return ReadInt(f[AMOUNT], b.amount) && ReadInt(f[BALANCE], b.balance) && ReadInt(f[DAY], b.day) &&
         ReadText(f[TEXT], b.text);
}

void Clear(Fields& fields) {
  for (Value& v : fields) v.shape = Shape::Missing;
}

// Takes the parser's events for one line and keeps the members a record is made of. A
// member given twice starts afresh at its second key: the last one counts. Values nested
// deeper than a record looks are skipped, their member marked as no value it could use.
class RecordReader {
 public:
  // Ready for the next line. The fields of a nested object are cleared when it starts.
  void Reset() {
    context_.size = 0;
    skip_ = 0;
    pendingTop_ = NONE;
    pendingInner_ = NONE;
    for (Value& v : top_) v.shape = Shape::Missing;
    bookings_.clear();
    elements_ = 0;
    elementsAreBookings_ = true;
    pieces_.clear();
    piecesAreCounts_ = true;
    receipts_.clear();
    inReceipts_ = false;
    receiptsAreTexts_ = true;
  }

  bool null() { return Scalar(Shape::Other, 0); }
  bool boolean(bool) { return Scalar(Shape::Other, 0); }
  bool number_integer(Json::number_integer_t v) { return Scalar(Shape::Integer, v); }
  bool number_unsigned(Json::number_unsigned_t v) {
    // A number beyond the signed range is no amount: cast, 2^64 - 120 would read as -120.
    if (v > static_cast<Json::number_unsigned_t>(std::numeric_limits<int64_t>::max()))
      return Scalar(Shape::Other, 0);
    return Scalar(Shape::Integer, static_cast<int64_t>(v));
  }
  bool number_float(Json::number_float_t, const Json::string_t&) { return Scalar(Shape::Other, 0); }
  bool binary(Json::binary_t&) { return Scalar(Shape::Other, 0); }
  bool string(Json::string_t& s) {
    if (skip_ == 0 && inReceipts_ && context_.back() == Context::Array) {
      if (receipts_.size() <= MAX_BOOKINGS) receipts_.push_back(s);
      return true;
    }
    Value* v = nullptr;
    if (!Scalar(Shape::String, 0, &v)) return false;
    if (v) v->text.assign(s);
    return true;
  }

  bool key(Json::string_t& k) {
    if (skip_ > 0) return true;
    if (context_.back() == Context::Top) {
      pendingTop_ = IndexOf(TOP_KEYS, k);
      if (pendingTop_ != NONE) top_[static_cast<std::size_t>(pendingTop_)].shape = Shape::Missing;
    } else {
      pendingInner_ = IndexOf(INNER_KEYS, k);
      if (pendingInner_ != NONE)
        InnerFields()[static_cast<std::size_t>(pendingInner_)].shape = Shape::Missing;
    }
    return true;
  }

  bool start_object(std::size_t) {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (context_.empty()) {
      context_.push_back(Context::Top);
      return true;
    }
    switch (context_.back()) {
      case Context::Top: {
        const int slot = ObjectSlot(pendingTop_);
        if (pendingTop_ != NONE) top_[static_cast<std::size_t>(pendingTop_)].shape = Shape::Object;
        if (slot == NONE) {
          ++skip_;
          return true;
        }
        nested_ = &objects_[static_cast<std::size_t>(slot)];
        Clear(*nested_);
        pendingInner_ = NONE;
        context_.push_back(Context::Nested);
        return true;
      }
      case Context::Array:
        if (inReceipts_) {
          receiptsAreTexts_ = false;
          ++skip_;
          return true;
        }
        ++elements_;
        Clear(element_);
        pendingInner_ = NONE;
        context_.push_back(Context::Element);
        return true;
      case Context::Pieces:
        piecesAreCounts_ = false;
        ++skip_;
        return true;
      case Context::Nested:
      case Context::Element:
        MarkInner(Shape::Other);
        ++skip_;
        return true;
    }
    return false;
  }

  bool end_object() {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    const Context ended = context_.back();
    context_.pop_back();
    if (ended == Context::Element && elementsAreBookings_ && elements_ <= MAX_BOOKINGS) {
      Booking b;
      if (ReadBookingFields(element_, b)) {
        bookings_.push_back(std::move(b));
      } else {
        elementsAreBookings_ = false;
      }
    }
    return true;
  }

  bool start_array(std::size_t) {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (context_.empty()) return false;  // no object: no record, whatever follows
    switch (context_.back()) {
      case Context::Top:
        if (pendingTop_ != NONE) top_[static_cast<std::size_t>(pendingTop_)].shape = Shape::Array;
        if (pendingTop_ == PIECES) {
          pieces_.clear();
          piecesAreCounts_ = true;
          context_.push_back(Context::Pieces);
          return true;
        }
        if (pendingTop_ == RECEIPTS) {
          receipts_.clear();
          receiptsAreTexts_ = true;
          inReceipts_ = true;
          context_.push_back(Context::Array);
          return true;
        }
        if (pendingTop_ != BOOKINGS) {
          ++skip_;
          return true;
        }
        inReceipts_ = false;
        bookings_.clear();
        elements_ = 0;
        elementsAreBookings_ = true;
        context_.push_back(Context::Array);
        return true;
      case Context::Pieces:
        piecesAreCounts_ = false;
        ++skip_;
        return true;
      case Context::Array:
        NoBookingOrReceipt();
        ++skip_;
        return true;
      case Context::Nested:
      case Context::Element:
        MarkInner(Shape::Other);
        ++skip_;
        return true;
    }
    return false;
  }

  bool end_array() {
    if (skip_ > 0) {
      --skip_;
    } else {
      context_.pop_back();
      inReceipts_ = false;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  // The record from the members read; the parse must have gone through.
  std::optional<LogLine> Record(const CutMembers& cut) {
    LogLine out;
    std::string kind;
    if (!ReadInt(top_[NUMBER], out.number) || !ReadUtf8(top_[TIME], out.time) ||
        !ReadUtf8(top_[USER], out.user) || !ReadUtf8(top_[KIND], kind))
      return std::nullopt;
    if (cut.previous) {
      out.previous = std::string(*cut.previous);
    } else if (!ReadUtf8(top_[PREVIOUS], out.previous)) {
      return std::nullopt;
    }
    if (cut.hash) {
      out.hash = std::string(*cut.hash);
    } else if (!ReadUtf8(top_[HASH], out.hash)) {
      return std::nullopt;
    }
    const std::optional<RecordKind> known = KindOfWord(kind);
    if (!known) return std::nullopt;
    out.record.kind = *known;
    if (!ReadKindFields(out.record)) return std::nullopt;
    if (out.hash.size() != HASH_HEX_DIGITS) return std::nullopt;
    return out;
  }

 private:
  enum class Context : uint8_t { Top, Nested, Array, Element, Pieces };
  struct Stack {
    std::array<Context, 3> at{};
    std::size_t size = 0;
    bool empty() const { return size == 0; }
    Context back() const { return at[size - 1]; }
    void push_back(Context c) { at[size++] = c; }
    void pop_back() { --size; }
  };

  // An element of the bookings or the receipt numbers that is none.
  void NoBookingOrReceipt() {
    if (inReceipts_) {
      receiptsAreTexts_ = false;
    } else {
      ++elements_;
      elementsAreBookings_ = false;
    }
  }

  Fields& InnerFields() { return context_.back() == Context::Element ? element_ : *nested_; }

  void MarkInner(Shape shape) {
    if (pendingInner_ != NONE) InnerFields()[static_cast<std::size_t>(pendingInner_)].shape = shape;
  }

  // A value that is no object or array; target, when given, receives where it went.
  bool Scalar(Shape shape, int64_t integer, Value** target = nullptr) {
    if (skip_ > 0) return true;
    if (context_.empty()) return false;  // no object: no record
    Value* v = nullptr;
    switch (context_.back()) {
      case Context::Top:
        if (pendingTop_ != NONE) v = &top_[static_cast<std::size_t>(pendingTop_)];
        break;
      case Context::Nested:
      case Context::Element:
        if (pendingInner_ != NONE) v = &InnerFields()[static_cast<std::size_t>(pendingInner_)];
        break;
      case Context::Array:
        NoBookingOrReceipt();
        break;
      case Context::Pieces:
        if (shape == Shape::Integer && pieces_.size() < DENOMINATION_COUNT) {
          pieces_.push_back(integer);
        } else {
          piecesAreCounts_ = false;
        }
        break;
    }
    if (v) {
      v->shape = shape;
      v->integer = integer;
    }
    if (target) *target = v;
    return true;
  }

  const Fields& ObjectOf(int member) const {
    return objects_[static_cast<std::size_t>(ObjectSlot(member))];
  }
  bool Header(int member, MonthHeader& h) const {
    return ReadHeader(top_[static_cast<std::size_t>(member)], ObjectOf(member), h);
  }
  bool OneBooking(int member, ::Booking& b) const {
    return top_[static_cast<std::size_t>(member)].shape == Shape::Object &&
           ReadBookingFields(ObjectOf(member), b);
  }
  // The pieces of a cash count: one whole number from 0 on for each denomination.
  bool CountedPieces(Pieces& out) const {
    if (top_[PIECES].shape != Shape::Array || !piecesAreCounts_ ||
        pieces_.size() != DENOMINATION_COUNT)
      return false;
    for (std::size_t k = 0; k < DENOMINATION_COUNT; ++k) {
      if (pieces_[k] < 0) return false;
      out[k] = pieces_[k];
    }
    return true;
  }
  bool Bookings(std::vector<::Booking>& out) {
    if (top_[BOOKINGS].shape != Shape::Array || elements_ > MAX_BOOKINGS || !elementsAreBookings_)
      return false;
    out = std::move(bookings_);
    return true;
  }

  // One member of the record's kind, read as the kind holds it.
  bool ReadMember(ChangeRecord& r, Member m) {
    const bool header = r.kind == RecordKind::HeaderEdit;
    switch (m) {
      case HEADER:
        return Header(HEADER, r.header);
      case BOOKINGS:
        if (r.kind == RecordKind::Saved) return ReadInt(top_[BOOKINGS], r.bookingCount);
        return Bookings(r.bookings);
      case ORIGIN:
      case FILE_NAME:
        return ReadText(top_[m], r.fileName);
      case POSITION:
        return ReadInt(top_[POSITION], r.position);
      case BOOKING:
        return OneBooking(BOOKING, r.booking);
      case OLD:
        return header ? Header(OLD, r.oldHeader) : OneBooking(OLD, r.oldBooking);
      case NEW:
        return header ? Header(NEW, r.header) : OneBooking(NEW, r.booking);
      case SHA256:
        return ReadUtf8(top_[SHA256], r.sha256);
      case CLOSING_BALANCE:
        return ReadInt(top_[CLOSING_BALANCE], r.closingBalance);
      case EVENT: {
        std::string word;
        if (!ReadUtf8(top_[EVENT], word)) return false;
        const std::optional<RecordKind> event = KindOfWord(word);
        if (!event) return false;
        r.event = *event;
        return true;
      }
      case MONTH_HEAD:
        return ReadUtf8(top_[MONTH_HEAD], r.monthHead);
      case PREVIOUS_MONTH:
        return ReadUtf8(top_[PREVIOUS_MONTH], r.previousMonthHead);
      case COUNT_DAY:
        return ReadInt(top_[COUNT_DAY], r.cashCount.day);
      case PIECES:
        return CountedPieces(r.cashCount.pieces);
      case COUNTED:
        return ReadInt(top_[COUNTED], r.cashCount.counted);
      case BOOK_BALANCE:
        return ReadInt(top_[BOOK_BALANCE], r.cashCount.bookBalance);
      case COUNTED_BY:
        return ReadUtf8(top_[COUNTED_BY], r.cashCount.countedBy);
      case SECOND_PERSON:
        return ReadUtf8(top_[SECOND_PERSON], r.cashCount.secondPerson);
      case RECEIPT:
        return ReadUtf8(top_[RECEIPT], r.receipt);
      case RECEIPTS:
        if (top_[RECEIPTS].shape != Shape::Array || !receiptsAreTexts_ ||
            receipts_.size() != r.bookings.size())
          return false;
        r.receipts = std::move(receipts_);
        return true;
      case RECEIPT_COUNT:
        return ReadInt(top_[RECEIPT_COUNT], r.lastReceipt) && r.lastReceipt >= 0;
      case SIZE:
        return ReadInt(top_[SIZE], r.size) && r.size >= 0;
      case ORIGINAL_NAME:
        return ReadUtf8(top_[ORIGINAL_NAME], r.originalName);
      default:
        return false;  // the line's own members are no member of a kind
    }
  }

  bool ReadKindFields(ChangeRecord& r) {
    const KindSchema& kind = KindSchemaOf(r.kind);
    for (std::size_t i = 0; i < kind.memberCount; ++i) {
      if (!ReadMember(r, kind.members[i])) return false;
    }
    // A later member may be missing (a log written before it), but not be something else.
    const std::optional<Member> later = LaterMemberOf(r.kind);
    return !later || top_[*later].shape == Shape::Missing || ReadMember(r, *later);
  }

  // The objects and the array a record looks into: the line, a nested object or the
  // bookings, and one booking of them.
  Stack context_;
  std::size_t skip_ = 0;  // depth inside a value no record looks into
  int pendingTop_ = NONE;
  int pendingInner_ = NONE;
  std::array<Value, MEMBER_NAMES.size()> top_;
  std::array<Fields, 4> objects_;  // the members ObjectSlot names
  Fields* nested_ = nullptr;
  Fields element_;  // the element of the bookings being read
  std::vector<::Booking> bookings_;
  std::size_t elements_ = 0;
  bool elementsAreBookings_ = true;
  std::vector<int64_t> pieces_;  // of a cash count, as far as they are counts
  bool piecesAreCounts_ = true;
  std::vector<std::string> receipts_;  // the receipt numbers of a whole month, being read
  bool inReceipts_ = false;
  bool receiptsAreTexts_ = true;
};

}  // namespace

std::optional<LogLine> ReadRecordObject(std::string_view json, const CutMembers& cut) {
  // The parser would step over a byte order mark; a line of the log starts with its brace.
  if (json.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // One reader for every line of the thread: its values keep their room from line to line.
  thread_local RecordReader reader;
  reader.Reset();
  if (!Json::sax_parse(json.data(), json.data() + json.size(), &reader)) return std::nullopt;
  return reader.Record(cut);
}

std::optional<LogLine> ParseRecordLine(std::string_view line) {
  return ReadRecordObject(line);
}

CheckedLine CheckLine(std::string_view line, std::string_view previous) {
  constexpr std::string_view PREVIOUS_MEMBER = MemberOpening<PREVIOUS>::TEXT;
  CheckedLine out;
  const std::optional<HashCut> cut = CutAtHash(line);
  if (!cut) return out;
  out.hashes = LineHashes{Sha256HexOf({cut->covered, "}"}), std::string(cut->stated)};
  if (out.hashes->computed != out.hashes->stated) {
    out.line = ReadRecordObject(line);
    return out;
  }
  // A member of hex digits that closes the line's object comes after a complete member of
  // it: the line reads as a record exactly when it does without that member, and with the
  // member's value. So the reader is spared the hash the line names, and the hash before
  // when the line names the one it should (the two longest values of a line).
  CutMembers members{cut->stated, std::nullopt};
  std::string_view rest = cut->covered;
  bool hex = true;
  for (char c : previous) {
    hex &= static_cast<unsigned char>(c - '0') < 10 || static_cast<unsigned char>(c - 'a') < 6;
  }
  if (hex && rest.ends_with('"') && rest.substr(0, rest.size() - 1).ends_with(previous) &&
      rest.substr(0, rest.size() - 1 - previous.size()).ends_with(PREVIOUS_MEMBER)) {
    rest.remove_suffix(PREVIOUS_MEMBER.size() + previous.size() + 1);
    members.previous = previous;
  }
  thread_local std::string json;
  json.assign(rest);
  json += '}';
  out.line = ReadRecordObject(json, members);
  return out;
}
