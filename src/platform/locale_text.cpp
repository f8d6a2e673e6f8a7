#include "platform/locale_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>

namespace {

// The character set of the environment's locale, or empty for UTF-8, C, POSIX or none. Taken
// with setlocale and put back at once: the program's own LC_CTYPE stays what it was.
std::string EnvironmentCodeset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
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
