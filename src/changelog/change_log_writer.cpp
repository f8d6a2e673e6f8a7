#include "changelog/change_log_writer.h"

#include <nlohmann/json.hpp>

#include "changelog/log_hash.h"
#include "changelog/log_schema.h"
#include "platform/cp437.h"

namespace {

using namespace log_schema;
using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Code page 437 to UTF-8 and back, one to one: every byte as its glyph, and NUL as U+0000
// (the glyph table shows it as a blank, which would not come back).
std::string LogText(std::string_view cp437Text) {
  std::string out;
  out.reserve(cp437Text.size());
  for (unsigned char byte : cp437Text) {
    if (byte == 0) {
      out += '\0';
    } else {
      out += cp437::GlyphUtf8(byte);
    }
  }
  return out;
}

// The member names are literals of the schema: their data ends in a NUL.
template <typename Name>
OrderedJson& At(OrderedJson& j, Name name) {
  return j[NameOf(name).data()];
}

OrderedJson HeaderJson(const MonthHeader& h) {
  OrderedJson j;
  for (Field f : HEADER_FIELDS) {
    OrderedJson& v = At(j, f);
    switch (f) {
      case ACCOUNT:
        v = LogText(h.accountName);
        break;
      case FIRST_PAGE:
        v = h.firstPage;
        break;
      case MONTH:
        v = LogText(h.monthName);
        break;
      case YEAR:
        v = LogText(h.year);
        break;
      default:
        v = h.openingBalance;
        break;
    }
  }
  return j;
}

OrderedJson BookingJson(const Booking& b) {
  OrderedJson j;
  for (Field f : BOOKING_FIELDS) {
    OrderedJson& v = At(j, f);
    switch (f) {
      case AMOUNT:
        v = b.amount;
        break;
      case BALANCE:
        v = b.balance;
        break;
      case DAY:
        v = b.day;
        break;
      default:
        v = LogText(b.text);
        break;
    }
  }
  return j;
}

OrderedJson BookingsJson(const std::vector<Booking>& bookings) {
  OrderedJson list = OrderedJson::array();
  for (const Booking& b : bookings) list.push_back(BookingJson(b));
  return list;
}

// The value of one member of the record's kind.
OrderedJson KindMember(const ChangeRecord& r, Member m) {
  const bool header = r.kind == RecordKind::HeaderEdit;
  switch (m) {
    case HEADER:
      return HeaderJson(r.header);
    case BOOKINGS:
      if (r.kind == RecordKind::Saved) return r.bookingCount;
      return BookingsJson(r.bookings);
    case ORIGIN:
    case FILE_NAME:
      return LogText(r.fileName);
    case POSITION:
      return r.position;
    case BOOKING:
      return BookingJson(r.booking);
    case OLD:
      return header ? HeaderJson(r.oldHeader) : BookingJson(r.oldBooking);
    case NEW:
      return header ? HeaderJson(r.header) : BookingJson(r.booking);
    case SHA256:
      return r.sha256;
    case CLOSING_BALANCE:
      return r.closingBalance;
    case EVENT:
      return std::string(KindWord(r.event));
    case MONTH_HEAD:
      return r.monthHead;
    case PREVIOUS_MONTH:
      return r.previousMonthHead;
    case COUNT_DAY:
      return r.cashCount.day;
    case PIECES:
      return r.cashCount.pieces;
    case COUNTED:
      return r.cashCount.counted;
    case BOOK_BALANCE:
      return r.cashCount.bookBalance;
    case COUNTED_BY:
      return r.cashCount.countedBy;
    case SECOND_PERSON:
      return r.cashCount.secondPerson;
    case RECEIPT:
      return r.receipt;
    case RECEIPTS:
      return r.receipts;
    case RECEIPT_COUNT:
      return r.lastReceipt;
    case SIZE:
      return r.size;
    case ORIGINAL_NAME:
      return r.originalName;
    default:
      return nullptr;  // the line's own members are no member of a kind
  }
}

// A record made without receipt numbers (a test's, or one made before they are given) is
// written as a log before them was.
bool HasLaterMember(const ChangeRecord& r, Member m) {
  switch (m) {
    case RECEIPT:
      return !r.receipt.empty();
    case RECEIPTS:
      return !r.receipts.empty();
    case RECEIPT_COUNT:
      return r.lastReceipt >= 0;
    default:
      return false;
  }
}

}  // namespace

std::string RecordLine(int number, std::string_view time, std::string_view user,
                       const ChangeRecord& r, std::string_view previous) {
  const KindSchema& kind = KindSchemaOf(r.kind);
  OrderedJson j;
  At(j, NUMBER) = number;
  At(j, TIME) = std::string(time);
  At(j, USER) = std::string(user);
  At(j, KIND) = std::string(kind.word);
  for (std::size_t i = 0; i < kind.memberCount; ++i)
    At(j, kind.members[i]) = KindMember(r, kind.members[i]);
  if (const std::optional<Member> later = LaterMemberOf(r.kind); later && HasLaterMember(r, *later))
    At(j, *later) = KindMember(r, *later);
  At(j, PREVIOUS) = std::string(previous);
  // The hash covers the line as it reads without its own member: the text so far, closed.
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string hash = Sha256Hex(text);
  text.pop_back();
  text += MemberOpening<HASH>::TEXT;
  text += hash;
  text += "\"}";
  return text;
}
