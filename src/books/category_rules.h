// The categories of the report: KATEGORIEN.INI, written by the user, gives each booking text its
// category of income or of expense. Sections [Einnahmen] and [Ausgaben], rules TEXT = KATEGORIE
// matched as the rules of DATEV.INI are (any case, "*" for any text, the first that matches).
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* CATEGORY_FILE = "KATEGORIEN.INI";
inline constexpr std::size_t MAX_CATEGORY_BYTES = 1 << 20;

struct CategoryRule {
  std::string pattern;   // code page 437, "*" for any run of characters
  std::string category;  // UTF-8, as it is shown
  int line = 0;
};

struct CategoryRules {
  bool fromFile = false;  // without a file each side is one category
  std::vector<CategoryRule> income;
  std::vector<CategoryRule> expense;
};

struct CategoryReading {
  CategoryRules rules;              // only when there is no error
  std::vector<std::string> errors;  // "NAME, Zeile N: ..." each
};

// Reads the text of a categories file; fileName goes into every message.
CategoryReading ParseCategoryRules(std::string_view text, const std::string& fileName);

// The category of a booking text (code page 437) on its side: the first rule that matches,
// else "Sonstige Einnahmen" or "Sonstige Ausgaben"; without a file "Einnahmen" or "Ausgaben".
const std::string& CategoryOf(const CategoryRules& rules, std::string_view bookingText,
                              bool income);

// The categories of a side in the order the file first names them, the rest last.
std::vector<std::string> CategoryOrder(const CategoryRules& rules, bool income);
