/*
 * Writes, hashes and reads back the lines of the change log, each a JSON object. RecordLine sets
 * the members in a fixed order with "vorher" last, hashes that text and appends the result as
 * "hash"; HashesOfLine undoes the last step to work out the hash again, and ParseRecordLine reads
 * the members into a record through a JSON document. Texts go from code page 437 to UTF-8 when
 * written and back when read. The helpers at the end copy headers and bookings between the ledger
 * and the record types.
 */
#include "ledger/change_log_records.h"

#include <openssl/evp.h>

#include <array>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "platform/cp437.h"
#include "platform/shared_library.h"

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// RecordLine appends exactly these bytes and HashesOfLine searches for them, so both rely on the
// compact form without blanks.
constexpr std::string_view HASH_MEMBER = ",\"hash\":\"";
constexpr std::size_t HASH_HEX_DIGITS = 64;

// The words stand in the log lines themselves: changing one makes lines already written with it
// unreadable, as their kind is found by its word.
constexpr std::array<std::pair<RecordKind, std::string_view>, 11> KIND_WORDS = {{
    {RecordKind::Created, "angelegt"},
    {RecordKind::TakenOver, "uebernommen"},
    {RecordKind::Booked, "gebucht"},
    {RecordKind::Inserted, "eingefuegt"},
    {RecordKind::Changed, "geaendert"},
    {RecordKind::Deleted, "geloescht"},
    {RecordKind::HeaderEdit, "kopf"},
    {RecordKind::Saved, "gespeichert"},
    {RecordKind::Locked, "festgeschrieben"},
    {RecordKind::FileDeleted, "datei-geloescht"},
    {RecordKind::Rescued, "gerettet"},
}};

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

// Undoes LogText. A character without a byte in the code page makes the whole text fail instead of
// being replaced. DecodeUtf8 moves i forward.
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

// An ordered_json keeps the order of insertion, so the order of these assignments is the order in
// the line and thereby part of what is hashed.
OrderedJson HeaderJson(const MonthHeader& h) {
  OrderedJson j;
  j["konto"] = LogText(h.accountName);
  j["seite"] = h.firstPage;
  j["monat"] = LogText(h.monthName);
  j["jahr"] = LogText(h.year);
  j["anfangsbestand"] = h.openingBalance;
  return j;
}

OrderedJson BookingJson(const LoggedBooking& b) {
  OrderedJson j;
  j["betrag"] = b.amount;
  j["bestand"] = b.balance;
  j["tag"] = b.day;
  j["text"] = LogText(b.text);
  return j;
}

OrderedJson BookingsJson(const std::vector<LoggedBooking>& bookings) {
  // Made an array explicitly, so that a month without bookings is written as [] and not as null.
  OrderedJson list = OrderedJson::array();
  for (const LoggedBooking& b : bookings) list.push_back(BookingJson(b));
  return list;
}

// --- reading ---

template <typename Int>
bool ReadInt(const Json& object, const char* key, Int& out) {
  auto it = object.find(key);
  // A number with a fraction part, even 5.0, is no integer here and is refused.
  if (it == object.end() || !it->is_number_integer()) return false;
  const auto value = it->get<int64_t>();
  // Checked in 64 bits before narrowing, so a number too large for the target fails instead of
  // wrapping.
  if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max())
    return false;
  out = static_cast<Int>(value);
  return true;
}

bool ReadUtf8(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool ReadText(const Json& object, const char* key, std::string& out) {
  std::string utf8;
  if (!ReadUtf8(object, key, utf8)) return false;
  auto text = TextOfLog(utf8);
  if (!text) return false;
  out = std::move(*text);
  return true;
}

// Stops at the first member that is missing or of the wrong type; h may then be partly filled.
bool ReadHeader(const Json& object, const char* key, MonthHeader& h) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_object()) return false;
  return ReadText(*it, "konto", h.accountName) && ReadInt(*it, "seite", h.firstPage) &&
         ReadText(*it, "monat", h.monthName) && ReadText(*it, "jahr", h.year) &&
         ReadInt(*it, "anfangsbestand", h.openingBalance);
}

bool ReadBookingObject(const Json& j, LoggedBooking& b) {
  // The type is tested here because ReadBookings passes on array elements of whatever type.
  return j.is_object() && ReadInt(j, "betrag", b.amount) && ReadInt(j, "bestand", b.balance) &&
         ReadInt(j, "tag", b.day) && ReadText(j, "text", b.text);
}

bool ReadBooking(const Json& object, const char* key, LoggedBooking& b) {
  auto it = object.find(key);
  return it != object.end() && ReadBookingObject(*it, b);
}

bool ReadBookings(const Json& object, std::vector<LoggedBooking>& out) {
  auto it = object.find("buchungen");
  // The size is checked before the resize, so an overlong list is refused without making room for
  // it.
  if (it == object.end() || !it->is_array() || it->size() > MAX_BOOKINGS) return false;
  out.resize(it->size());
  for (std::size_t i = 0; i < it->size(); ++i) {
    if (!ReadBookingObject((*it)[i], out[i])) return false;
  }
  return true;
}

