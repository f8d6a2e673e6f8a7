/*
 * Feeds the text of a settings file to ParseDatevSettings, which returns either settings or
 * messages that name what is wrong. The settings then go to ContraAccountOf, which tries the rules
 * first, next the accounts for a count's difference and last the defaults for income and expenses.
 * Booking texts and rule patterns are CP437, hence the _cp literals. The error cases compare
 * messages word for word, so a new wording in the parser has to be entered here too.
 */
#include "books/datev_settings.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace {

const std::string BASE = "Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR03\n";

TEST(DatevSettingsTest, ValuesDefaultsAndRules) {
  // The text mixes spellings the parser has to accept: comments with ; and #, also behind a value,
  // a key and the chart in lower case, an umlaut in Sachkontenlänge, and spaces around a rule
  // text.
  SettingsReading r = ParseDatevSettings(
      "; Kanzlei Muster\n"
      "[DATEV]\n"
      "beraternummer = 1001\n"
      "Mandantennummer = 99999   ; Laden\n"
      "Wirtschaftsjahresbeginn = 01.10.\n"
      "Sachkontenlänge = 6\n"
      "Kontenrahmen = skr04\n"
      "Einnahmen = 4400000\n"
      "# Ausgaben bewusst ohne Vorgabe\n"
      "[Gegenkonten]\n"
      "Bäcker* = 640000 9\n"
      "  *Porto*   =   685000\n",
      "DATEV.INI");
  // errors.front() is evaluated only when the assertion fails, that is when there is an error to
  // show. The check has to stand before the dereference below.
  ASSERT_TRUE(r.errors.empty()) << r.errors.front();
  const DatevSettings& s = *r.settings;
  EXPECT_EQ(s.adviser, 1001);
  EXPECT_EQ(s.client, 99999);
  EXPECT_EQ(s.fiscalYearMonth, 10);
  EXPECT_EQ(s.accountLength, 6);
  EXPECT_EQ(s.chart, 4);
  EXPECT_EQ(s.cashAccount, "160000");  // SKR04 cash account, filled to six digits
  // A contra account may be one digit longer than the account length: seven digits pass here with
  // a length of 6, whereas the cash account needs exactly six.
  EXPECT_EQ(s.incomeAccount, "4400000");
  // A default that is not set stays empty, and ContraAccountOf then answers with no account, the
  // "-" below.
  EXPECT_EQ(s.expenseAccount, "");
  ASSERT_EQ(s.rules.size(), 2u);
  EXPECT_EQ(s.rules[0].pattern, std::string("Bäcker*"_cp));
  EXPECT_EQ(s.rules[0].taxKey, "9");
  EXPECT_EQ(s.rules[1].pattern, "*Porto*");
  // Lines count from 1 and include comments and section headings.
  EXPECT_EQ(s.rules[1].line, 12);

  auto contra = [&](std::string_view text, bool income) {
    auto c = ContraAccountOf(s, text, income);
    return c ? c->account + "/" + c->taxKey : "-";
  };
  // Case is ignored for the umlaut as well, although Ä and ä are different CP437 bytes; the star
  // covers " Korn".
  EXPECT_EQ(contra("BÄCKER Korn"_cp, false), "640000/9");
  EXPECT_EQ(contra("Porto", true), "685000/");  // rules go before the defaults, either side
  EXPECT_EQ(contra("Verkauf", true), "4400000/");
  EXPECT_EQ(contra("Verkauf", false), "-");

  SettingsReading plain = ParseDatevSettings(BASE + "Kasse = 1010\n", "X");
  ASSERT_TRUE(plain.settings);
  EXPECT_EQ(plain.settings->cashAccount, "1010");
  EXPECT_EQ(plain.settings->fiscalYearMonth, 1);
  // Without Kasse the chart supplies the cash account, 1000 for SKR03 at the default length of 4.
  EXPECT_EQ(ParseDatevSettings(BASE, "X").settings->cashAccount, "1000");
}

