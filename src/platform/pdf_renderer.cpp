/*
 * Draws printed pages as an A4 PDF into a string through cairo, and reports which code page 437
 * characters the printer font lacks. RenderPdf opens a surface that writes through Append,
 * measures the font so that one character fills one column, and lets ShowLine place the cells line
 * by line. Whether it worked is known only once the surface is finished. MissingPrinterGlyphs
 * works apart from this and asks fontconfig about the same font family.
 */
#include "platform/pdf_renderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/cp437.h"

namespace {

constexpr const char* FONT_FAMILY = "DejaVu Sans Mono";
constexpr double POINTS_PER_INCH = 72;
constexpr double A4_WIDTH = 595.2756;           // 210 mm
constexpr double A4_HEIGHT = 841.8898;          // 297 mm
constexpr double TENTH = POINTS_PER_INCH / 10;  // one column at 10 cpi
constexpr double LINE_HEIGHT = POINTS_PER_INCH / 6;
// What the print area leaves of the sheet is split evenly between both sides, as TOP does for the
// height.
constexpr double LEFT = (A4_WIDTH - PAGE_TENTHS * TENTH) / 2;
constexpr double TOP = (A4_HEIGHT - PAGE_LINES * LINE_HEIGHT) / 2;
// The baseline within a line: the box-drawing glyphs of one line meet those of the next.
constexpr double BASELINE = LINE_HEIGHT * 0.78;

// The closure is RenderPdf's output string, which must outlive the surface: cairo still writes
// when the surface is finished.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// ISO 8601 with the zone as +hh:mm, as cairo takes it.
std::string IsoDate(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds east of UTC. The sign is printed on its own and the rest from the
  // magnitude: -12600 gives -210 minutes and "-03:30".
  const long offset = local.tm_gmtoff / 60;
  const int zone = static_cast<int>((offset < 0 ? -offset : offset) % (24 * 60));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', zone / 60, zone % 60);
  return text;
}

struct CairoDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
  void operator()(cairo_t* c) const { cairo_destroy(c); }
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

// Cells of one line that follow each other without a gap, at one width, are one run of text.
void ShowLine(cairo_t* cr, std::vector<PrintCell> cells, double baseline, double fontSize) {
  // The cells are a copy, so sorting leaves the page alone. The stable sort keeps cells at the
  // same place in the order they were printed.
  std::stable_sort(cells.begin(), cells.end(),
                   [](const PrintCell& a, const PrintCell& b) { return a.x < b.x; });
  std::size_t i = 0;
  std::string run;
  while (i < cells.size()) {
    const PrintCell& first = cells[i];
    run.clear();
    float next = first.x;
    std::size_t j = i;
    // The first cell always passes, so the outer loop moves on. Cells of width 1 at 0, 1, 2 and 5
    // make two runs; a cell printed over another starts a new run too. The tolerance absorbs
    // rounding in summed fractional widths.
    while (j < cells.size() && cells[j].width == first.width &&
           std::fabs(cells[j].x - next) < 1e-3F) {
      run += cp437::GlyphUtf8(cells[j].byte);
      next = cells[j].x + cells[j].width;
      ++j;
    }
    cairo_matrix_t m;
    // Only the horizontal scale follows the cell width: at 0.5 the letters are half as wide but
    // just as tall.
    cairo_matrix_init_scale(&m, fontSize * first.width, fontSize);
    cairo_set_font_matrix(cr, &m);
    // Each run starts from its own grid position, so rounding in the advances does not carry over
    // from one run to the next.
    cairo_move_to(cr, LEFT + first.x * TENTH, baseline);
    cairo_show_text(cr, run.c_str());
    i = j;
  }
}

}  // namespace

bool RenderPdf(const std::vector<PrintPage>& pages, const PdfDocument& document, std::string& out) {
  // Emptied before anything can fail; after a false return it may hold part of a PDF.
  out.clear();
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(
      cairo_pdf_surface_create_for_stream(Append, &out, A4_WIDTH, A4_HEIGHT));
  // cairo reports a failed creation through the status of the surface it returns, not through a
  // null pointer.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  if (!document.titleUtf8.empty()) {
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                   document.titleUtf8.c_str());
  }
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Saldimora");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                 IsoDate(document.created).c_str());

  std::unique_ptr<cairo_t, CairoDeleter> context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  cairo_select_font_face(cr, FONT_FAMILY, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Unhinted metrics, so that the advance is the font's own and the columns stay on the grid.
  std::unique_ptr<cairo_font_options_t, CairoDeleter> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options.get());

  // The size at which one character is exactly one tenth of an inch wide.
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "M", &extents);
  // The advance grows in proportion to the size: 60 units at size 100 give 100 * 7.2 / 60 = 12.
  // The fallback avoids dividing by zero.
  const double fontSize = extents.x_advance > 0 ? 100 * TENTH / extents.x_advance : 12;

  cairo_set_source_rgb(cr, 0, 0, 0);
  for (const PrintPage& page : pages) {
    for (int line = 0; line < PAGE_LINES; ++line) {
      const auto& cells = page.lines[static_cast<std::size_t>(line)];
      // Empty lines are skipped but still take their height, since the baseline comes from the
      // line number.
      if (!cells.empty()) ShowLine(cr, cells, TOP + line * LINE_HEIGHT + BASELINE, fontSize);
    }
    cairo_show_page(cr);
  }
  // A document without pages still gets one blank sheet.
  if (pages.empty()) cairo_show_page(cr);
  // Read before the context is released, because drawing errors stay recorded in it.
  const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  context.reset();
  // Finishing writes the rest of the PDF through Append, so the output is complete, and the
  // surface status final, only after this.
  cairo_surface_finish(surface.get());
  return drawn && cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}

// An empty result means the font has them all; "-" is also the answer when fontconfig or the font
// itself is not available.
std::string MissingPrinterGlyphs() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return "-";
  std::string missing = "-";
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(FONT_FAMILY));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // fontconfig returns the nearest font when the wanted one is absent, hence the comparison of the
  // family name below.
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* family = nullptr;
  FcCharSet* charset = nullptr;
  if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
      std::string(reinterpret_cast<const char*>(family)) == FONT_FAMILY &&
      FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch) {
    missing.clear();
    for (int b = 32; b < 256; ++b) {
      if (!FcCharSetHasChar(charset, cp437::kToUnicode[static_cast<std::size_t>(b)])) {
        missing += static_cast<char>(b);
      }
    }
  }
  // The family and charset pointers belong to the match, so it is destroyed only after their last
  // use.
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return missing;
}
