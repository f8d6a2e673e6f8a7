#include "platform/printer/pdf_renderer.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/cp437.h"
#include "platform/shared_library.h"

namespace {

// cairo and fontconfig are loaded when the first PDF is made, not at start: linked in, their
// two dozen libraries would cost every start of the program (and every job for a printer of
// the old kind) milliseconds and megabytes that only the PDF printer needs.
#define SALDIMORA_CAIRO_FUNCTIONS(X)       \
  X(cairo_create)                          \
  X(cairo_destroy)                         \
  X(cairo_ft_font_face_create_for_ft_face) \
  X(cairo_font_options_create)             \
  X(cairo_font_options_destroy)            \
  X(cairo_font_options_set_hint_metrics)   \
  X(cairo_font_options_set_hint_style)     \
  X(cairo_get_scaled_font)                 \
  X(cairo_glyph_free)                      \
  X(cairo_matrix_init_scale)               \
  X(cairo_pdf_surface_create_for_stream)   \
  X(cairo_pdf_surface_set_metadata)        \
  X(cairo_scaled_font_destroy)             \
  X(cairo_scaled_font_reference)           \
  X(cairo_scaled_font_text_to_glyphs)      \
  X(cairo_select_font_face)                \
  X(cairo_set_font_face)                   \
  X(cairo_set_font_matrix)                 \
  X(cairo_set_font_options)                \
  X(cairo_set_font_size)                   \
  X(cairo_set_source_rgb)                  \
  X(cairo_show_glyphs)                     \
  X(cairo_show_page)                       \
  X(cairo_status)                          \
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
#define SALDIMORA_LOAD(name) ok = LoadFunction(LIBRARY, #name, name) && ok;

struct CairoLibrary {
  SALDIMORA_CAIRO_FUNCTIONS(SALDIMORA_DECLARE)
  bool ok = true;
  CairoLibrary() {
    constexpr const char* LIBRARY = "libcairo.so.2";
    SALDIMORA_CAIRO_FUNCTIONS(SALDIMORA_LOAD)
  }
};

struct FontconfigLibrary {
  SALDIMORA_FONTCONFIG_FUNCTIONS(SALDIMORA_DECLARE)
  bool ok = true;
  FontconfigLibrary() {
    constexpr const char* LIBRARY = "libfontconfig.so.1";
    SALDIMORA_FONTCONFIG_FUNCTIONS(SALDIMORA_LOAD)
  }
};

// FreeType comes with cairo; through it the printer font is opened from its file, without
// the system's whole font set-up that fontconfig would read first.
struct FreetypeLibrary {
  SALDIMORA_FREETYPE_FUNCTIONS(SALDIMORA_DECLARE)
  bool ok = true;
  FreetypeLibrary() {
    constexpr const char* LIBRARY = "libfreetype.so.6";
    SALDIMORA_FREETYPE_FUNCTIONS(SALDIMORA_LOAD)
  }
};

// Loaded once, on first use; a library that is missing leaves ok false.
const CairoLibrary& Cairo() {
  static const CairoLibrary library;
  return library;
}

const FontconfigLibrary& Fontconfig() {
  static const FontconfigLibrary library;
  return library;
}

constexpr const char* FONT_FAMILY = "DejaVu Sans Mono";
// Where the font's package puts its file; elsewhere fontconfig finds it by its name.
constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The printer font opened from its file once per process (cairo and the face live as long as
// the program); face null when FreeType or the file is missing.
struct PrinterFont {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
  PrinterFont() {
    const FreetypeLibrary freetype;
    const CairoLibrary& cairo = Cairo();
    if (!freetype.ok || !cairo.ok || freetype.FT_Init_FreeType(&library) != 0) return;
    if (freetype.FT_New_Face(library, FONT_FILE, 0, &face) != 0) {
      face = nullptr;
      return;
    }
    charIndex = freetype.FT_Get_Char_Index;
    cairoFace = cairo.cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  decltype(&::FT_Get_Char_Index) charIndex = nullptr;
};

const PrinterFont& Font() {
  static const PrinterFont font;
  return font;
}
constexpr double POINTS_PER_INCH = 72;
constexpr double A4_WIDTH = 595.2756;           // 210 mm
constexpr double A4_HEIGHT = 841.8898;          // 297 mm
constexpr double TENTH = POINTS_PER_INCH / 10;  // one column at 10 cpi
constexpr double LINE_HEIGHT = POINTS_PER_INCH / 6;
constexpr double LEFT = (A4_WIDTH - PAGE_TENTHS * TENTH) / 2;
constexpr double TOP = (A4_HEIGHT - PAGE_LINES * LINE_HEIGHT) / 2;
// The baseline within a line: the box-drawing glyphs of one line meet those of the next.
constexpr double BASELINE = LINE_HEIGHT * 0.78;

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
std::string IsoDate(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  const long offset = local.tm_gmtoff / 60;
  const int zone = static_cast<int>((offset < 0 ? -offset : offset) % (24 * 60));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', zone / 60, zone % 60);
  return text;
}

struct CairoDeleter {
  void operator()(cairo_surface_t* s) const { Cairo().cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { Cairo().cairo_destroy(c); }
  void operator()(cairo_font_options_t* o) const { Cairo().cairo_font_options_destroy(o); }
};

// The glyph of every code page 437 byte in the printer font, looked up once per job.
class GlyphTable {
 public:
  // Holds its own reference: the context lets go of this font when its matrix changes.
  explicit GlyphTable(cairo_scaled_font_t* font)
      : font_(Cairo().cairo_scaled_font_reference(font)) {
    index_.fill(UNKNOWN);
  }
  ~GlyphTable() { Cairo().cairo_scaled_font_destroy(font_); }
  GlyphTable(const GlyphTable&) = delete;
  GlyphTable& operator=(const GlyphTable&) = delete;
  unsigned long Index(unsigned char byte) {
    if (index_[byte] == UNKNOWN && Font().face != nullptr) {
      index_[byte] = Font().charIndex(Font().face, cp437::TO_UNICODE[byte]);
    }
    if (index_[byte] == UNKNOWN) {
      const CairoLibrary& cairo = Cairo();
      cairo_glyph_t* glyphs = nullptr;
      int count = 0;
      const std::string utf8 = cp437::GlyphUtf8(byte);
      index_[byte] = 0;
      if (cairo.cairo_scaled_font_text_to_glyphs(
              font_, 0, 0, utf8.data(), static_cast<int>(utf8.size()), &glyphs, &count, nullptr,
              nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
          count == 1) {
        index_[byte] = glyphs[0].index;
      }
      cairo.cairo_glyph_free(glyphs);
    }
    return index_[byte];
  }

 private:
  static constexpr unsigned long UNKNOWN = ~0UL;
  cairo_scaled_font_t* font_;
  std::array<unsigned long, 256> index_{};
};

// Glyphs gathered in reading order and drawn in as few calls as cairo allows: one for each
// stretch of one width, however many lines it spans, every glyph at its own place on the grid.
class GlyphRun {
 public:
  GlyphRun(cairo_t* cr, double fontSize) : cr_(cr), fontSize_(fontSize) {}

  void Add(unsigned long index, float width, double x, double y) {
    if (width != width_) Flush();
    width_ = width;
    glyphs_.push_back({index, x, y});
  }

  void Flush() {
    if (glyphs_.empty()) return;
    const CairoLibrary& cairo = Cairo();
    if (width_ != matrixWidth_) {
      cairo_matrix_t m;
      cairo.cairo_matrix_init_scale(&m, fontSize_ * width_, fontSize_);
      cairo.cairo_set_font_matrix(cr_, &m);
      matrixWidth_ = width_;
    }
    cairo.cairo_show_glyphs(cr_, glyphs_.data(), static_cast<int>(glyphs_.size()));
    glyphs_.clear();
  }

 private:
  cairo_t* cr_;
  double fontSize_;
  float width_ = 1;
  float matrixWidth_ = 1;  // the font matrix set on cr_ is for this width
  std::vector<cairo_glyph_t> glyphs_;
};

// One line: its cells in reading order, left to right, a cell printed over another after it.
void AddLine(GlyphRun& run, GlyphTable& table, const std::vector<PrintCell>& printed,
             double baseline) {
  auto left = [](const PrintCell& a, const PrintCell& b) { return a.x < b.x; };
  std::vector<PrintCell> overprinted;  // only a line printed over needs a sorted copy
  if (!std::is_sorted(printed.begin(), printed.end(), left)) {
    overprinted = printed;
    std::stable_sort(overprinted.begin(), overprinted.end(), left);
  }
  for (const PrintCell& cell : overprinted.empty() ? printed : overprinted) {
    run.Add(table.Index(cell.byte), cell.width, LEFT + cell.x * TENTH, baseline);
  }
}

}  // namespace

// What one PDF in the making holds: the stream, the surface and context drawing on it, and
// the glyph table of its font; set up by the first page or the end of the document.
struct PdfRenderer::State {
  PdfDocument document;
  PdfSink sink;
  PdfStream stream{sink};
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface;
  std::unique_ptr<cairo_t, CairoDeleter> context;
  std::unique_ptr<GlyphTable> table;
  std::unique_ptr<GlyphRun> run;
  bool started = false;
  bool failed = false;
  bool anyPage = false;

  State(const PdfDocument& d, PdfSink s) : document(d), sink(std::move(s)) {}
  ~State() {
    // A document given up sends nothing more: cairo would write its end on destroying it.
    stream.Stop();
    // The font reference of the table and the context go before the surface they draw on.
    run.reset();
    table.reset();
    context.reset();
    surface.reset();
  }
  bool Start();
};

bool PdfRenderer::State::Start() {
  started = true;
  const CairoLibrary& cairo = Cairo();
  if (!cairo.ok) return false;
  surface.reset(
      cairo.cairo_pdf_surface_create_for_stream(PdfStream::Write, &stream, A4_WIDTH, A4_HEIGHT));
  if (cairo.cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  if (!document.titleUtf8.empty()) {
    cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                         document.titleUtf8.c_str());
  }
  cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Saldimora");
  cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                       IsoDate(document.created).c_str());

  context.reset(cairo.cairo_create(surface.get()));
  cairo_t* cr = context.get();
  if (const PrinterFont& font = Font(); font.cairoFace != nullptr) {
    cairo.cairo_set_font_face(cr, font.cairoFace);
  } else {
    cairo.cairo_select_font_face(cr, FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL,
                                 CAIRO_FONT_WEIGHT_NORMAL);
  }
  // Unhinted metrics, so that the advance is the font's own and the columns stay on the grid.
  std::unique_ptr<cairo_font_options_t, CairoDeleter> options(cairo.cairo_font_options_create());
  cairo.cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo.cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo.cairo_set_font_options(cr, options.get());

  // The size at which one character is exactly one tenth of an inch wide.
  cairo.cairo_set_font_size(cr, 100);
  cairo_text_extents_t extents;
  cairo.cairo_text_extents(cr, "M", &extents);
  const double fontSize = extents.x_advance > 0 ? 100 * TENTH / extents.x_advance : 12;

  cairo.cairo_set_font_size(cr, fontSize);
  table = std::make_unique<GlyphTable>(cairo.cairo_get_scaled_font(cr));
  run = std::make_unique<GlyphRun>(cr, fontSize);
  cairo.cairo_set_source_rgb(cr, 0, 0, 0);
  return true;
}

PdfRenderer::PdfRenderer(const PdfDocument& document, PdfSink sink)
    : state_(std::make_unique<State>(document, std::move(sink))) {}

PdfRenderer::~PdfRenderer() = default;

bool PdfRenderer::AddPage(const PrintPage& page) {
  State& s = *state_;
  if (!s.started && !s.Start()) s.failed = true;
  if (s.failed) return false;
  for (int line = 0; line < PAGE_LINES; ++line) {
    const auto& cells = page.lines[static_cast<std::size_t>(line)];
    if (!cells.empty()) AddLine(*s.run, *s.table, cells, TOP + line * LINE_HEIGHT + BASELINE);
  }
  s.run->Flush();
  const CairoLibrary& cairo = Cairo();
  cairo.cairo_show_page(s.context.get());
  s.anyPage = true;
  // A sink that refused, or a context in error, ends the document here.
  if (cairo.cairo_status(s.context.get()) != CAIRO_STATUS_SUCCESS ||
      cairo.cairo_surface_status(s.surface.get()) != CAIRO_STATUS_SUCCESS) {
    s.failed = true;
  }
  return !s.failed;
}

bool PdfRenderer::Finish() {
  State& s = *state_;
  if (!s.started && !s.Start()) s.failed = true;
  if (s.failed) return false;
  const CairoLibrary& cairo = Cairo();
  if (!s.anyPage) cairo.cairo_show_page(s.context.get());
  const bool drawn = cairo.cairo_status(s.context.get()) == CAIRO_STATUS_SUCCESS;
  s.run.reset();
  s.table.reset();
  s.context.reset();
  cairo.cairo_surface_finish(s.surface.get());
  s.failed = true;  // the document is over: nothing more goes in
  return drawn && cairo.cairo_surface_status(s.surface.get()) == CAIRO_STATUS_SUCCESS &&
         s.stream.Flush();
}

bool RenderPdf(const std::vector<PrintPage>& pages, const PdfDocument& document, std::string& out) {
  out.clear();
  return RenderPdf(pages, document, [&](std::string_view bytes) {
    out += bytes;
    return true;
  });
}

bool RenderPdf(const std::vector<PrintPage>& pages, const PdfDocument& document,
               const PdfSink& sink) {
  PdfRenderer renderer(document, sink);
  for (const PrintPage& page : pages) {
    if (!renderer.AddPage(page)) return false;
  }
  return renderer.Finish();
}

std::string MissingPrinterGlyphs() {
  const FontconfigLibrary& fc = Fontconfig();
  if (!fc.ok) return "-";
  FcConfig* config = fc.FcInitLoadConfigAndFonts();
  if (config == nullptr) return "-";
  std::string missing = "-";
  FcPattern* pattern = fc.FcNameParse(reinterpret_cast<const FcChar8*>(FONT_FAMILY));
  fc.FcConfigSubstitute(config, pattern, FcMatchPattern);
  fc.FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = fc.FcFontMatch(config, pattern, &result);
  FcChar8* family = nullptr;
  FcCharSet* charset = nullptr;
  if (match && fc.FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string(reinterpret_cast<const char*>(family)) == FONT_FAMILY &&
      fc.FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
    missing.clear();
    for (int b = 32; b < 256; ++b) {
      if (!fc.FcCharSetHasChar(charset, cp437::TO_UNICODE[static_cast<std::size_t>(b)])) {
        missing += static_cast<char>(b);
      }
    }
  }
  if (match) fc.FcPatternDestroy(match);
  fc.FcPatternDestroy(pattern);
  fc.FcConfigDestroy(config);
  return missing;
}
