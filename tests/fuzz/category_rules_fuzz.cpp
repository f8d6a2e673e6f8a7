// Feeds arbitrary bytes to the reader of KATEGORIEN.INI. A text is either taken, every rule with
// a pattern and a category that shows as it is, in the order of the file, or refused with at
// least one message, each naming the file and a line the text has, with no control byte of the
// text in it. Whatever is taken, every booking text falls into a category the report lists.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "books/category_rules.h"
#include "platform/terminal_text.h"

namespace {

const std::string FILE_NAME = "KATEGORIEN.INI";

void Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "category rules check failed: %s\n%s\n", what,
               EscapeControls(detail).c_str());
  std::abort();
}

int LineCount(std::string_view text) {
  const auto ends = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  return ends + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

void CheckSide(const CategoryRules& rules, bool income, int lines) {
  int previous = 0;
  const std::vector<std::string> order = CategoryOrder(rules, income);
  for (const CategoryRule& rule : income ? rules.income : rules.expense) {
    if (rule.pattern.empty() || rule.category.empty()) Fail("an empty rule", rule.pattern);
    if (EscapeControls(rule.category) != rule.category) Fail("a category with a control byte");
    if (rule.line <= previous || rule.line > lines) Fail("rule line");
    previous = rule.line;
    // A rule's own text falls into its category or an earlier rule's.
    const std::string& category = CategoryOf(rules, rule.pattern, income);
    if (std::find(order.begin(), order.end(), category) == order.end())
      Fail("a category the report does not list", category);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const CategoryReading r = ParseCategoryRules(text, FILE_NAME);
  const int lines = LineCount(text);
  if (!r.errors.empty() && (!r.rules.income.empty() || !r.rules.expense.empty()))
    Fail("rules taken from a refused text");
  if (r.errors.empty() && text.find('\0') != std::string::npos) Fail("a NUL byte was taken");
  for (const std::string& message : r.errors) {
    const std::string prefix = FILE_NAME + ", Zeile ";
    if (message.rfind(prefix, 0) != 0) Fail("a message that names no line", message);
    const int line = std::atoi(message.c_str() + prefix.size());
    if (line < 1 || line > lines) Fail("a message names a line the text does not have", message);
    if (EscapeControls(message) != message) Fail("a control byte in a message", message);
  }
  CheckSide(r.rules, true, lines);
  CheckSide(r.rules, false, lines);
  return 0;
}