// Each case asks for the members that RecordLine writes for that kind, so the two switches must
// change together.
bool ReadKindFields(const Json& j, ChangeRecord& r) {
  switch (r.kind) {
    case RecordKind::Created:
      return ReadHeader(j, "kopf", r.header);
    case RecordKind::TakenOver:
      return ReadHeader(j, "kopf", r.header) && ReadBookings(j, r.bookings);
    case RecordKind::Rescued:
      return ReadText(j, "herkunft", r.fileName) && ReadHeader(j, "kopf", r.header) &&
             ReadBookings(j, r.bookings);
    case RecordKind::Booked:
    case RecordKind::Inserted:
    case RecordKind::Deleted:
      return ReadInt(j, "pos", r.position) && ReadBooking(j, "buchung", r.booking);
    case RecordKind::Changed:
      return ReadInt(j, "pos", r.position) && ReadBooking(j, "alt", r.oldBooking) &&
             ReadBooking(j, "neu", r.booking);
    case RecordKind::HeaderEdit:
      return ReadHeader(j, "alt", r.oldHeader) && ReadHeader(j, "neu", r.header);
    case RecordKind::Saved:
      return ReadText(j, "datei", r.fileName) && ReadUtf8(j, "sha256", r.sha256) &&
             ReadInt(j, "buchungen", r.bookingCount) && ReadInt(j, "endbestand", r.closingBalance);
    case RecordKind::Locked:
      return ReadText(j, "datei", r.fileName) && ReadUtf8(j, "sha256", r.sha256);
    case RecordKind::FileDeleted:
      return ReadText(j, "datei", r.fileName);
  }
  return false;
}

}  // namespace

// Gives an empty word for a kind that has no entry in KIND_WORDS.
std::string_view KindWord(RecordKind kind) {
  for (const auto& [k, word] : KIND_WORDS) {
    if (k == kind) return word;
  }
  return {};
}

namespace {

// libcrypto is loaded when the first hash is made: commands that write or check no change
// log (printing, the exports) do not pay for loading and relocating it when they start.
constexpr const char* CRYPTO_LIBRARY = "libcrypto.so.3";
// The one list of functions needed: it is expanded once to declare the pointers and once to load
// them, so a further function has to be added only here.
#define SALDIMORA_CRYPTO_FUNCTIONS(X) \
  X(EVP_MD_CTX_new)                   \
  X(EVP_MD_CTX_free)                  \
  X(EVP_sha256)                       \
  X(EVP_DigestInit_ex)                \
  X(EVP_DigestUpdate)                 \
  X(EVP_DigestFinal_ex)

struct CryptoLibrary {
// The leading :: is needed because the member has the same name as the OpenSSL function whose type
// it takes.
#define SALDIMORA_DECLARE(name) decltype(&::name) name = nullptr;
  SALDIMORA_CRYPTO_FUNCTIONS(SALDIMORA_DECLARE)
#undef SALDIMORA_DECLARE
  bool ok = true;
  CryptoLibrary() {
// The load stands before "&& ok", so every function is tried even after one has failed, and a
// single failure leaves ok false.
#define SALDIMORA_LOAD(name) ok = LoadFunction(CRYPTO_LIBRARY, #name, name) && ok;
    SALDIMORA_CRYPTO_FUNCTIONS(SALDIMORA_LOAD)
#undef SALDIMORA_LOAD
  }
};

const CryptoLibrary& Crypto() {
  // Built once, on the first call. A failed load is kept as well: later calls see the same ok and
  // do not try again.
  static const CryptoLibrary library;
  return library;
}

}  // namespace

// Gives 64 lower-case hex digits. Throws when the library could not be loaded or a step of the
// hashing fails, so callers get no empty or partial hash.
std::string Sha256Hex(std::string_view bytes) {
  const CryptoLibrary& crypto = Crypto();
  if (!crypto.ok) throw std::runtime_error("SHA-256 nicht verfügbar");
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // Owns the context, so it is freed on the throwing path too.
  std::unique_ptr<EVP_MD_CTX, decltype(crypto.EVP_MD_CTX_free)> context(crypto.EVP_MD_CTX_new(),
                                                                        crypto.EVP_MD_CTX_free);
  if (!context || crypto.EVP_DigestInit_ex(context.get(), crypto.EVP_sha256(), nullptr) != 1 ||
      crypto.EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
      crypto.EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
    throw std::runtime_error("SHA-256 nicht verfügbar");
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  out.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: the byte 0xAF becomes "af".
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 0x0F];
  }
  return out;
}

