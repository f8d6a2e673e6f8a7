#include "platform/locale_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The environment of one case, the old one back afterwards.
class LocaleEnvironment {
 public:
  LocaleEnvironment(const char* lcAll, const std::string& locPath) {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    if (lcAll) ::setenv("LC_ALL", lcAll, 1);
    if (!locPath.empty()) ::setenv("LOCPATH", locPath.c_str(), 1);
  }
  ~LocaleEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LocaleText, NamesAreUtf8WithoutALocaleAndConvertedFromAnyOther) {
  // A Latin-1 locale of the test's own, where the system has the sources to make one.
  // A folder of this run's own: another test run beside it must not remove it half way.
  std::string templ = (fs::temp_directory_path() / "saldimora-locale-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  const fs::path folder = templ;
  const std::string made = "localedef -i de_DE -f ISO-8859-1 " +
                           (folder / "de_DE.ISO-8859-1").string() + " >/dev/null 2>&1";
  const bool latin1 = std::system(made.c_str()) == 0;

  const struct {
    const char* lcAll;
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {nullptr, "M\xC3\x84RZ94.SAL", "M\xC3\x84RZ94.SAL"},  // unset: UTF-8
      {"C", "M\xC3\x84RZ94.SAL", "M\xC3\x84RZ94.SAL"},
      {"POSIX", "M\xC4RZ94.SAL", "M\xC4RZ94.SAL"},  // left for the UTF-8 check to refuse
      {"C.UTF-8", "M\xC3\x84RZ94.SAL", "M\xC3\x84RZ94.SAL"},
      {"de_DE.ISO-8859-1", "M\xC4RZ94.SAL", "M\xC3\x84RZ94.SAL"},
      {"de_DE.ISO-8859-1",
       "M\xDC"
       "LLER~1.SAL",
       "M\xC3\x9CLLER~1.SAL"},
  };
  for (const auto& c : cases) {
    const bool needsLatin1 = c.lcAll && std::string(c.lcAll).find("8859") != std::string::npos;
    if (needsLatin1 && !latin1) continue;
    SCOPED_TRACE(c.lcAll ? c.lcAll : "(unset)");
    LocaleEnvironment environment(c.lcAll, needsLatin1 ? folder.string() : "");
    EXPECT_EQ(LocaleTextToUtf8(c.in), c.out);
  }
  fs::remove_all(folder);
  if (!latin1) GTEST_SKIP() << "localedef cannot make a Latin-1 locale here";
}

}  // namespace
