/*
 * Turns the text of a categories file into an income and an expense rule list, then picks
 * categories from them. The ini parser pulls lines through a LineReader and hands each pair to
 * Parse::Rule, which stores it or records an error. A single error withholds all the rules.
 * CategoryOf and CategoryOrder choose the same fallback name, so every category a booking can get
 * also has a place in the order.
 */
#include "books/category_rules.h"

#include <ini.h>

#include <algorithm>
#include <cctype>

#include "books/datev_settings.h"
#include "books/settings_lines.h"
#include "platform/cp437.h"
#include "platform/terminal_text.h"

namespace {

const std::string OTHER_INCOME = "Sonstige Einnahmen";
const std::string OTHER_EXPENSE = "Sonstige Ausgaben";
const std::string ALL_INCOME = "Einnahmen";
const std::string ALL_EXPENSE = "Ausgaben";

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Quoted(std::string_view value) {
  return "\"" + EscapeControls(value) + "\"";
}

// Text the month files and the report can hold: code page 437 and back gives it unchanged.
bool Representable(const std::string& utf8) {
  return cp437::ToUtf8(cp437::FromUtf8(utf8)) == utf8;
}

// Holds fileName and reader by reference, so both must outlive it; reader.line supplies the number
// for messages and rules.
struct Parse {
  const std::string& fileName;
  LineReader& reader;
  CategoryRules rules;
  std::vector<std::string> errors;

  void Error(const std::string& message) {
    errors.push_back(fileName + ", Zeile " + std::to_string(reader.line) + ": " + message);
  }

  // Stops at the first failed check, so a rule yields at most one error.
  void Rule(const std::string& section, const std::string& text, const std::string& category) {
    const std::string side = Lower(section);
    if (side.empty()) {
      Error("die Regel " + Quoted(text) + " steht vor [Einnahmen] und [Ausgaben]");
      return;
    }
    if (side != "einnahmen" && side != "ausgaben") {
      Error("unbekannter Abschnitt [" + EscapeControls(section) +
            "] (erlaubt: [Einnahmen] und [Ausgaben])");
      return;
    }
    if (text.empty()) {
      Error("vor = fehlt der Text (TEXT = KATEGORIE)");
      return;
    }
    if (category.empty()) {
      Error("zu " + Quoted(text) + " fehlt die Kategorie (TEXT = KATEGORIE)");
      return;
    }
    if (!Representable(text)) {
      Error("der Text " + Quoted(text) + " hat Zeichen, die in keinem Buchungstext stehen können");
      return;
    }
    // Control characters are refused here because the category is later shown as it stands.
    if (!Representable(category) || EscapeControls(category) != category) {
      Error("die Kategorie " + Quoted(category) + " hat Zeichen, die sich nicht zeigen lassen");
      return;
    }
    (side == "einnahmen" ? rules.income : rules.expense)
        .push_back({cp437::FromUtf8(text), category, reader.line});
  }
};

}  // namespace

CategoryReading ParseCategoryRules(std::string_view text, const std::string& fileName) {
  LineReader reader;
  reader.text = text;
  // fromFile is true even when the text holds no rules, so such a file yields the "Sonstige"
  // names.
  Parse parse{fileName, reader, CategoryRules{true, {}, {}}, {}};
  // A continuation line would silently extend the category above it.
  ini_allow_multiline = false;
  const int failed = ini_parse_stream(
      ReadLine, &reader,
      [](void* user, const char* section, const char* name, const char* value) {
        static_cast<Parse*>(user)->Rule(section, name, value);
        // Nonzero even after a refused rule: 0 would make the parser report that line as a syntax
        // error too.
        return 1;
      },
      &parse);
  AddLineProblems(reader, fileName, parse.errors);
  // The parser returns only the first line it could not read, so later ones surface once that is
  // corrected.
  if (failed > 0) {
    parse.errors.push_back(fileName + ", Zeile " + std::to_string(failed) +
                           ": weder [Abschnitt] noch eine Regel TEXT = KATEGORIE");
  }
  CategoryReading reading;
  reading.errors = std::move(parse.errors);
  if (reading.errors.empty()) reading.rules = std::move(parse.rules);
  return reading;
}

// The result may refer into rules and must not outlive them.
const std::string& CategoryOf(const CategoryRules& rules, std::string_view bookingText,
                              bool income) {
  for (const CategoryRule& rule : income ? rules.income : rules.expense) {
    if (MatchesRule(rule.pattern, bookingText)) return rule.category;
  }
  if (!rules.fromFile) return income ? ALL_INCOME : ALL_EXPENSE;
  return income ? OTHER_INCOME : OTHER_EXPENSE;
}

std::vector<std::string> CategoryOrder(const CategoryRules& rules, bool income) {
  std::vector<std::string> order;
  for (const CategoryRule& rule : income ? rules.income : rules.expense) {
    if (std::find(order.begin(), order.end(), rule.category) == order.end())
      order.push_back(rule.category);
  }
  const std::string& rest = !rules.fromFile ? (income ? ALL_INCOME : ALL_EXPENSE)
                                            : (income ? OTHER_INCOME : OTHER_EXPENSE);
  // Rules for Wohnen, Essen, Wohnen give Wohnen, Essen, then the rest; a rest category the user
  // named keeps its earlier place.
  if (std::find(order.begin(), order.end(), rest) == order.end()) order.push_back(rest);
  return order;
}
