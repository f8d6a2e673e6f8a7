/*
 * Turns the text of the settings file into checked DatevSettings or a list of errors, and picks
 * the contra account for a booking text. ParseDatevSettings has inih call Parse::Value for every
 * entry; Value stores the keys and hands the lines of [Gegenkonten] to Parse::Rule. Checks that
 * depend on several entries, and the defaults taken from the chart, wait until the last line is
 * read. ContraAccountOf later walks the stored rules with MatchesRule. Keys, rule texts and
 * matching share one folding table, so they agree on what counts as the same letter.
 */
#include "books/datev_settings.h"

#include <ini.h>

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "books/settings_lines.h"
#include "ledger/cash_count.h"
#include "platform/cp437.h"
#include "platform/terminal_text.h"

namespace {

// Code page 437 letters in one case, so that a rule matches "MÜLLER" and "müller" alike.
constexpr std::array<unsigned char, 256> MakeFolding() {
  std::array<unsigned char, 256> fold{};
  // Every byte starts as itself, so digits, signs and letters without a pair here compare only
  // with themselves.
  for (std::size_t b = 0; b < 256; ++b) fold[b] = static_cast<unsigned char>(b);
  for (unsigned char c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<unsigned char>(c + 32);
  // Upper-case letter, lower-case letter: Ä ä, Ö ö, Ü ü, É é, Å å, Æ æ, Ç ç, Ñ ñ.
  constexpr unsigned char PAIRS[][2] = {{0x8E, 0x84}, {0x99, 0x94}, {0x9A, 0x81}, {0x90, 0x82},
                                        {0x8F, 0x86}, {0x92, 0x91}, {0x80, 0x87}, {0xA5, 0xA4}};
  // One direction is enough: 0x9A (Ü) becomes 0x81 (ü), and 0x81 already stands for itself.
  for (const auto& pair : PAIRS) fold[pair[0]] = pair[1];
  return fold;
}
constexpr std::array<unsigned char, 256> FOLD = MakeFolding();

// Code page 437 bytes in one case.
std::string FoldedBytes(std::string_view bytes) {
  std::string out(bytes);
  // The cast to unsigned char comes first because char may be signed: an umlaut byte would
  // otherwise be a negative index.
  for (char& c : out) c = static_cast<char>(FOLD[static_cast<unsigned char>(c)]);
  return out;
}

// A key as it is compared, in any case as the rule texts are: "SACHKONTENLÄNGE" is
// "Sachkontenlänge". Empty for a key with characters no key has (the conversion would drop
// them, and "Kasse€" is no "Kasse").
std::string FoldedKey(std::string_view utf8) {
  const std::string bytes = cp437::FromUtf8(utf8);
  if (cp437::ToUtf8(bytes) != utf8) return {};
  return FoldedBytes(bytes);
}

// Drops blanks only, not tabs. The result points into the argument, which must outlive it. For "
// ab " first is 2, the last letter is at 3, and the length is 3 + 1 - 2 = 2.
std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') + 1 - first);
}

// Works byte by byte, which is enough for the ASCII names it is compared with; keys that may hold
// umlauts go through FoldedKey.
std::string Lower(std::string_view utf8) {
  std::string out(utf8);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An empty text is no number, and signs or blanks fail too, so what passes can go to std::stol
// without an exception as long as its length is limited.
bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the inih callback carries from line to line. The settings in it are provisional: account
// lengths are unchecked and chart defaults unset until ParseDatevSettings has finished.
struct Parse {
  const std::string& fileName;
  LineReader& reader;
  DatevSettings settings;
  std::vector<std::string> errors;
  // A key is entered before its value is checked, so a key with a refused value is not reported as
  // missing as well.
  std::map<std::string, int> seen;       // key, line
  std::map<std::string, int> ruleTexts;  // rule text in one case, line
  bool chartGiven = false;

  // Takes the line the reader is at now, so it suits only calls made during parsing. Checks after
  // the last line use the line numbers kept in seen and in each rule.
  void Error(const std::string& message) {
    errors.push_back(fileName + ", Zeile " + std::to_string(reader.line) + ": " + message);
  }
  void Value(const std::string& section, const std::string& name, const std::string& value);
  void Rule(const std::string& text, const std::string& value);
};

std::string Quoted(std::string_view value) {
  return "\"" + EscapeControls(value) + "\"";
}

}  // namespace

void Parse::Value(const std::string& section, const std::string& name, const std::string& value) {
  const std::string sectionName = Lower(section);
  if (sectionName == "gegenkonten") {
    Rule(name, value);
    return;
  }
  // Entries above the first section header arrive with an empty section and count as [DATEV]. An
  // unknown section is reported for each entry in it.
  if (!sectionName.empty() && sectionName != "datev") {
    Error("unbekannter Abschnitt [" + EscapeControls(section) +
          "] (erlaubt: [DATEV] und [Gegenkonten])");
    return;
  }
  std::string key = FoldedKey(name);
  // Both spellings become one key, so a file that has "Sachkontenlänge" and "Sachkontenlaenge" is
  // told of a duplicate. A key that FoldedKey emptied matches none of the known ones and ends as
  // unknown.
  if (key == FoldedKey("Sachkontenlänge")) key = "sachkontenlaenge";
  // Only a known key can stand twice: an unknown one is named as unknown each time.
  static constexpr std::array<std::string_view, 10> KEYS = {
      "Beraternummer",    "Mandantennummer", "Wirtschaftsjahresbeginn",
      "Sachkontenlaenge", "Kontenrahmen",    "Kasse",
      "Einnahmen",        "Ausgaben",        "Kassenfehlbetrag",
      "Kassenmehrbetrag"};
  auto isKey = [&](std::string_view k) { return FoldedKey(k) == key; };
  if (std::none_of(KEYS.begin(), KEYS.end(), isKey)) {
    std::string known;
    for (std::string_view k : KEYS) known += (known.empty() ? "" : ", ") + std::string(k);
    Error("unbekannte Angabe " + EscapeControls(name) + " (bekannt: " + known + ")");
    return;
  }
  // emplace leaves an existing entry alone, so the message names the first line, and the return
  // below keeps the first value.
  auto [previous, fresh] = seen.emplace(key, reader.line);
  if (!fresh) {
    Error(name + " steht schon in Zeile " + std::to_string(previous->second));
    return;
  }
  auto number = [&](long low, long high, long& target, const std::string& what) {
    // The digit and size tests must come before std::stol: nine digits are at most 999999999,
    // which fits even a 32-bit long. Leading zeros are accepted, so "01001" is 1001.
    if (AllDigits(value) && value.size() <= 9 && std::stol(value) >= low &&
        std::stol(value) <= high) {
      target = std::stol(value);
    } else {
      Error(name + " " + Quoted(value) + " ist " + what);
    }
  };
  if (key == "beraternummer") {
    number(MIN_ADVISER, MAX_ADVISER, settings.adviser, "keine Zahl von 1001 bis 9999999");
  } else if (key == "mandantennummer") {
    number(1, MAX_CLIENT, settings.client, "keine Zahl von 1 bis 99999");
  } else if (key == "sachkontenlaenge") {
    // The target is written only when the value is accepted, so 0 here means refused and the
    // default length stays. Later code can therefore rely on 4 to 8.
    long length = 0;
    number(MIN_ACCOUNT_LENGTH, MAX_ACCOUNT_LENGTH, length, "keine Zahl von 4 bis 8");
    if (length) settings.accountLength = static_cast<int>(length);
  } else if (key == "wirtschaftsjahresbeginn") {
    // TT.MM. with or without the final dot; only the first of a month, as a month file
    // cannot be split between two fiscal years.
    std::string_view v = value;
    if (!v.empty() && v.back() == '.') v.remove_suffix(1);
    // The size test guards v[2] and both substr calls. "01.07." loses its final dot, has five
    // characters and gives day 1, month 7; "1.7." is refused.
    const bool form =
        v.size() == 5 && v[2] == '.' && AllDigits(v.substr(0, 2)) && AllDigits(v.substr(3, 2));
    const int day = form ? std::stoi(std::string(v.substr(0, 2))) : 0;
    const int month = form ? std::stoi(std::string(v.substr(3, 2))) : 0;
    if (!form || month < 1 || month > 12) {
      Error("Wirtschaftsjahresbeginn " + Quoted(value) + " ist kein Datum TT.MM., etwa 01.01.");
    } else if (day != 1) {
      Error("Wirtschaftsjahresbeginn " + Quoted(value) +
            ": ein Wirtschaftsjahr beginnt am Ersten eines Monats (01.MM.)");
    } else {
      settings.fiscalYearMonth = month;
    }
  } else if (key == "kontenrahmen") {
    const std::string chart = Lower(value);
    if (chart == "skr03" || chart == "skr04") {
      settings.chart = chart == "skr03" ? 3 : 4;
      chartGiven = true;
    } else {
      Error("Kontenrahmen " + Quoted(value) + " ist weder SKR03 noch SKR04");
    }
  } else if (key == "kasse") {
    settings.cashAccount = value;
  } else if (key == "einnahmen") {
    settings.incomeAccount = value;
  } else if (key == "ausgaben") {
    settings.expenseAccount = value;
  } else if (key == "kassenfehlbetrag") {
    settings.shortfallAccount = value;
  } else if (key == "kassenmehrbetrag") {
    settings.surplusAccount = value;
  }
}

void Parse::Rule(const std::string& text, const std::string& value) {
  // Characters outside code page 437 would be changed by the conversion, and the rule would then
  // look for a text the user never wrote. Converting back and comparing finds them.
  const std::string pattern = cp437::FromUtf8(text);
  if (cp437::ToUtf8(pattern) != text) {
    Error("der Text " + Quoted(text) + " hat Zeichen, die in keinem Buchungstext stehen können");
    return;
  }
  // Only the first of two equal texts could ever match: the second would be dead, and the
  // account in it the one the user may have meant.
  auto [first, fresh] = ruleTexts.emplace(FoldedBytes(Trimmed(pattern)), reader.line);
  if (!fresh) {
    Error("der Text " + Quoted(text) + " steht schon in Zeile " + std::to_string(first->second) +
          " (es gilt nur die erste passende Regel)");
    return;
  }
  // The pattern is kept with its blanks, since MatchesRule trims it. The line is kept for the
  // account checks that run after parsing.
  ContraRule rule{pattern, "", "", reader.line};
  std::string_view v = Trimmed(value);
  const std::size_t blank = v.find(' ');
  // Without a blank, find gives npos and substr takes the whole value as the account. "4910   9"
  // gives account "4910" and tax key "9".
  rule.account = std::string(v.substr(0, blank));
  if (blank != std::string_view::npos) rule.taxKey = std::string(Trimmed(v.substr(blank)));
  if (rule.account.empty()) {
    Error("zu " + Quoted(text) + " fehlt das Gegenkonto (TEXT = KONTO [BU-SCHLUESSEL])");
    return;
  }
  // The tax key took everything after the first blank, so a blank left inside it means a third
  // word, as in "4910 9 x".
  if (rule.taxKey.find(' ') != std::string::npos) {
    Error(Quoted(value) + ": nach KONTO und BU-SCHLUESSEL steht noch etwas");
    return;
  }
  if (!rule.taxKey.empty() && (!AllDigits(rule.taxKey) || rule.taxKey.size() > 4)) {
    Error("BU-Schlüssel " + Quoted(rule.taxKey) + " ist keine Zahl aus 1 bis 4 Ziffern");
    return;
  }
  settings.rules.push_back(std::move(rule));
}

SettingsReading ParseDatevSettings(std::string_view text, const std::string& fileName) {
  LineReader reader;
  reader.text = text;
  // The values follow the order of Parse's members. Parse refers to the same reader that inih
  // reads through, which is how Error knows the current line.
  Parse parse{fileName, reader, DatevSettings{}, {}, {}, {}, false};
  // A continuation line would silently extend the value above it.
  ini_allow_multiline = false;
  const int failed = ini_parse_stream(
      ReadLine, &reader,
      [](void* user, const char* section, const char* name, const char* value) {
        static_cast<Parse*>(user)->Value(section, name, value);
        // inih takes 0 from the handler as an error. Returning 1 even for a refused entry lets
        // parsing go on, so the user gets all the messages in one run.
        return 1;
      },
      &parse);
  AddLineProblems(reader, fileName, parse.errors);
  // inih returns the number of the first line it could not parse, or 0 when there was none.
  if (failed > 0) {
    parse.errors.push_back(fileName + ", Zeile " + std::to_string(failed) +
                           ": weder [Abschnitt] noch NAME = WERT");
  }
  DatevSettings& s = parse.settings;
  auto missing = [&](const char* key, const char* example) {
    if (!parse.seen.count(Lower(key))) {
      parse.errors.push_back(fileName + ": " + key + " fehlt (etwa " + example + ")");
    }
  };
  missing("Beraternummer", "Beraternummer = 29098");
  missing("Mandantennummer", "Mandantennummer = 55003");
  // A chart that was given but refused already has its own message, so only an absent key is
  // reported here.
  if (!parse.chartGiven && !parse.seen.count("kontenrahmen")) {
    parse.errors.push_back(fileName + ": Kontenrahmen fehlt (SKR03 oder SKR04)");
  }
  // The accounts are checked once the length is known, wherever in the file it stands.
  const auto length = static_cast<std::size_t>(s.accountLength);
  // Checks one named account. With personal set, one digit more than the length is allowed: at
  // length 4 that is 4 or 5 digits. The key must be in seen, because its line is looked up there
  // without a test; both callers make sure of that.
  auto account = [&](const std::string& key, const std::string& value, bool personal) {
    const bool fits =
        AllDigits(value) && (value.size() == length || (personal && value.size() == length + 1));
    if (fits) return true;
    std::string rule = "hat nicht " + std::to_string(length) +
                       (personal ? " oder " + std::to_string(length + 1) : "") +
                       " Ziffern (Sachkontenlaenge " + std::to_string(length) + ")";
    const auto line = parse.seen.find(Lower(key));
    parse.errors.push_back(fileName + ", Zeile " + std::to_string(line->second) + ": " + key + " " +
                           Quoted(value) + " " + rule);
    return false;
  };
  bool cashFits = true;
  if (parse.seen.count("kasse")) {
    cashFits = account("Kasse", s.cashAccount, false);
  } else {
    // Chart accounts have four digits and are filled with zeros on the right: SKR03 with length 6
    // gives "100000". The length is at least 4, so the subtraction cannot wrap.
    s.cashAccount = (s.chart == 3 ? "1000" : "1600") + std::string(length - 4, '0');
  }
  // A booking from the cash account to itself moves nothing: the contra account is another.
  auto notCash = [&](int line, const std::string& what, const std::string& value) {
    // When the cash account itself was refused, comparing with it would only add a misleading
    // second message.
    if (!cashFits || value != s.cashAccount) return;
    parse.errors.push_back(fileName + ", Zeile " + std::to_string(line) + ": " + what + " " +
                           Quoted(value) + " ist das Kassenkonto; das Gegenkonto muss ein " +
                           "anderes sein");
  };
  // A cash difference goes to the chart's "Sonstige Aufwendungen / Erträge unregelmäßig".
  const std::string zeros(length - 4, '0');
  if (!parse.seen.count("kassenfehlbetrag"))
    s.shortfallAccount = (s.chart == 3 ? "2309" : "6969") + zeros;
  if (!parse.seen.count("kassenmehrbetrag"))
    s.surplusAccount = (s.chart == 3 ? "2709" : "4839") + zeros;
  // Only accounts named in the file are checked, as only they have a line to report. One named
  // with an empty value fails the digit test, so an empty Einnahmen or Ausgaben afterwards means
  // it was not given.
  for (const auto& [key, name, value] :
       {std::tuple{"einnahmen", "Einnahmen", &s.incomeAccount},
        std::tuple{"ausgaben", "Ausgaben", &s.expenseAccount},
        std::tuple{"kassenfehlbetrag", "Kassenfehlbetrag", &s.shortfallAccount},
        std::tuple{"kassenmehrbetrag", "Kassenmehrbetrag", &s.surplusAccount}}) {
    const auto given = parse.seen.find(key);
    if (given != parse.seen.end() && account(name, *value, true))
      notCash(given->second, name, *value);
  }
  for (const ContraRule& rule : s.rules) {
    if (AllDigits(rule.account) &&
        (rule.account.size() == length || rule.account.size() == length + 1)) {
      notCash(rule.line, "Gegenkonto", rule.account);
      continue;
    }
    parse.errors.push_back(fileName + ", Zeile " + std::to_string(rule.line) + ": Gegenkonto " +
                           Quoted(rule.account) + " hat nicht " + std::to_string(length) +
                           " oder " + std::to_string(length + 1) + " Ziffern (Sachkontenlaenge " +
                           std::to_string(length) + ")");
  }
  // Messages were gathered in the order of the checks and are put in line order here; the stable
  // sort keeps that order within a line.
  std::stable_sort(parse.errors.begin(), parse.errors.end(), [&](const auto& a, const auto& b) {
    auto lineOf = [&](const std::string& m) {
      // The search starts behind the file name, so a name that itself contains ", Zeile " does no
      // harm. The marker has 8 characters, and std::stoi stops at the colon after the number.
      // Messages without a line sort last.
      const std::size_t at = m.find(", Zeile ", fileName.size());
      return at == fileName.size() ? std::stoi(m.substr(at + 8)) : 1 << 30;
    };
    return lineOf(a) < lineOf(b);
  });
  SettingsReading result;
  result.errors = std::move(parse.errors);
  // Settings are handed out only when there is no error at all, so a caller never gets
  // half-checked ones.
  if (result.errors.empty()) result.settings = std::move(s);
  return result;
}

bool MatchesRule(std::string_view pattern, std::string_view bookingText) {
  const std::string_view p = Trimmed(pattern), t = Trimmed(bookingText);
  // Glob matching with one step back to the last "*": linear enough for 27 characters.
  std::size_t pi = 0, ti = 0, star = std::string_view::npos, resume = 0;
  auto same = [](char a, char b) {
    return FOLD[static_cast<unsigned char>(a)] == FOLD[static_cast<unsigned char>(b)];
  };
  // For "*ab" against "aab", the star first covers nothing and "a" matches, but "b" meets the
  // second "a". The pattern returns to just behind the star, the text resumes one character later,
  // and "ab" then matches.
  while (ti < t.size()) {
    // The star is tested before the letters, so a "*" in a pattern is always a wildcard, even
    // where the text has a "*" too.
    if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      resume = ti;
    } else if (pi < p.size() && same(p[pi], t[ti])) {
      ++pi;
      ++ti;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ti = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  // The text is used up here; anything left in the pattern besides stars means no match. An empty
  // pattern thus matches only an empty or blank text.
  return pi == p.size();
}

std::optional<ContraAccount> ContraAccountOf(const DatevSettings& settings,
                                             std::string_view bookingText, bool income) {
  // File order decides: a rule "*" placed first would hide every rule after it. Rules also come
  // before the handling of count bookings, so the user can redirect those as well.
  for (const ContraRule& rule : settings.rules) {
    if (MatchesRule(rule.pattern, bookingText)) return ContraAccount{rule.account, rule.taxKey};
  }
  switch (CountBookingOfText(bookingText)) {
    case CountBooking::DailyTakings:
      // The day's takings of an open till are its income, whatever else the till took in.
      if (settings.incomeAccount.empty()) return std::nullopt;
      return ContraAccount{settings.incomeAccount, ""};
    case CountBooking::Difference:
      // Relies on ParseDatevSettings having filled both accounts, so unlike the others they are
      // not tested for being empty.
      return ContraAccount{income ? settings.surplusAccount : settings.shortfallAccount, ""};
    case CountBooking::None:
      break;
  }
  const std::string& fallback = income ? settings.incomeAccount : settings.expenseAccount;
  if (fallback.empty()) return std::nullopt;
  return ContraAccount{fallback, ""};
}

std::string SettingsHelp() {
  // Keep the example acceptable to ParseDatevSettings: its keys stand above any section header,
  // and its accounts have the four digits that its Sachkontenlaenge asks for.
  return "Der Buchungsstapel braucht die Angaben für den Steuerberater in DATEV.INI im\n"
         "Startverzeichnis (oder in der Datei zu --datev-settings), etwa:\n"
         "\n"
         "  Beraternummer = 29098\n"
         "  Mandantennummer = 55003\n"
         "  Wirtschaftsjahresbeginn = 01.01.\n"
         "  Sachkontenlaenge = 4\n"
         "  Kontenrahmen = SKR03\n"
         "  Einnahmen = 8400\n"
         "  Ausgaben = 4980\n"
         "\n"
         "  [Gegenkonten]\n"
         "  Porto* = 4910\n"
         "  Miete* = 4210\n";
}