// Returns the line without a line end. Time and user go in as given, and bytes in them that are
// not valid UTF-8 are replaced by the dump instead of making it throw.
std::string RecordLine(int number, std::string_view time, std::string_view user,
                       const ChangeRecord& r, std::string_view previous) {
  OrderedJson j;
  j["nr"] = number;
  j["zeit"] = std::string(time);
  j["benutzer"] = std::string(user);
  j["art"] = std::string(KindWord(r.kind));
  switch (r.kind) {
    case RecordKind::Created:
      j["kopf"] = HeaderJson(r.header);
      break;
    case RecordKind::Rescued:
      // A rescued month is written like one taken over, with its origin put in front, hence the
      // fall through.
      j["herkunft"] = LogText(r.fileName);
      [[fallthrough]];
    case RecordKind::TakenOver:
      j["kopf"] = HeaderJson(r.header);
      j["buchungen"] = BookingsJson(r.bookings);
      break;
    case RecordKind::Booked:
    case RecordKind::Inserted:
    case RecordKind::Deleted:
      j["pos"] = r.position;
      j["buchung"] = BookingJson(r.booking);
      break;
    case RecordKind::Changed:
      j["pos"] = r.position;
      j["alt"] = BookingJson(r.oldBooking);
      j["neu"] = BookingJson(r.booking);
      break;
    case RecordKind::HeaderEdit:
      j["alt"] = HeaderJson(r.oldHeader);
      j["neu"] = HeaderJson(r.header);
      break;
    case RecordKind::Saved:
      j["datei"] = LogText(r.fileName);
      j["sha256"] = r.sha256;
      j["buchungen"] = r.bookingCount;
      j["endbestand"] = r.closingBalance;
      break;
    case RecordKind::Locked:
      j["datei"] = LogText(r.fileName);
      j["sha256"] = r.sha256;
      break;
    case RecordKind::FileDeleted:
      j["datei"] = LogText(r.fileName);
      break;
  }
  // Set after the kind's own members, so that "vorher" and the hash stand together at the end of
  // the line.
  j["vorher"] = std::string(previous);
  // The hash covers the line as it reads without its own member: the text so far, closed.
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string hash = Sha256Hex(text);
  // Takes off the closing brace so that the hash can follow as one more member; the brace comes
  // back with the last piece.
  text.pop_back();
  text += HASH_MEMBER;
  text += hash;
  text += "\"}";
  return text;
}

// Expects the line as RecordLine returns it: anything after the final brace, even a line end,
// gives nullopt.
std::optional<LineHashes> HashesOfLine(std::string_view line) {
  // Searches from the end, where RecordLine put the member.
  const std::size_t at = line.rfind(HASH_MEMBER);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view tail = line.substr(at + HASH_MEMBER.size());
  if (tail.size() < 2 || tail.substr(tail.size() - 2) != "\"}") return std::nullopt;
  // Rebuilds the text that was hashed: {"nr":1,"hash":"ab"} is cut at position 7 and closed again
  // to {"nr":1}.
  std::string hashed(line.substr(0, at));
  hashed += '}';
  // First the hash worked out from the text, then the one the line carries; comparing them is left
  // to the caller.
  return LineHashes{Sha256Hex(hashed), std::string(tail.substr(0, tail.size() - 2))};
}

std::optional<LogLine> ParseRecordLine(std::string_view line) {
  // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
  const Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  LogLine out;
  std::string kind;
  if (!ReadInt(j, "nr", out.number) || !ReadUtf8(j, "zeit", out.time) ||
      !ReadUtf8(j, "benutzer", out.user) || !ReadUtf8(j, "art", kind) ||
      !ReadUtf8(j, "vorher", out.previous) || !ReadUtf8(j, "hash", out.hash))
    return std::nullopt;
  bool known = false;
  for (const auto& [k, word] : KIND_WORDS) {
    if (word == kind) {
      out.record.kind = k;
      known = true;
    }
  }
  // The kind has to be set by now, since ReadKindFields chooses the members by it.
  if (!known || !ReadKindFields(j, out.record)) return std::nullopt;
  if (out.hash.size() != HASH_HEX_DIGITS) return std::nullopt;
  return out;
}

MonthHeader HeaderOf(const Ledger& l) {
  return MonthHeader{l.accountName, l.firstPage, l.monthName, l.year, l.openingBalance()};
}

// Changes the header alone; the running balances that build on the opening balance are not worked
// out again here.
void SetHeader(Ledger& l, const MonthHeader& h) {
  l.accountName = h.accountName;
  l.firstPage = h.firstPage;
  l.monthName = h.monthName;
  l.year = h.year;
  l.openingBalance() = h.openingBalance;
}

// n is used directly as the index and is not checked, so it must lie within the ledger's lists.
LoggedBooking BookingOf(const Ledger& l, int n) {
  const auto i = static_cast<std::size_t>(n);
  return LoggedBooking{l.amounts[i], l.balances[i], l.days[i], l.texts[i]};
}

// Stores the balance as the record gives it, without recomputing, and leaves bookingCount alone;
// both are up to the caller.
void SetBooking(Ledger& l, int n, const LoggedBooking& b) {
  const auto i = static_cast<std::size_t>(n);
  l.amounts[i] = b.amount;
  l.balances[i] = b.balance;
  l.days[i] = b.day;
  l.texts[i] = b.text;
}
