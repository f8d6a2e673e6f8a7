// The line format of the change log, in one place for the writer and the reader. Every line is
// one JSON object holding, in this order, the number, time, user and kind word, the members of
// its kind (in the order of KindSchemaOf), the hash of the line before and last the line's own
// hash: the SHA-256 in lower-case hex of the line's bytes with that last member taken out.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "changelog/change_log_records.h"

namespace log_schema {

// The members of a line. Some hold a different value by kind: "alt"/"neu" a booking of Changed
// and a header of HeaderEdit, "buchungen" the bookings of a whole month and the count of Saved.
enum Member : uint8_t {
  NUMBER,
  TIME,
  USER,
  KIND,
  PREVIOUS,
  HASH,
  HEADER,
  BOOKINGS,
  ORIGIN,
  POSITION,
  BOOKING,
  OLD,
  NEW,
  FILE_NAME,
  SHA256,
  CLOSING_BALANCE,
  EVENT,           // of an account chain entry: the kind word of the month's record
  MONTH_HEAD,      // the whole hash of the month's log after that record
  PREVIOUS_MONTH,  // the head of the month it was carried over from, or empty
  COUNT_DAY,       // of a cash count: the day whose book balance it was held against
  PIECES,          // the pieces of each denomination, largest first
  COUNTED,         // what they add up to (Ist)
  BOOK_BALANCE,    // the balance of the book then (Soll)
  COUNTED_BY,      // who counted
  SECOND_PERSON,   // who counted with them, or empty
  RECEIPT,         // a booking's receipt number
  RECEIPTS,        // the receipt numbers of a whole month's bookings
  RECEIPT_COUNT,   // of a save: the last sequence of receipt numbers given so far
  SIZE,            // of a receipt file
  ORIGINAL_NAME,   // the name a receipt file came by
};
inline constexpr std::array<std::string_view, 30> MEMBER_NAMES = {
    "nr",        "zeit",       "benutzer",     "art",           "vorher",   "hash",   "kopf",
    "buchungen", "herkunft",   "pos",          "buchung",       "alt",      "neu",    "datei",
    "sha256",    "endbestand", "ereignis",     "kette",         "vormonat", "tag",    "stueck",
    "ist",       "soll",       "gezaehlt-von", "zweite-person", "beleg",    "belege", "belegfolge",
    "groesse",   "original"};

// The fields of a header or a booking, wherever one is nested.
enum Field : uint8_t {
  ACCOUNT,
  FIRST_PAGE,
  MONTH,
  YEAR,
  OPENING_BALANCE,
  AMOUNT,
  BALANCE,
  DAY,
  TEXT,
};
inline constexpr std::array<std::string_view, 9> FIELD_NAMES = {
    "konto", "seite", "monat", "jahr", "anfangsbestand", "betrag", "bestand", "tag", "text"};
inline constexpr std::array<Field, 5> HEADER_FIELDS = {ACCOUNT, FIRST_PAGE, MONTH, YEAR,
                                                       OPENING_BALANCE};
inline constexpr std::array<Field, 4> BOOKING_FIELDS = {AMOUNT, BALANCE, DAY, TEXT};

// A kind's word and the members it carries, in the order they are written.
struct KindSchema {
  RecordKind kind;
  std::string_view word;
  std::array<Member, 7> members;
  std::size_t memberCount;
};
// Indexed by RecordKind.
inline constexpr std::array<KindSchema, RECORD_KINDS> KINDS = {{
    {RecordKind::Created, "angelegt", {HEADER}, 1},
    {RecordKind::TakenOver, "uebernommen", {HEADER, BOOKINGS}, 2},
    {RecordKind::Booked, "gebucht", {POSITION, BOOKING}, 2},
    {RecordKind::Inserted, "eingefuegt", {POSITION, BOOKING}, 2},
    {RecordKind::Changed, "geaendert", {POSITION, OLD, NEW}, 3},
    {RecordKind::Deleted, "geloescht", {POSITION, BOOKING}, 2},
    {RecordKind::HeaderEdit, "kopf", {OLD, NEW}, 2},
    {RecordKind::Saved, "gespeichert", {FILE_NAME, SHA256, BOOKINGS, CLOSING_BALANCE}, 4},
    {RecordKind::Locked, "festgeschrieben", {FILE_NAME, SHA256}, 2},
    {RecordKind::FileDeleted, "datei-geloescht", {FILE_NAME}, 1},
    {RecordKind::Rescued, "gerettet", {ORIGIN, HEADER, BOOKINGS}, 3},
    {RecordKind::Interrupted, "unterbrochen", {FILE_NAME, SHA256}, 2},
    {RecordKind::MonthEvent, "monat", {FILE_NAME, EVENT, MONTH_HEAD, PREVIOUS_MONTH}, 4},
    {RecordKind::CashCount,
     "kassensturz",
     {POSITION, COUNT_DAY, PIECES, COUNTED, BOOK_BALANCE, COUNTED_BY, SECOND_PERSON},
     7},
    {RecordKind::Receipt, "beleg", {RECEIPT, FILE_NAME, SIZE, SHA256, ORIGINAL_NAME}, 5},
}};

// The member a kind carries since receipt numbers came in, written after the kind's own
// members when the record has it; a line without it still reads (a log written before).
constexpr std::optional<Member> LaterMemberOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::Booked:
    case RecordKind::Inserted:
      return RECEIPT;
    case RecordKind::TakenOver:
    case RecordKind::Rescued:
      return RECEIPTS;
    case RecordKind::Saved:
      return RECEIPT_COUNT;
    default:
      return std::nullopt;
  }
}

constexpr std::string_view NameOf(Member member) {
  return MEMBER_NAMES[member];
}
constexpr std::string_view NameOf(Field field) {
  return FIELD_NAMES[field];
}
constexpr const KindSchema& KindSchemaOf(RecordKind kind) {
  return KINDS[static_cast<std::size_t>(kind)];
}

// The text a text member starts with after the member before: ,"name":" (the hash and the hash
// before are cut out of a line by it, and a kind found in a line cut short).
template <Member M>
struct MemberOpening {
  static constexpr std::size_t SIZE = NameOf(M).size() + 5;
  static constexpr std::array<char, SIZE> CHARS = [] {
    std::array<char, SIZE> out{};
    const std::string_view name = NameOf(M);
    out[0] = ',';
    out[1] = '"';
    for (std::size_t i = 0; i < name.size(); ++i) out[2 + i] = name[i];
    out[SIZE - 3] = '"';
    out[SIZE - 2] = ':';
    out[SIZE - 1] = '"';
    return out;
  }();
  static constexpr std::string_view TEXT{CHARS.data(), SIZE};
};

// The kind a word names; nullopt for a word that is none.
constexpr std::optional<RecordKind> KindOfWord(std::string_view word) {
  for (const KindSchema& k : KINDS) {
    if (k.word == word) return k.kind;
  }
  return std::nullopt;
}

// The table's rows stand at their kinds: KindSchemaOf indexes it.
constexpr bool KindsInOrder() {
  for (std::size_t k = 0; k < KINDS.size(); ++k) {
    if (static_cast<std::size_t>(KINDS[k].kind) != k) return false;
  }
  return true;
}
static_assert(KindsInOrder());

}  // namespace log_schema

// The kind's word in the log.
constexpr std::string_view KindWord(RecordKind kind) {
  return log_schema::KindSchemaOf(kind).word;
}
