// The settings of the booking batch: who the batch is for (adviser and client numbers), the
// fiscal year, the accounts, and the rules that give each booking text its contra account.
// Written by the user as DATEV.INI, read with inih.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int MIN_ACCOUNT_LENGTH = 4;
constexpr int MAX_ACCOUNT_LENGTH = 8;
constexpr long MIN_ADVISER = 1001;
constexpr long MAX_ADVISER = 9999999;
constexpr long MAX_CLIENT = 99999;
constexpr std::size_t MAX_SETTINGS_LINE = 1000;

// TEXT = KONTO [BU-SCHLUESSEL] of the section [Gegenkonten].
struct ContraRule {
  std::string pattern;  // code page 437, "*" for any run of characters
  std::string account;
  std::string taxKey;  // BU-Schlüssel, empty when none
  int line = 0;
};

struct DatevSettings {
  long adviser = 0;            // Beraternummer
  long client = 0;             // Mandantennummer
  int fiscalYearMonth = 1;     // the fiscal year begins on the 1st of this month
  int accountLength = 4;       // Sachkontenlänge
  int chart = 3;               // SKR03 or SKR04
  std::string cashAccount;     // Kasse: from the chart unless named
  std::string incomeAccount;   // Einnahmen: contra account without a rule, may be empty
  std::string expenseAccount;  // Ausgaben: likewise
  // Kassenfehlbetrag and Kassenmehrbetrag: the contra accounts of a cash difference booked
  // after a count, a shortfall and a surplus; from the chart unless named.
  std::string shortfallAccount;
  std::string surplusAccount;
  std::vector<ContraRule> rules;
};

struct SettingsReading {
  std::optional<DatevSettings> settings;  // only when there is no error
  std::vector<std::string> errors;        // "NAME, Zeile N: ..." each
};

// Reads the text of a settings file; fileName goes into every message.
SettingsReading ParseDatevSettings(std::string_view text, const std::string& fileName);

// Whether a booking text (code page 437) matches a rule's pattern: the whole text, blanks at
// its ends ignored, in any case, "*" standing for any run of characters.
bool MatchesRule(std::string_view pattern, std::string_view bookingText);

struct ContraAccount {
  std::string account;
  std::string taxKey;
};
// The first rule that matches; then for the booking of a count's difference its own account
// (daily takings the Einnahmen account, a cash difference Kassenfehlbetrag or Kassenmehrbetrag
// by its sign); then the default of the booking's side. nullopt when none of them is there.
std::optional<ContraAccount> ContraAccountOf(const DatevSettings& settings,
                                             std::string_view bookingText, bool income);

// What to write into DATEV.INI, with an example, for the message when there is none.
std::string SettingsHelp();
