/*
 * Builds the complete batch in memory: a header line, a line of column headings, and one line per
 * booking that moves money and has a contra account. MakeDatevBatch first sorts and checks the
 * months, then derives the header from the first and last of them, then walks the bookings.
 * Problems are collected in errors rather than ending the work at the first one, so a single run
 * names as many as possible; at the end any error empties the bytes. Notes report what was changed
 * or left out without stopping the batch. Ledger text is code page 437, the batch Windows-1252,
 * and the messages UTF-8.
 */
#include "books/datev_export.h"

#include <array>
#include <cstdio>
#include <map>
#include <optional>

#include "books/journal_export.h"
#include "books/output_text.h"
#include "books/windows1252.h"
#include "ledger/month_names.h"
#include "platform/cp437.h"
#include "platform/terminal_text.h"

namespace {

using namespace std::string_view_literals;

constexpr std::size_t MAX_DESCRIPTION = 30;  // Bezeichnung of the header
// An estimate per booking line, used for reserving memory only; longer lines just make the string
// grow.
constexpr std::size_t LINE_RESERVE = 200;
// Field numbers counted from 1: the Buchungstext, and "Zusatzinformation - Art 1" with its
// "Inhalt 1" after it.
constexpr std::size_t TEXT_FIELD = 14;
// The heading lists lead to this number: 20 in first, 16 for Beleginfo and 11 in middle make 47,
// so the first Zusatzinformation is field 48.
constexpr std::size_t FIRST_ADDITION = 48;

// The column headings in DATEV's order, as code page 437 (each converted once when written).
const std::array<std::string_view, BATCH_FIELDS>& Headings() {
  // Built once, on the first call. The parts add up to 20 + 16 + 11 + 40 + 38 = 125 headings,
  // which BATCH_FIELDS has to match, since h[n++] checks no bounds.
  static const std::array<std::string_view, BATCH_FIELDS> headings = [] {
    std::array<std::string_view, BATCH_FIELDS> h{};
    static const std::array<std::string_view, 20> first = {"Umsatz (ohne Soll/Haben-Kz)",
                                                           "Soll/Haben-Kennzeichen",
                                                           "WKZ Umsatz",
                                                           "Kurs",
                                                           "Basis-Umsatz",
                                                           "WKZ Basis-Umsatz",
                                                           "Konto",
                                                           "Gegenkonto (ohne BU-Schlüssel)"_cp,
                                                           "BU-Schlüssel"_cp,
                                                           "Belegdatum",
                                                           "Belegfeld 1",
                                                           "Belegfeld 2",
                                                           "Skonto",
                                                           "Buchungstext",
                                                           "Postensperre",
                                                           "Diverse Adressnummer",
                                                           "Geschäftspartnerbank"_cp,
                                                           "Sachverhalt",
                                                           "Zinssperre",
                                                           "Beleglink"};
    static const std::array<std::string_view, 11> middle = {"KOST1 - Kostenstelle",
                                                            "KOST2 - Kostenstelle",
                                                            "Kost-Menge",
                                                            "EU-Land u. UStID (Bestimmung)",
                                                            "EU-Steuersatz (Bestimmung)",
                                                            "Abw. Versteuerungsart",
                                                            "Sachverhalt L+L",
                                                            "Funktionsergänzung L+L"_cp,
                                                            "BU 49 Hauptfunktionstyp",
                                                            "BU 49 Hauptfunktionsnummer",
                                                            "BU 49 Funktionsergänzung"_cp};
    static const std::array<std::string_view, 38> last = {"Stück"_cp,
                                                          "Gewicht",
                                                          "Zahlweise",
                                                          "Forderungsart",
                                                          "Veranlagungsjahr",
                                                          "Zugeordnete Fälligkeit"_cp,
                                                          "Skontotyp",
                                                          "Auftragsnummer",
                                                          "Buchungstyp",
                                                          "USt-Schlüssel (Anzahlungen)"_cp,
                                                          "EU-Land (Anzahlungen)",
                                                          "Sachverhalt L+L (Anzahlungen)",
                                                          "EU-Steuersatz (Anzahlungen)",
                                                          "Erlöskonto (Anzahlungen)"_cp,
                                                          "Herkunft-Kz",
                                                          "Buchungs GUID",
                                                          "KOST-Datum",
                                                          "SEPA-Mandatsreferenz",
                                                          "Skontosperre",
                                                          "Gesellschaftername",
                                                          "Beteiligtennummer",
                                                          "Identifikationsnummer",
                                                          "Zeichnernummer",
                                                          "Postensperre bis",
                                                          "Bezeichnung SoBil-Sachverhalt",
                                                          "Kennzeichen SoBil-Buchung",
                                                          "Festschreibung",
                                                          "Leistungsdatum",
                                                          "Datum Zuord. Steuerperiode",
                                                          "Fälligkeit"_cp,
                                                          "Generalumkehr (GU)",
                                                          "Steuersatz",
                                                          "Land",
                                                          "Abrechnungsreferenz",
                                                          "BVV-Position",
                                                          "EU-Land u. UStID (Ursprung)",
                                                          "EU-Steuersatz (Ursprung)",
                                                          "Abw. Skontokonto"};
    // h holds views, so these strings have to outlive the lambda, hence static. Each string is
    // assigned before its view is taken and not touched afterwards; the array has a fixed size of
    // 16 + 40, so no string moves.
    static std::array<std::string, 56> numbered;  // Beleginfo 1-8, Zusatzinformation 1-20
    std::size_t n = 0, k = 0;
    for (std::string_view s : first) h[n++] = s;
    for (int i = 1; i <= 8; ++i) {
      numbered[k] = "Beleginfo - Art " + std::to_string(i);
      h[n++] = numbered[k++];
      numbered[k] = "Beleginfo - Inhalt " + std::to_string(i);
      h[n++] = numbered[k++];
    }
    for (std::string_view s : middle) h[n++] = s;
    for (int i = 1; i <= 20; ++i) {
      numbered[k] = "Zusatzinformation - Art " + std::to_string(i);
      h[n++] = numbered[k++];
      numbered[k] = "Zusatzinformation- Inhalt " + std::to_string(i);
      h[n++] = numbered[k++];
    }
    for (std::string_view s : last) h[n++] = s;
    return h;
  }();
  return headings;
}

// Pads to two digits but does not cut: a larger number, such as a day of 123, appears in full.
std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// The buffer limits digits to 12. The length is passed to append, so no terminating null is
// needed.
void AppendDigits(std::string& out, int n, int digits) {
  char text[12];
  WriteDigits(text, n, digits);
  out.append(text, static_cast<std::size_t>(digits));
}

// Years before 1000 too in four digits: the header's dates are always eight.
std::string Yyyymmdd(int year, int month, int day) {
  std::string text;
  AppendDigits(text, year, 4);
  AppendDigits(text, month, 2);
  AppendDigits(text, day, 2);
  return text;
}

// "05/0996" of the Bezeichnung.
std::string MonthSlashYear(int index) {
  // A month index is year * 12 + month - 1. May 996 is 11956: the remainder 4 gives month 05, the
  // quotient gives year 0996.
  std::string text = TwoDigits(index % 12 + 1) + "/";
  AppendDigits(text, index / 12, 4);
  return text;
}

// A text field: quoted, a quote inside doubled. The text is Windows-1252 already.
void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  // Copies up to and including the next quote, then adds a second one: a"b goes out as "a""b". An
  // empty text still gives a pair of quotes.
  for (std::size_t from = 0;;) {
    const std::size_t quote = text.find('"', from);
    if (quote == std::string_view::npos) {
      out.append(text, from);
      break;
    }
    out.append(text, from, quote + 1 - from);
    out += '"';
    from = quote + 1;
  }
  out += '"';
}