// The booking of a count's difference goes where no rule takes it: the day's takings to the
// income account, a cash difference to the chart's account for a shortfall or a surplus.
TEST(DatevSettingsTest, ACountsDifferenceTakesItsOwnAccountWhereNoRuleMatches) {
  const std::string_view shortfall = "Kassendifferenz Zählung 1"_cp;
  const std::string_view takings = "Tageseinnahme Zählung 2"_cp;
  // The rows put the same two booking texts under different settings. With a length of 6 the
  // chart's 2309 is filled with zeros to 230900; that row sets no Einnahmen, so the takings get no
  // account. In the last row one rule, Kassendifferenz*, serves shortfall and surplus alike.
  const struct {
    const char* name;
    std::string text;
    std::string shortfall, surplus, takings;  // "ACCOUNT/KEY" or "-"
  } cases[] = {
      {"SKR03", BASE + "Einnahmen = 8400\n", "2309/", "2709/", "8400/"},
      {"SKR04",
       "Beraternummer = 29098\nMandantennummer = 55003\nKontenrahmen = SKR04\n"
       "Einnahmen = 4400\n",
       "6969/", "4839/", "4400/"},
      {"filled to the account length", BASE + "Sachkontenlaenge = 6\n", "230900/", "270900/", "-"},
      {"set in DATEV.INI, in any case",
       BASE + "KASSENFEHLBETRAG = 4900\nKassenmehrbetrag = 89000\nEinnahmen = 8400\n", "4900/",
       "89000/", "8400/"},
      {"a rule matches first",
       BASE + "Einnahmen = 8400\n[Gegenkonten]\nKassendifferenz* = 1590\nTageseinnahme* = 8300 3\n",
       "1590/", "1590/", "8300/3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SettingsReading r = ParseDatevSettings(c.text, "DATEV.INI");
    ASSERT_TRUE(r.settings) << r.errors.front();
    auto contra = [&](std::string_view text, bool income) {
      auto a = ContraAccountOf(*r.settings, text, income);
      return a ? a->account + "/" + a->taxKey : "-";
    };
    // The text is the same for both directions of a difference; only the income flag tells a
    // shortfall from a surplus.
    EXPECT_EQ(contra(shortfall, false), c.shortfall);
    EXPECT_EQ(contra(shortfall, true), c.surplus);
    EXPECT_EQ(contra(takings, true), c.takings);
  }
  // Only the beginning of the text counts: a booking typed by hand as a difference is one, a
  // text that merely holds the word is not.
  const DatevSettings s = *ParseDatevSettings(BASE + "Ausgaben = 4980\n", "X").settings;
  // Ausgaben is set so that the outcomes differ: 2309 means the beginning of the text was
  // recognised, 4980 that the booking fell through to the expense default.
  EXPECT_EQ(ContraAccountOf(s, "Kassendifferenz Januar", false)->account, "2309");
  EXPECT_EQ(ContraAccountOf(s, "Alte Kassendifferenz", false)->account, "4980");
}

TEST(DatevSettingsTest, EveryWrongValueIsNamedWithItsLine) {
  // Each row holds a single mistake. A mistake in a line carries its number; a missing key has
  // none and is reported with the file name alone. The key at fault is repeated as typed, as in
  // MANDANTENNUMMER. The digits asked for follow the account length: with 5, Kasse needs 5 digits
  // and Einnahmen 5 or 6. The overlong line is a comment, which the limit does not spare.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"Mandantennummer = 1\nKontenrahmen = SKR03\n",
       "DATEV.INI: Beraternummer fehlt (etwa Beraternummer = 29098)"},
      {"Beraternummer = 1001\nKontenrahmen = SKR03\n",
       "DATEV.INI: Mandantennummer fehlt (etwa Mandantennummer = 55003)"},
      {"Beraternummer = 1001\nMandantennummer = 1\n",
       "DATEV.INI: Kontenrahmen fehlt (SKR03 oder SKR04)"},
      {BASE + "Beraternummer = 1000\n", "DATEV.INI, Zeile 4: Beraternummer steht schon in Zeile 1"},
      {"Beraternummer = 1000\nMandantennummer = 1\nKontenrahmen = SKR03\n",
       "DATEV.INI, Zeile 1: Beraternummer \"1000\" ist keine Zahl von 1001 bis 9999999"},
      {"Beraternummer = 29098\nMandantennummer = 100000\nKontenrahmen = SKR03\n",
       "DATEV.INI, Zeile 2: Mandantennummer \"100000\" ist keine Zahl von 1 bis 99999"},
      {"Beraternummer = 29098\nMandantennummer = 12a\nKontenrahmen = SKR03\n",
       "DATEV.INI, Zeile 2: Mandantennummer \"12a\" ist keine Zahl von 1 bis 99999"},
      {"Beraternummer = 29098\nMandantennummer = 1\nKontenrahmen = SKR 03\n",
       "DATEV.INI, Zeile 3: Kontenrahmen \"SKR 03\" ist weder SKR03 noch SKR04"},
      {BASE + "Sachkontenlaenge = 9\n",
       "DATEV.INI, Zeile 4: Sachkontenlaenge \"9\" ist keine Zahl von 4 bis 8"},
      {BASE + "Wirtschaftsjahresbeginn = 1.7.\n",
       "DATEV.INI, Zeile 4: Wirtschaftsjahresbeginn \"1.7.\" ist kein Datum TT.MM., etwa 01.01."},
      {BASE + "Wirtschaftsjahresbeginn = 01.13.\n",
       "DATEV.INI, Zeile 4: Wirtschaftsjahresbeginn \"01.13.\" ist kein Datum TT.MM., etwa 01.01."},
      {BASE + "Wirtschaftsjahresbeginn = 15.07.\n",
       "DATEV.INI, Zeile 4: Wirtschaftsjahresbeginn \"15.07.\": ein Wirtschaftsjahr beginnt am "
       "Ersten eines Monats (01.MM.)"},
      {BASE + "Kasse = 10000\n",
       "DATEV.INI, Zeile 4: Kasse \"10000\" hat nicht 4 Ziffern (Sachkontenlaenge 4)"},
      // The length counts wherever it stands in the file.
      {BASE + "Einnahmen = 8400\nSachkontenlaenge = 5\n",
       "DATEV.INI, Zeile 4: Einnahmen \"8400\" hat nicht 5 oder 6 Ziffern (Sachkontenlaenge 5)"},
      {BASE + "Ausgaben = 49x0\n",
       "DATEV.INI, Zeile 4: Ausgaben \"49x0\" hat nicht 4 oder 5 Ziffern (Sachkontenlaenge 4)"},
      {BASE + "Konto = 1\n",
       "DATEV.INI, Zeile 4: unbekannte Angabe Konto (bekannt: "
       "Beraternummer, Mandantennummer, Wirtschaftsjahresbeginn, "
       "Sachkontenlaenge, Kontenrahmen, Kasse, Einnahmen, Ausgaben, Kassenfehlbetrag, "
       "Kassenmehrbetrag)"},
      {BASE + "[Konten]\nKasse = 1000\n",
       "DATEV.INI, Zeile 5: unbekannter Abschnitt [Konten] (erlaubt: [DATEV] und [Gegenkonten])"},
      {BASE + "nur ein Wort\n", "DATEV.INI, Zeile 4: weder [Abschnitt] noch NAME = WERT"},
      {BASE + "[Gegenkonten]\nPorto = 491\n",
       "DATEV.INI, Zeile 5: Gegenkonto \"491\" hat nicht 4 oder 5 Ziffern (Sachkontenlaenge 4)"},
      {BASE + "[Gegenkonten]\nPorto =\n",
       "DATEV.INI, Zeile 5: zu \"Porto\" fehlt das Gegenkonto (TEXT = KONTO [BU-SCHLUESSEL])"},
      {BASE + "[Gegenkonten]\nPorto = 4910 12345\n",
       "DATEV.INI, Zeile 5: BU-Schlüssel \"12345\" ist keine Zahl aus 1 bis 4 Ziffern"},
      {BASE + "[Gegenkonten]\nPorto = 4910 V9\n",
       "DATEV.INI, Zeile 5: BU-Schlüssel \"V9\" ist keine Zahl aus 1 bis 4 Ziffern"},
      {BASE + "[Gegenkonten]\nPorto = 4910 9 1\n",
       "DATEV.INI, Zeile 5: \"4910 9 1\": nach KONTO und BU-SCHLUESSEL steht noch etwas"},
      {BASE + "[Gegenkonten]\nPorto € = 4910\n",
       "DATEV.INI, Zeile 5: der Text \"Porto €\" hat Zeichen, die in keinem Buchungstext stehen "
       "können"},
      {BASE + "; " + std::string(2000, 'x') + "\n", "DATEV.INI, Zeile 4: die Zeile ist zu lang"},
      // A NUL byte would otherwise end the line unseen: "Einnahmen = 8400" would be taken.
      {BASE + "Einnahmen = 8400" + std::string(1, '\0') + "1\n",
       "DATEV.INI, Zeile 4: die Zeile enthält ein Nullzeichen (Byte 0)"},
      // A contra account that is the cash account, the default one or one named.
      {BASE + "Einnahmen = 1000\n",
       "DATEV.INI, Zeile 4: Einnahmen \"1000\" ist das Kassenkonto; das Gegenkonto muss ein "
       "anderes sein"},
      {BASE + "Kasse = 1010\n[Gegenkonten]\nBank* = 1010\n",
       "DATEV.INI, Zeile 6: Gegenkonto \"1010\" ist das Kassenkonto; das Gegenkonto muss ein "
       "anderes sein"},
      // Keys in any case, as the rule texts: the length counts, the second client number is one.
      {BASE + "SACHKONTENLÄNGE = 5\nKasse = 1000\n",
       "DATEV.INI, Zeile 5: Kasse \"1000\" hat nicht 5 Ziffern (Sachkontenlaenge 5)"},
      {BASE + "MANDANTENNUMMER = 5\n",
       "DATEV.INI, Zeile 4: MANDANTENNUMMER steht schon in Zeile 2"},
      {BASE + "Kasse€ = 1000\n",
       "DATEV.INI, Zeile 4: unbekannte Angabe Kasse€ (bekannt: "
       "Beraternummer, Mandantennummer, Wirtschaftsjahresbeginn, "
       "Sachkontenlaenge, Kontenrahmen, Kasse, Einnahmen, Ausgaben, Kassenfehlbetrag, "
       "Kassenmehrbetrag)"},
      // The accounts of a count's difference are checked as the other contra accounts.
      {BASE + "Kassenfehlbetrag = 230\n",
       "DATEV.INI, Zeile 4: Kassenfehlbetrag \"230\" hat nicht 4 oder 5 Ziffern (Sachkontenlaenge "
       "4)"},
      {BASE + "Kassenmehrbetrag = 1000\n",
       "DATEV.INI, Zeile 4: Kassenmehrbetrag \"1000\" ist das Kassenkonto; das Gegenkonto muss ein "
       "anderes sein"},
      {BASE + "Kassenmehrbetrag = 2709\nkassenmehrbetrag = 2710\n",
       "DATEV.INI, Zeile 5: kassenmehrbetrag steht schon in Zeile 4"},
      // The same rule text twice, in any case: the second could never match.
      {BASE + "[Gegenkonten]\nPorto* = 4910\nPORTO*   = 4920\n",
       "DATEV.INI, Zeile 6: der Text \"PORTO*\" steht schon in Zeile 5 (es gilt nur die erste "
       "passende Regel)"},
  };
  for (const auto& c : cases) {
    SettingsReading r = ParseDatevSettings(c.text, "DATEV.INI");
    EXPECT_FALSE(r.settings) << c.text;
    // An ASSERT, because errors[0] is read next: it leaves the whole test at the first row with
    // another count, so later rows are not run. The ternary keeps the failure message from reading
    // errors[0] of an empty list.
    ASSERT_EQ(r.errors.size(), 1u) << c.text << (r.errors.empty() ? "" : "\n" + r.errors[0]);
    EXPECT_EQ(r.errors[0], c.message);
  }
  // Several mistakes: all of them, in the order of the lines.
  SettingsReading many = ParseDatevSettings(
      "Kasse = 1\nBeraternummer = 5\nMandantennummer = 0\nKontenrahmen = 3\n", "D.INI");
  // Four messages for four lines also show that a key with a bad value counts as present: none is
  // reported missing as well.
  ASSERT_EQ(many.errors.size(), 4u);
  // rfind with position 0 can match only at the start, so 0 means the message begins with this
  // text. Kasse comes first although its check depends on the account length, which may be set
  // further down.
  EXPECT_EQ(many.errors[0].rfind("D.INI, Zeile 1: Kasse", 0), 0u) << many.errors[0];
  EXPECT_EQ(many.errors[3].rfind("D.INI, Zeile 4: Kontenrahmen", 0), 0u) << many.errors[3];

  // An unknown key given twice is unknown both times, its control byte escaped each time.
  SettingsReading twice = ParseDatevSettings(BASE + "Kon\x1bto = 1\nKon\x1bto = 2\n", "D.INI");
  // The second line gets no extra message for a repeated key, as a known key would.
  ASSERT_EQ(twice.errors.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(twice.errors[static_cast<std::size_t>(i)],
              "D.INI, Zeile " + std::to_string(4 + i) +
                  ": unbekannte Angabe Kon\\x1Bto (bekannt: Beraternummer, Mandantennummer, "
                  "Wirtschaftsjahresbeginn, Sachkontenlaenge, Kontenrahmen, Kasse, Einnahmen, "
                  "Ausgaben, Kassenfehlbetrag, Kassenmehrbetrag)");
  }
}

}  // namespace
