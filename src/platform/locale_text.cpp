#include "platform/locale_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>

namespace {

// The character set of the environment's locale, or empty for UTF-8, C, POSIX or none.
std::string EnvironmentCodeset() {
  locale_t environment = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (environment == static_cast<locale_t>(nullptr)) return {};
  std::string codeset = ::nl_langinfo_l(CODESET, environment);
  ::freelocale(environment);
  // The C and POSIX locales report ASCII: nothing was chosen, so UTF-8 holds.
  if (codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII") return {};
  return codeset;
}

}  // namespace

std::optional<std::string> LocaleTextToUtf8(std::string_view bytes) {
  const std::string codeset = EnvironmentCodeset();
  if (codeset.empty()) return std::string(bytes);
  iconv_t convert = ::iconv_open("UTF-8", codeset.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);  // taken as UTF-8
  std::string in(bytes);
  std::string out(in.size() * 4 + 4, '\0');
  char* from = in.data();
  std::size_t fromLeft = in.size();
  char* to = out.data();
  std::size_t toLeft = out.size();
  const std::size_t done = ::iconv(convert, &from, &fromLeft, &to, &toLeft);
  ::iconv_close(convert);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  out.resize(out.size() - toLeft);
  return out;
}
