// What every PDF of the program is made with: cairo, fontconfig and FreeType, loaded when the
// first PDF is made, not at start (linked in, their two dozen libraries would cost every start
// of the program, and every job for a printer of the old kind, milliseconds and megabytes that
// only the PDFs need); the fonts opened from their files; the stream that hands the PDF on.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include FT_FREETYPE_H

#include "platform/printer/pdf_renderer.h"

#define SALDIMORA_CAIRO_FUNCTIONS(X)       \
  X(cairo_close_path)                      \
  X(cairo_create)                          \
  X(cairo_destroy)                         \
  X(cairo_fill)                            \
  X(cairo_ft_font_face_create_for_ft_face) \
  X(cairo_font_options_create)             \
  X(cairo_font_options_destroy)            \
  X(cairo_font_options_set_hint_metrics)   \
  X(cairo_font_options_set_hint_style)     \
  X(cairo_get_scaled_font)                 \
  X(cairo_glyph_free)                      \
  X(cairo_image_surface_create)            \
  X(cairo_line_to)                         \
  X(cairo_matrix_init_scale)               \
  X(cairo_move_to)                         \
  X(cairo_new_path)                        \
  X(cairo_pdf_surface_create_for_stream)   \
  X(cairo_pdf_surface_set_metadata)        \
  X(cairo_rectangle)                       \
  X(cairo_scaled_font_destroy)             \
  X(cairo_scaled_font_reference)           \
  X(cairo_scaled_font_text_to_glyphs)      \
  X(cairo_select_font_face)                \
  X(cairo_set_dash)                        \
  X(cairo_set_font_face)                   \
  X(cairo_set_font_matrix)                 \
  X(cairo_set_font_options)                \
  X(cairo_set_font_size)                   \
  X(cairo_set_line_join)                   \
  X(cairo_set_line_width)                  \
  X(cairo_set_source_rgb)                  \
  X(cairo_show_glyphs)                     \
  X(cairo_show_page)                       \
  X(cairo_show_text)                       \
  X(cairo_status)                          \
  X(cairo_stroke)                          \
  X(cairo_surface_destroy)                 \
  X(cairo_surface_finish)                  \
  X(cairo_surface_status)                  \
  X(cairo_text_extents)
#define SALDIMORA_FONTCONFIG_FUNCTIONS(X) \
  X(FcCharSetHasChar)                     \
  X(FcConfigDestroy)                      \
  X(FcConfigSubstitute)                   \
  X(FcDefaultSubstitute)                  \
  X(FcFontMatch)                          \
  X(FcInitLoadConfigAndFonts)             \
  X(FcNameParse)                          \
  X(FcPatternDestroy)                     \
  X(FcPatternGetCharSet)                  \
  X(FcPatternGetString)
#define SALDIMORA_FREETYPE_FUNCTIONS(X) \
  X(FT_Get_Char_Index)                  \
  X(FT_Init_FreeType)                   \
  X(FT_New_Face)
#define SALDIMORA_DECLARE(name) decltype(&::name) name = nullptr;

// Each with ok false when the library or one of its functions is missing.
struct CairoLibrary {
  SALDIMORA_CAIRO_FUNCTIONS(SALDIMORA_DECLARE)
  bool ok = true;
  CairoLibrary();
};

struct FontconfigLibrary {
  SALDIMORA_FONTCONFIG_FUNCTIONS(SALDIMORA_DECLARE)
  bool ok = true;
  FontconfigLibrary();
};

// FreeType comes with cairo; through it a font is opened from its file, without the system's
// whole font set-up that fontconfig would read first.
struct FreetypeLibrary {
  SALDIMORA_FREETYPE_FUNCTIONS(SALDIMORA_DECLARE)
  bool ok = true;
  FreetypeLibrary();
};

#undef SALDIMORA_DECLARE

// Loaded once, on first use.
const CairoLibrary& Cairo();
const FontconfigLibrary& Fontconfig();
const FreetypeLibrary& Freetype();

// A font opened from its file once per process (the face lives as long as the program); face
// and cairoFace null when FreeType, cairo or the file is missing.
struct FontFile {
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
  explicit FontFile(const char* path);
};

// The PDF on its way to the sink in pieces of some size: cairo writes it in many small ones.
class PdfStream {
 public:
  explicit PdfStream(const PdfSink& sink) : sink_(sink) {}
  static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length) {
    auto* stream = static_cast<PdfStream*>(closure);
    if (stream->failed_) return CAIRO_STATUS_WRITE_ERROR;
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    // A large piece (a page's compressed content) goes on as it is, after what came before.
    if (bytes.size() >= PIECE) {
      return stream->Flush() && stream->Send(bytes) ? CAIRO_STATUS_SUCCESS
                                                    : CAIRO_STATUS_WRITE_ERROR;
    }
    if (stream->buffer_.size() + bytes.size() > PIECE && !stream->Flush()) {
      return CAIRO_STATUS_WRITE_ERROR;
    }
    if (stream->buffer_.capacity() < PIECE) stream->buffer_.reserve(PIECE);
    stream->buffer_.append(bytes);
    return CAIRO_STATUS_SUCCESS;
  }
  bool Flush() {
    if (!buffer_.empty()) Send(buffer_);
    buffer_.clear();
    return !failed_;
  }
  // Nothing more reaches the sink (a document given up before its end).
  void Stop() {
    failed_ = true;
    buffer_.clear();
  }

 private:
  bool Send(std::string_view bytes) {
    if (!failed_ && !sink_(bytes)) failed_ = true;
    return !failed_;
  }
  static constexpr std::size_t PIECE = 16 * 1024;
  const PdfSink& sink_;
  std::string buffer_;
  bool failed_ = false;
};

// ISO 8601 with the zone as +hh:mm, as cairo takes it.
std::string IsoDate(std::time_t t);

struct CairoDeleter {
  void operator()(cairo_surface_t* s) const { Cairo().cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { Cairo().cairo_destroy(c); }
  void operator()(cairo_font_options_t* o) const { Cairo().cairo_font_options_destroy(o); }
};
