// The records of a month's change log (NAME.LOG): one JSON object per line, chained by hash.
// Every line holds, in this order, "nr", "zeit", "benutzer", "art", the fields of its kind,
// "vorher" (the hash of the line before, "" on the first) and last "hash": the SHA-256 in
// lower-case hex of the line's own bytes with the member ,"hash":"..." taken out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"

enum class RecordKind {
  Created,      // "angelegt": a new month's header
  TakenOver,    // "uebernommen": the whole month as found on disk
  Booked,       // "gebucht": a booking added at the end
  Inserted,     // "eingefuegt": a booking inserted at a position
  Changed,      // "geaendert": a booking's amount, day or text, old and new
  Deleted,      // "geloescht": position and the whole booking
  HeaderEdit,   // "kopf": header fields, old and new
  Saved,        // "gespeichert": file name, hash of its bytes, booking count, closing balance
  Locked,       // "festgeschrieben": the file's hash; no change may follow
  FileDeleted,  // "datei-geloescht": the month file was deleted; the log stays
  Rescued,      // "gerettet": the rescue file's first line, the month it comes from
};

// The kind's word in the log ("angelegt").
std::string_view KindWord(RecordKind kind);

// What a line says beyond its number, time, user and chain. Only the fields of its kind count.
struct ChangeRecord {
  RecordKind kind = RecordKind::Saved;
  int position = 0;               // Booked, Inserted, Changed, Deleted
  Booking booking;                // Booked, Inserted, Deleted; the new booking of Changed
  Booking oldBooking;             // Changed
  MonthHeader header;             // Created, TakenOver, Rescued; the new header of HeaderEdit
  MonthHeader oldHeader;          // HeaderEdit
  std::vector<Booking> bookings;  // TakenOver, Rescued
  std::string fileName;  // Saved, Locked, FileDeleted (DOS name); Rescued: the month it comes from
  std::string sha256;    // Saved, Locked
  int bookingCount = 0;  // Saved
  int64_t closingBalance = 0;  // Saved
};

// One line of the log as read or written.
struct LogLine {
  int number = 0;
  std::string time;  // ISO 8601 with offset, seconds
  std::string user;  // the login name (UTF-8)
  ChangeRecord record;
  std::string previous;  // "vorher"
  std::string hash;
};

// Lower-case hex SHA-256 of bytes.
std::string Sha256Hex(std::string_view bytes);

// The line (without its line end) for record number `number` after the line whose hash is
// previous; its hash is computed here. time and user are UTF-8.
std::string RecordLine(int number, std::string_view time, std::string_view user,
                       const ChangeRecord& record, std::string_view previous);

// The hash a line's bytes give (the line without ,"hash":"..." and with its closing brace),
// and the hash the line names; nullopt when the line does not end in a hash member.
struct LineHashes {
  std::string computed;
  std::string stated;
};
std::optional<LineHashes> HashesOfLine(std::string_view line);

// Reads one line; nullopt when it is no JSON object with the members of its kind.
std::optional<LogLine> ParseRecordLine(std::string_view line);

// A line as the check of a chain takes it: its hashes (nullopt as HashesOfLine gives them)
// and, when it has them, the record ParseRecordLine reads from it. previous: the hash the
// line should name as the one before (what the line before states).
struct CheckedLine {
  std::optional<LineHashes> hashes;
  std::optional<LogLine> line;
};
CheckedLine CheckLine(std::string_view line, std::string_view previous);
