#include "platform/printer/pdf_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/cp437.h"
#include "platform/printer/pdf_output.h"

namespace {

constexpr const char* FONT_FAMILY = "DejaVu Sans Mono";
// Where the font's package puts its file; elsewhere fontconfig finds it by its name.
constexpr const char* FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The printer font, opened once per process.
const FontFile& Font() {
  static const FontFile font(FONT_FILE);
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
      index_[byte] = Freetype().FT_Get_Char_Index(Font().face, cp437::TO_UNICODE[byte]);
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
  if (const FontFile& font = Font(); font.cairoFace != nullptr) {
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