// "das Zeichen "☺" (U+263A)" for a code page 437 byte.
std::string CharacterName(unsigned char b) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp437::TO_UNICODE[b]));
  return "das Zeichen \"" + EscapeControls(cp437::GlyphUtf8(b)) + "\" (" + code + ")";
}

// What stands in the batch for each character of a text that Windows-1252 lacks, each named
// once: "das Zeichen "═" (U+2550) gibt es in Windows-1252 nicht, im Stapel steht "-"".
std::string StandInsOf(std::string_view cp437Text) {
  std::string said;
  std::array<bool, 256> named{};
  for (unsigned char b : cp437Text) {
    // A negative entry in FROM_CP437 marks a character without a Windows-1252 counterpart. named
    // is indexed by the byte, so a text full of the same line character yields one remark.
    if (windows1252::FROM_CP437[b] >= 0 || named[b]) continue;
    named[b] = true;
    // A stand-in is ASCII or Latin-1, so its byte is its code point.
    const auto standIn = static_cast<unsigned char>(windows1252::WRITTEN_FROM_CP437[b]);
    std::string shown(1, static_cast<char>(standIn));
    if (standIn >= 0x80)
      shown = {static_cast<char>(0xC0 | standIn >> 6), static_cast<char>(0x80 | (standIn & 0x3F))};
    said += (said.empty() ? "" : "; ") + CharacterName(b) +
            " gibt es in Windows-1252 nicht, im Stapel steht \"" + shown + "\"";
  }
  return said;
}

