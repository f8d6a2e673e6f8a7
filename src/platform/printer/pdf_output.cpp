/*
 * Fills tables of function pointers from shared libraries at run time and opens fonts through
 * them. Each accessor keeps its table in a function-local static, so the first call loads it and a
 * failed load is not tried again. FontFile draws on both FreeType and cairo.
 */
#include "platform/printer/pdf_output.h"

#include <cstdio>

#include "platform/shared_library.h"

// The load stands before "&& ok", so one failure keeps ok false without stopping the later
// functions from being tried.
#define SALDIMORA_LOAD(name) ok = LoadFunction(LIBRARY, #name, name) && ok;

CairoLibrary::CairoLibrary() {
  constexpr const char* LIBRARY = "libcairo.so.2";
  SALDIMORA_CAIRO_FUNCTIONS(SALDIMORA_LOAD)
}

FontconfigLibrary::FontconfigLibrary() {
  constexpr const char* LIBRARY = "libfontconfig.so.1";
  SALDIMORA_FONTCONFIG_FUNCTIONS(SALDIMORA_LOAD)
}

FreetypeLibrary::FreetypeLibrary() {
  constexpr const char* LIBRARY = "libfreetype.so.6";
  SALDIMORA_FREETYPE_FUNCTIONS(SALDIMORA_LOAD)
}

const CairoLibrary& Cairo() {
  static const CairoLibrary library;
  return library;
}

const FontconfigLibrary& Fontconfig() {
  static const FontconfigLibrary library;
  return library;
}

const FreetypeLibrary& Freetype() {
  static const FreetypeLibrary library;
  return library;
}

namespace {

// One FreeType instance for every font of the process.
FT_Library FreetypeInstance() {
  static FT_Library library = [] {
    FT_Library made = nullptr;
    const FreetypeLibrary& freetype = Freetype();
    if (!freetype.ok || freetype.FT_Init_FreeType(&made) != 0) return FT_Library{};
    return made;
  }();
  return library;
}

}  // namespace

FontFile::FontFile(const char* path) {
  const FreetypeLibrary& freetype = Freetype();
  const CairoLibrary& cairo = Cairo();
  FT_Library library = FreetypeInstance();
  // A null library also covers a FreeType that failed to load, so freetype.ok needs no test here.
  if (library == nullptr || !cairo.ok) return;
  if (freetype.FT_New_Face(library, path, 0, &face) != 0) {
    face = nullptr;
    return;
  }
  cairoFace = cairo.cairo_ft_font_face_create_for_ft_face(face, 0);
}

std::string IsoDate(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  const long offset = local.tm_gmtoff / 60;
  // The sign is printed apart, so the digits come from the absolute value: -12600 seconds give
  // -210 minutes, then 210 / 60 = 3 and 210 % 60 = 30, hence -03:30.
  const int zone = static_cast<int>((offset < 0 ? -offset : offset) % (24 * 60));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', zone / 60, zone % 60);
  return text;
}
