/*
 * Checks how rules parsed from INI text sort booking texts into income and expense categories, and
 * in which order those categories are listed. Club() parses the sample that the first test
 * queries, the second test uses default-constructed rules, and the third feeds faulty texts to the
 * parser and reads its messages. Every test builds its own rules, so none depends on another
 * having run.
 */
#include "books/category_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

using ::testing::ElementsAre;

// The order of the rules matters: SPENDE* stands before *fest*, and the first test relies on that
// for a text matching both. The heading [ausgaben] in lower case must open the expense side just
// like [Ausgaben], or the expense cases fail.
constexpr const char* CLUB =
    "; the club's spheres\n"
    "[Einnahmen]\n"
    "Beitrag* = Ideeller Bereich\n"
    "SPENDE* = Ideeller Bereich\n"
    "*fest* = Wirtschaftlicher Geschäftsbetrieb\n"
    "Zinsen = Vermögensverwaltung\n"
    "\n"
    "[ausgaben]\n"
    "Miete* = Vermögensverwaltung\n"
    "*fest* = Wirtschaftlicher Geschäftsbetrieb\n"
    "Müller* = Zweckbetrieb\n";

CategoryRules Club() {
  CategoryReading reading = ParseCategoryRules(CLUB, "KATEGORIEN.INI");
  EXPECT_THAT(reading.errors, ElementsAre());
  return reading.rules;
}

TEST(CategoryRulesTest, EachTextGetsTheFirstMatchingRuleOfItsSide) {
  const CategoryRules rules = Club();
  struct Case {
    const char* text;  // UTF-8, as typed
    bool income;
    const char* category;
  };
  const Case cases[] = {
      {"Beitrag Schmidt", true, "Ideeller Bereich"},
      {"spende sommer", true, "Ideeller Bereich"},  // any case
      {"  Zinsen  ", true, "Vermögensverwaltung"},  // blanks at the ends
      {"Zinsen Mai", true, "Sonstige Einnahmen"},   // the whole text, not its start
      {"Sommerfest", true, "Wirtschaftlicher Geschäftsbetrieb"},
      {"Spende Sommerfest", true, "Ideeller Bereich"},  // the first rule wins
      {"Miete Mai", true, "Sonstige Einnahmen"},        // a rule of the other side
      {"Miete Mai", false, "Vermögensverwaltung"},
      {"MÜLLER Reparatur", false, "Zweckbetrieb"},  // umlauts in any case
      {"Porto", false, "Sonstige Ausgaben"},
  };
  for (const Case& c : cases) {
    // The text is converted first because matching works on code page 437 bytes, while the
    // category comes back as UTF-8.
    EXPECT_EQ(CategoryOf(rules, cp437::FromUtf8(c.text), c.income), c.category) << c.text;
  }
  // A category is listed once, at the place of its first rule: Beitrag* and SPENDE* share the
  // first entry. The fallback category closes the list.
  EXPECT_THAT(CategoryOrder(rules, true),
              ElementsAre("Ideeller Bereich", "Wirtschaftlicher Geschäftsbetrieb",
                          "Vermögensverwaltung", "Sonstige Einnahmen"));
  EXPECT_THAT(CategoryOrder(rules, false),
              ElementsAre("Vermögensverwaltung", "Wirtschaftlicher Geschäftsbetrieb",
                          "Zweckbetrieb", "Sonstige Ausgaben"));
}

// The fallback here is the bare name of the side, not the "Sonstige" name that a side with rules
// falls back to.
TEST(CategoryRulesTest, WithoutAFileEachSideIsOneCategory) {
  const CategoryRules none;
  EXPECT_EQ(CategoryOf(none, "Beitrag", true), "Einnahmen");
  EXPECT_EQ(CategoryOf(none, "Miete", false), "Ausgaben");
  EXPECT_THAT(CategoryOrder(none, false), ElementsAre("Ausgaben"));
}

TEST(CategoryRulesTest, ALineThatIsNoRuleIsNamedWithItsLine) {
  struct Case {
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"[Einnahmen]\nBeitrag* = Mitglieder\nPorto\n",
       "K.INI, Zeile 3: weder [Abschnitt] noch eine Regel TEXT = KATEGORIE"},
      {"Beitrag* = Mitglieder\n",
       "K.INI, Zeile 1: die Regel \"Beitrag*\" steht vor [Einnahmen] und [Ausgaben]"},
      {"[Einnahmen]\n\n[Spenden]\nA = B\n",
       "K.INI, Zeile 4: unbekannter Abschnitt [Spenden] (erlaubt: [Einnahmen] und [Ausgaben])"},
      {"[Ausgaben]\nMiete* =\n",
       "K.INI, Zeile 2: zu \"Miete*\" fehlt die Kategorie (TEXT = KATEGORIE)"},
      {"[Ausgaben]\nMiete€ = Haus\n",
       "K.INI, Zeile 2: der Text \"Miete€\" hat Zeichen, die in keinem Buchungstext stehen "
       "können"},
      {"[Ausgaben]\nMiete = Haus\n" + std::string(300, ';') + "\n",
       "K.INI, Zeile 3: die Zeile ist zu lang"},
  };
  for (const Case& c : cases) {
    const CategoryReading reading = ParseCategoryRules(c.text, "K.INI");
    EXPECT_THAT(reading.errors, ElementsAre(c.message)) << c.text;
    // One bad line empties both sides: in the first case the valid rule Beitrag* is dropped too.
    EXPECT_TRUE(reading.rules.income.empty() && reading.rules.expense.empty());
  }
}

}  // namespace
