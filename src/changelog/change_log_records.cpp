#include "changelog/change_log_records.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "changelog/change_log_reading.h"
#include "platform/cp437.h"
#include "platform/shared_library.h"

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view HASH_MEMBER = ",\"hash\":\"";
constexpr std::string_view PREVIOUS_MEMBER = ",\"vorher\":\"";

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

OrderedJson HeaderJson(const MonthHeader& h) {
  OrderedJson j;
  j["konto"] = LogText(h.accountName);
  j["seite"] = h.firstPage;
  j["monat"] = LogText(h.monthName);
  j["jahr"] = LogText(h.year);
  j["anfangsbestand"] = h.openingBalance;
  return j;
}

OrderedJson BookingJson(const Booking& b) {
  OrderedJson j;
  j["betrag"] = b.amount;
  j["bestand"] = b.balance;
  j["tag"] = b.day;
  j["text"] = LogText(b.text);
  return j;
}

OrderedJson BookingsJson(const std::vector<Booking>& bookings) {
  OrderedJson list = OrderedJson::array();
  for (const Booking& b : bookings) list.push_back(BookingJson(b));
  return list;
}

// A line cut at its hash member: what the hash covers (without the closing brace) and the
// hash the line names; nullopt when it does not end in a hash member.
struct HashCut {
  std::string_view covered;
  std::string_view stated;
};
std::optional<HashCut> CutAtHash(std::string_view line) {
  const std::size_t at = line.rfind(HASH_MEMBER);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view tail = line.substr(at + HASH_MEMBER.size());
  if (tail.size() < 2 || tail.substr(tail.size() - 2) != "\"}") return std::nullopt;
  return HashCut{line.substr(0, at), tail.substr(0, tail.size() - 2)};
}

}  // namespace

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
#define SALDIMORA_CRYPTO_FUNCTIONS(X) \
  X(EVP_MD_CTX_new)                   \
  X(EVP_MD_CTX_free)                  \
  X(EVP_MD_fetch)                     \
  X(EVP_MD_free)                      \
  X(EVP_DigestInit_ex)                \
  X(EVP_DigestUpdate)                 \
  X(EVP_DigestFinal_ex)

struct CryptoLibrary {
#define SALDIMORA_DECLARE(name) decltype(&::name) name = nullptr;
  SALDIMORA_CRYPTO_FUNCTIONS(SALDIMORA_DECLARE)
#undef SALDIMORA_DECLARE
  bool ok = true;
  CryptoLibrary() {
#define SALDIMORA_LOAD(name) ok = LoadFunction(CRYPTO_LIBRARY, #name, name) && ok;
    SALDIMORA_CRYPTO_FUNCTIONS(SALDIMORA_LOAD)
#undef SALDIMORA_LOAD
  }
};

const CryptoLibrary& Crypto() {
  static const CryptoLibrary library;
  return library;
}

// The digest of the pieces one after the other. One context, its digest fetched once, serves
// every hash of the thread: --verify hashes every line of every log.
std::string Sha256HexOf(std::initializer_list<std::string_view> pieces) {
  struct Context {
    const CryptoLibrary& crypto = Crypto();
    EVP_MD* sha256 = crypto.ok ? crypto.EVP_MD_fetch(nullptr, "SHA256", nullptr) : nullptr;
    EVP_MD_CTX* context = crypto.ok ? crypto.EVP_MD_CTX_new() : nullptr;
    ~Context() {
      if (context) crypto.EVP_MD_CTX_free(context);
      if (sha256) crypto.EVP_MD_free(sha256);
    }
  };
  thread_local Context c;
  const CryptoLibrary& crypto = c.crypto;
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  bool done = c.sha256 && c.context && crypto.EVP_DigestInit_ex(c.context, c.sha256, nullptr) == 1;
  for (std::string_view piece : pieces)
    done = done && crypto.EVP_DigestUpdate(c.context, piece.data(), piece.size()) == 1;
  if (!done || crypto.EVP_DigestFinal_ex(c.context, digest.data(), &length) != 1)
    throw std::runtime_error("SHA-256 nicht verfügbar");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out(2 * length, '0');
  for (unsigned int i = 0; i < length; ++i) {
    out[2 * i] = HEX[digest[i] >> 4];
    out[2 * i + 1] = HEX[digest[i] & 0x0F];
  }
  return out;
}

}  // namespace

std::string Sha256Hex(std::string_view bytes) {
  return Sha256HexOf({bytes});
}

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
  j["vorher"] = std::string(previous);
  // The hash covers the line as it reads without its own member: the text so far, closed.
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string hash = Sha256Hex(text);
  text.pop_back();
  text += HASH_MEMBER;
  text += hash;
  text += "\"}";
  return text;
}

std::optional<LineHashes> HashesOfLine(std::string_view line) {
  const std::optional<HashCut> cut = CutAtHash(line);
  if (!cut) return std::nullopt;
  return LineHashes{Sha256HexOf({cut->covered, "}"}), std::string(cut->stated)};
}

std::optional<LogLine> ParseRecordLine(std::string_view line) {
  return ReadRecordObject(line);
}

CheckedLine CheckLine(std::string_view line, std::string_view previous) {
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