// The limits 60 and 210 are spelled out in the message, so the wording has to change along with
// MAX_BOOKING_TEXT and MAX_ADDITION_TEXT.
std::string LongTextNote(std::size_t length) {
  std::string note = "der Buchungstext ist länger als 60 Zeichen (" + std::to_string(length) +
                     "); im Buchungstext stehen die ersten 60, ";
  if (length <= MAX_ADDITION_TEXT) return note + "der ganze Text in Zusatzinformation 1";
  return note + "in Zusatzinformation 1 die ersten 210";
}

std::string MonthAndYear(int index) {
  return cp437::ToUtf8(MonthName(index % 12 + 1)) + " " + std::to_string(index / 12);
}

// A month that passed the date checks, with its index and lock state. The pointers refer to the
// caller's vectors and hold only for the duration of MakeDatevBatch.
struct Dated {
  const MonthFile* month;
  int index;
  const MonthLockState* lock;
};

// Bookings without a contra account that share side and text, gathered so that a text used fifty
// times gives one error with a count instead of fifty errors.
struct Uncovered {
  int count = 0;
  std::string first;  // where it occurs first
};

}  // namespace

// locks must have an entry for every month, in the order of months. The creation time comes in as
// a parameter, so the same input gives the same bytes.
DatevBatch MakeDatevBatch(const std::vector<MonthFile>& months,
                          const std::vector<MonthLockState>& locks, const DatevSettings& settings,
                          const BatchMoment& created) {
  DatevBatch batch;
  auto& errors = batch.errors;

  // Which months, in which order, and whether they make one batch.
  std::vector<Dated> dated;
  // The chronological order matters several times below: duplicates stand side by side, front and
  // back bound the period, and the bookings go out month by month.
  for (std::size_t position : ChronologicalOrder(months)) {
    const MonthFile& m = months[position];
    std::optional<int> index = MonthIndex(m.ledger);
    if (!index) {
      errors.push_back(EscapeControls(m.name) + ": Monat \"" + cp437::ToUtf8(m.ledger.monthName) +
                       "\" Jahr \"" + cp437::ToUtf8(m.ledger.year) +
                       "\" nicht erkennbar, ohne Datum keine Buchung");
      continue;
    }
    // Comparing with the last accepted month is enough because equal months are neighbours. The
    // first of them stays in dated, and the remaining checks go on with it.
    if (!dated.empty() && dated.back().index == *index) {
      errors.push_back(EscapeControls(m.name) + ": " + MonthAndYear(*index) + " steht schon in " +
                       EscapeControls(dated.back().month->name) +
                       "; jeder Monat darf nur einmal in den Stapel");
      continue;
    }
    // position is the place in the caller's vector, not in the sorted order, so month and lock
    // stay together.
    dated.push_back({&m, *index, &locks[position]});
  }
  // Everything below uses front() and back(). With no months passed in, the batch comes back
  // without bytes and without errors; RunDatevExport stops before that case.
  if (dated.empty()) return batch;

  // The comparison uses what JournalAccount makes of the names, so two spellings that lead to the
  // same result count as one account. The first month sets the measure, and the message shows the
  // names as stored.
  const std::string account = JournalAccount(dated.front().month->ledger.accountName);
  for (const Dated& d : dated) {
    if (JournalAccount(d.month->ledger.accountName) != account) {
      errors.push_back(EscapeControls(d.month->name) + ": Konto \"" +
                       cp437::ToUtf8(d.month->ledger.accountName) + "\", nicht \"" +
                       cp437::ToUtf8(dated.front().month->ledger.accountName) + "\" wie " +
                       EscapeControls(dated.front().month->name) +
                       "; ein Stapel enthält die Monate eines Kontos");
    }
  }

  // One fiscal year per batch: name the months of each year, so that the call splits easily.
  const int fiscalMonth = settings.fiscalYearMonth - 1;
  // Goes back from a month to the start of its fiscal year; adding 12 keeps the remainder from
  // turning negative. With a fiscal year from July, fiscalMonth is 6: March 1997 is index 23966,
  // (2 - 6 + 12) % 12 is 8, and 23958 is July 1996.
  auto fiscalStart = [&](int index) { return index - ((index % 12 - fiscalMonth + 12) % 12); };
  // The map is keyed by the starting month, so the suggested calls appear in order of time, and
  // the file names within each call do too.
  std::map<int, std::string> byFiscalYear;
  for (const Dated& d : dated) {
    std::string& names = byFiscalYear[fiscalStart(d.index)];
    names += (names.empty() ? "" : " ") + EscapeControls(d.month->name);
  }
  if (byFiscalYear.size() > 1) {
    std::string split;
    for (const auto& [start, names] : byFiscalYear) {
      split += "; Wirtschaftsjahr ab 01." + TwoDigits(start % 12 + 1) + "." +
               std::to_string(start / 12) + ": saldimora --export datev " + names;
    }
    errors.push_back(
        "die Monate liegen in " + std::to_string(byFiscalYear.size()) +
        " Wirtschaftsjahren, ein Stapel darf nur eines umfassen. Bitte je Wirtschaftsjahr "
        "ein Aufruf" +
        split);
  }

  // Festschreibung: only when every month is locked and still matches its log.
  bool allLocked = true;
  for (const Dated& d : dated) {
    if (d.lock->lock == MonthLock::LockedBroken) {
      errors.push_back(EscapeControls(d.month->name) +
                       ": festgeschrieben, aber nicht mehr wie protokolliert: " +
                       EscapeControls(d.lock->finding));
    }
    if (d.lock->lock == MonthLock::NotInOrder) {
      errors.push_back(EscapeControls(d.month->name) + ": " + EscapeControls(d.lock->finding));
    }
    allLocked = allLocked && d.lock->lock == MonthLock::Locked;
  }

  // The header.
  const int firstIndex = dated.front().index, lastIndex = dated.back().index;
  // The first month can stand for the whole batch here, since months from several fiscal years
  // have already caused an error.
  const int fiscalIndex = fiscalStart(firstIndex);
  std::string range = MonthSlashYear(firstIndex);
  if (lastIndex != firstIndex) range += "-" + MonthSlashYear(lastIndex);
  std::string accountName = Collapsed(dated.front().month->ledger.accountName);
  // The range is 7 or 15 characters long, so the subtraction stays positive. For "09/1996-12/1996"
  // 30 - 1 - 15 leaves 14 characters for the account name, the 1 being the space between them. The
  // cut can fall right after a space, hence the second Collapsed.
  if (accountName.size() + 1 + range.size() > MAX_DESCRIPTION) {
    accountName.resize(MAX_DESCRIPTION - 1 - range.size());
    accountName = Collapsed(accountName);
  }
  std::string description;
  if (!windows1252::AppendFromCp437(description, accountName)) {
    batch.notes.push_back(EscapeControls(dated.front().month->name) + ", Kontoname \"" +
                          EscapeControls(cp437::ToUtf8(accountName)) +
                          "\": " + StandInsOf(accountName));
  }
  // The separating space is left out when there is no account name, so the description then begins
  // with the range.
  description += (description.empty() ? "" : " ") + range;

  std::string& out = batch.bytes;
  std::size_t bookings = 0;
  for (const Dated& d : dated) bookings += static_cast<std::size_t>(d.month->ledger.bookingCount());
  out.reserve(4096 + LINE_RESERVE * bookings);
  char createdAt[32];
  // Seventeen digits without separators, down to the millisecond: 5 September 1996, 14:03:07.045
  // becomes 19960905140307045.
  std::snprintf(createdAt, sizeof createdAt, "%04d%02d%02d%02d%02d%02d%03d", created.date.year,
                created.date.month, created.date.day, created.hour, created.minute, created.second,
                created.millisecond);
  // Header fields are known by position alone, so an empty field keeps its semicolon, and a value
  // added or dropped would shift everything after it.
  out += "\"EXTF\";700;21;\"Buchungsstapel\";13;";
  out += createdAt;
  out += ";;\"SM\";\"Saldimora\";\"\";";
  out += std::to_string(settings.adviser) + ";" + std::to_string(settings.client) + ";";
  out += Yyyymmdd(fiscalIndex / 12, fiscalIndex % 12 + 1, 1) + ";";
  out += std::to_string(settings.accountLength) + ";";
  // The period covers whole months whatever days are booked: September to December 1996 gives
  // 19960901 and 19961231.
  out += Yyyymmdd(firstIndex / 12, firstIndex % 12 + 1, 1) + ";";
  out += Yyyymmdd(lastIndex / 12, lastIndex % 12 + 1,
                  DaysInMonth(lastIndex / 12, lastIndex % 12 + 1)) +
         ";";
  AppendQuoted(out, description);
  out += ";\"\";1;0;";
  out += allLocked ? "1" : "0";
  out += ";\"EUR\";;\"\";;;\"";
  out += settings.chart == 3 ? "03" : "04";
  out += "\";;;\"\";\"\"\r\n";
  for (std::size_t i = 0; i < Headings().size(); ++i) {
    if (i > 0) out += ';';
    windows1252::AppendFromCp437(out, Headings()[i]);
  }
  out += "\r\n";

  // The bookings.
  std::map<std::pair<bool, std::string>, Uncovered> uncovered;  // by side and text
  std::vector<std::pair<bool, std::string>> uncoveredOrder;
  int uncoveredCount = 0;
  // The fields after the text are empty, the same for every line.
  const std::string lineEnd = std::string(BATCH_FIELDS - TEXT_FIELD, ';') + "\r\n";
  std::string text;
  for (const Dated& d : dated) {
    const Ledger& l = d.month->ledger;
    const std::string name = EscapeControls(d.month->name);
    const int year = d.index / 12, month = d.index % 12 + 1;
    const int lastDay = DaysInMonth(year, month);
    // Only the earliest month gets this note; comparing addresses identifies it.
    if (&d == &dated.front()) {
      batch.notes.push_back(name + ": der Anfangsbestand " + AmountText(l.openingBalance, ',') +
                            " ist keine Buchung und steht nicht im Stapel; der Steuerberater "
                            "übernimmt ihn aus dem Saldovortrag");
    }
    // The latest valid day seen so far in this month stands in for an impossible one, or day 1 if
    // there is none yet. In September the days 17, 3, 31 give 17 for the last booking: the 3 does
    // not lower latestDay, and the 31 does not raise it.
    int latestDay = 0;
    for (int i = 1; i <= l.bookingCount(); ++i) {
      const Booking& b = l.booking(i);
      const int32_t amount = b.amount;
      // Built only for a message: most bookings need none.
      auto where = [&] { return name + ", Buchung " + std::to_string(i); };
      const std::string& bookingText = b.text;
      int day = b.day;
      if (day >= 1 && day <= lastDay) {
        latestDay = std::max(latestDay, day);
      } else {
        const int taken = std::max(latestDay, 1);
        batch.notes.push_back(where() + ": Tag " + std::to_string(day) + " gibt es im " +
                              MonthAndYear(d.index) + " nicht, Belegdatum " + TwoDigits(taken) +
                              "." + TwoDigits(month) + ".");
        day = taken;
      }
      // This comes after the day check, so a booking of zero can still raise latestDay. Skipping
      // it does not renumber the others, because i counts positions in the ledger.
      if (amount == 0) {
        batch.notes.push_back(where() + " \"" + cp437::ToUtf8(bookingText) +
                              "\": Betrag 0,00 bewegt nichts und steht nicht im Stapel");
        continue;
      }
      const bool income = amount > 0;
      std::optional<ContraAccount> contra = ContraAccountOf(settings, bookingText, income);
      if (!contra) {
        std::pair<bool, std::string> key{income, Collapsed(bookingText)};
        // The first access creates an entry with a count of 0, which is how the first occurrence
        // is recognised. uncoveredOrder keeps the order of appearance, which the map, sorted by
        // key, would lose.
        Uncovered& u = uncovered[key];
        if (u.count++ == 0) {
          u.first = where();
          uncoveredOrder.push_back(key);
        }
        ++uncoveredCount;
        continue;
      }
      // AppendFromCp437 adds to its target, so the reused buffer has to be emptied first.
      text.clear();
      if (!windows1252::AppendFromCp437(text, bookingText)) {
        batch.notes.push_back(where() + " \"" + EscapeControls(cp437::ToUtf8(bookingText)) +
                              "\": " + StandInsOf(bookingText));
      }
      const bool longText = text.size() > MAX_BOOKING_TEXT;
      if (longText) batch.notes.push_back(where() + ": " + LongTextNote(text.size()));
      // The amount is widened before the sign is changed, because -2147483648 has no positive
      // counterpart in 32 bits. The sign itself goes into the S or H field.
      const int64_t magnitude = amount < 0 ? -int64_t{amount} : amount;
      AppendAmount(out, magnitude, ',');
      // The letter gives the side of the cash account, which stands in Konto: income is S (Soll),
      // expense H (Haben). The empty fields after it bring the line to field 7.
      out += income ? ";\"S\";;;;;"sv : ";\"H\";;;;;"sv;
      out += settings.cashAccount;
      out += ';';
      out += contra->account;
      out += ';';
      if (!contra->taxKey.empty()) AppendQuoted(out, contra->taxKey);
      // ;DDMM;"<receipt number>";;; the date made up in place. The number is the one the
      // month's log gives the booking, or by position for a month without one.
      char dated[] = ";DDMM;\"";
      // Offset 1 skips the leading semicolon: 5 September becomes ;0509;" with the quote already
      // opened for the receipt number.
      WriteDigits(dated + 1, day, 2);
      WriteDigits(dated + 3, month, 2);
      out.append(dated, sizeof dated - 1);
      out += ReceiptOf(*d.month, i);
      out += "\";;;"sv;
      if (!longText) {
        AppendQuoted(out, text);
        out += lineEnd;
        continue;
      }
      // The first 60 characters as the Buchungstext, the whole text (as far as it fits) in
      // Zusatzinformation 1, which the adviser sees beside the booking.
      const std::string_view whole = text;
      // The text is cut before its quotes are doubled, so the limit counts real characters and no
      // doubled pair is split.
      AppendQuoted(out, whole.substr(0, MAX_BOOKING_TEXT));
      // 48 - 14 = 34 semicolons lead from the Buchungstext to the first Zusatzinformation.
      out.append(FIRST_ADDITION - TEXT_FIELD, ';');
      out += "\"Buchungstext\";"sv;
      AppendQuoted(out, whole.substr(0, MAX_ADDITION_TEXT));
      // Skips the 35 semicolons of lineEnd that are already written, 34 above and one after
      // "Buchungstext", so long and short texts give lines with the same number of fields.
      out.append(lineEnd, FIRST_ADDITION + 1 - TEXT_FIELD);
    }
  }
  for (const auto& key : uncoveredOrder) {
    const Uncovered& u = uncovered[key];
    errors.push_back(std::string(key.first ? "Einnahme" : "Ausgabe") + " \"" +
                     EscapeControls(cp437::ToUtf8(key.second)) + "\": keine Regel und kein " +
                     (key.first ? "Einnahmen" : "Ausgaben") + "-Konto, " + std::to_string(u.count) +
                     (u.count == 1 ? " Buchung" : " Buchungen") + " (zuerst " + u.first + ")");
  }
  if (uncoveredCount > 0) {
    errors.push_back(std::to_string(uncoveredCount) +
                     (uncoveredCount == 1 ? " Buchung hat" : " Buchungen haben") +
                     " kein Gegenkonto: bitte Regeln unter [Gegenkonten] oder Einnahmen = / "
                     "Ausgaben = in DATEV.INI ergänzen");
  }
  // The bytes were built despite earlier errors so that the walk over the bookings could find more
  // of them. They are dropped here, while the notes stay for the caller to show.
  if (!errors.empty()) out.clear();
  return batch;
}
