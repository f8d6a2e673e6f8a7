/*
 * Turns pages of areas, lines and text into a PDF with cairo and hands the bytes to a callback or
 * a printer job. PrintDrawing opens the job and calls RenderDrawing, which draws page after page
 * through DrawPage while a PdfStream passes the output on to the sink. TextWidth measures on a
 * separate context that gets the same font and hinting settings, so that a layout computed
 * beforehand fits what is drawn. The fonts and that context are function-local statics, made at
 * first use and kept.
 */
#include "platform/printer/drawing.h"

#include <exception>
#include <memory>
#include <utility>

#include "platform/cp437.h"
#include "platform/error_numbers.h"
#include "platform/printer/pdf_output.h"

namespace {

constexpr const char* FAMILY = "DejaVu Sans";
// Where the font's package puts its files; elsewhere cairo finds the family by its name.
constexpr const char* REGULAR_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* BOLD_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Both faces are constructed on the first call, whichever weight it asks for; the reference stays
// valid for the rest of the run.
const FontFile& FaceOf(Weight weight) {
  static const FontFile regular(REGULAR_FILE);
  static const FontFile bold(BOLD_FILE);
  return weight == Weight::Bold ? bold : regular;
}

void SetFont(cairo_t* cr, Weight weight, double size) {
  const CairoLibrary& cairo = Cairo();
  if (const FontFile& font = FaceOf(weight); font.cairoFace != nullptr) {
    cairo.cairo_set_font_face(cr, font.cairoFace);
  } else {
    cairo.cairo_select_font_face(
        cr, FAMILY, CAIRO_FONT_SLANT_NORMAL,
        weight == Weight::Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  }
  cairo.cairo_set_font_size(cr, size);
}

// Unhinted metrics, so that a width measured for the layout is the width drawn.
void Unhinted(cairo_t* cr) {
  const CairoLibrary& cairo = Cairo();
  std::unique_ptr<cairo_font_options_t, CairoDeleter> options(cairo.cairo_font_options_create());
  cairo.cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo.cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  // cairo copies the options into the context, so they may be freed on return.
  cairo.cairo_set_font_options(cr, options.get());
}

// The advance, not the inked width: trailing spaces count, as they do when the text is set.
double Advance(cairo_t* cr, const std::string& utf8) {
  cairo_text_extents_t extents{};
  Cairo().cairo_text_extents(cr, utf8.c_str(), &extents);
  return extents.x_advance;
}

// The context widths are measured on, made once: a sheet of one pixel that is never drawn.
cairo_t* MeasuringContext() {
  // A null result is kept too, so a missing cairo is not looked for again here.
  static cairo_t* context = []() -> cairo_t* {
    const CairoLibrary& cairo = Cairo();
    if (!cairo.ok) return nullptr;
    cairo_surface_t* surface = cairo.cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo.cairo_create(surface);
    cairo.cairo_surface_destroy(surface);  // the context keeps its own reference
    Unhinted(cr);
    return cr;
  }();
  return context;
}

void SetColour(cairo_t* cr, const Colour& c) {
  Cairo().cairo_set_source_rgb(cr, c.red, c.green, c.blue);
}

void DrawPage(cairo_t* cr, const DrawnPage& page) {
  const CairoLibrary& cairo = Cairo();
  for (const DrawnArea& a : page.areas) {
    SetColour(cr, a.fill);
    cairo.cairo_rectangle(cr, a.x, a.y, a.width, a.height);
    cairo.cairo_fill(cr);
  }
  cairo.cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const DrawnLine& l : page.lines) {
    if (l.points.size() < 2) continue;
    SetColour(cr, l.colour);
    cairo.cairo_set_line_width(cr, l.width);
    const double dash[] = {2.0, 2.0};
    // The dash setting outlives a stroke, so it is set anew for each line; a count of 0 makes the
    // line solid again.
    cairo.cairo_set_dash(cr, dash, l.dashed ? 2 : 0, 0);
    cairo.cairo_new_path(cr);
    cairo.cairo_move_to(cr, l.points.front().first, l.points.front().second);
    for (std::size_t k = 1; k < l.points.size(); ++k)
      cairo.cairo_line_to(cr, l.points[k].first, l.points[k].second);
    cairo.cairo_stroke(cr);
  }
  for (const DrawnText& t : page.texts) {
    if (t.utf8.empty()) continue;
    SetFont(cr, t.weight, t.size);
    SetColour(cr, t.colour);
    double x = t.x;
    // Measured with the font set just above. Text 60 points wide at x = 300 starts at 240 when
    // right-aligned and at 270 when centred.
    if (t.align != Align::Left) {
      const double width = Advance(cr, t.utf8);
      x -= t.align == Align::Right ? width : width / 2;
    }
    cairo.cairo_move_to(cr, x, t.baseline);
    cairo.cairo_show_text(cr, t.utf8.c_str());
  }
}

}  // namespace

void DrawnPage::Text(double x, double baseline, std::string utf8, double size, Weight weight,
                     Align align, Colour colour) {
  texts.push_back({x, baseline, std::move(utf8), size, weight, align, colour});
}

void DrawnPage::Line(double x1, double y1, double x2, double y2, double width, Colour colour) {
  lines.push_back({{{x1, y1}, {x2, y2}}, width, colour, false});
}

void DrawnPage::Area(double x, double y, double width, double height, Colour fill) {
  areas.push_back({x, y, width, height, fill});
}

double TextWidth(std::string_view utf8, double size, Weight weight) {
  cairo_t* cr = MeasuringContext();
  if (cr == nullptr) {
    std::size_t characters = 0;
    // Counts the bytes that do not continue a UTF-8 character: "Café" has 5 bytes but 4
    // characters, so at size 10 the estimate is 4 * 10 * 0.6 = 24 points.
    for (unsigned char c : utf8) characters += (c & 0xC0) != 0x80;
    return static_cast<double>(characters) * size * 0.6;
  }
  SetFont(cr, weight, size);
  return Advance(cr, std::string(utf8));
}

bool RenderDrawing(const std::vector<DrawnPage>& pages, const std::string& titleUtf8,
                   std::time_t created, const std::function<bool(std::string_view)>& sink) {
  const CairoLibrary& cairo = Cairo();
  if (!cairo.ok) return false;
  const PdfSink pdfSink = sink;
  // Declared before the surface and so destroyed after it: the surface holds a pointer to the
  // stream and may write until it is gone.
  PdfStream stream(pdfSink);
  std::unique_ptr<cairo_surface_t, CairoDeleter> surface(cairo.cairo_pdf_surface_create_for_stream(
      PdfStream::Write, &stream, SHEET_WIDTH, SHEET_HEIGHT));
  if (cairo.cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
  if (!titleUtf8.empty())
    cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE,
                                         titleUtf8.c_str());
  cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Saldimora");
  cairo.cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                       IsoDate(created).c_str());
  bool drawn = true;
  {
    std::unique_ptr<cairo_t, CairoDeleter> context(cairo.cairo_create(surface.get()));
    cairo_t* cr = context.get();
    Unhinted(cr);
    for (const DrawnPage& page : pages) {
      DrawPage(cr, page);
      cairo.cairo_show_page(cr);
      // cairo keeps the first error in its status, so the drawing calls need no checks of their
      // own; looking once per page ends the work early.
      if (cairo.cairo_status(cr) != CAIRO_STATUS_SUCCESS ||
          cairo.cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        drawn = false;
        break;
      }
    }
    if (drawn && pages.empty()) cairo.cairo_show_page(cr);
    drawn = drawn && cairo.cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  }
  if (!drawn) {
    // Must come before the return, since destroying the surface finishes the document and would
    // write the rest of it.
    stream.Stop();  // a document given up sends nothing more
    return false;
  }
  // Finishing writes the end of the PDF, so the status is read afterwards and the stream flushed
  // last.
  cairo.cairo_surface_finish(surface.get());
  return cairo.cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS && stream.Flush();
}

int PrintDrawing(PrinterPort& destination, std::string_view titleCp437,
                 const std::vector<DrawnPage>& pages, std::time_t created) {
  if (const int error = destination.BeginJob(titleCp437); error != 0) return error;
  // The destination is written from within cairo, which no exception may cross: one (the
  // program being ended) is held and thrown once cairo has returned.
  int written = 0;
  std::exception_ptr thrown;
  const bool made =
      RenderDrawing(pages, cp437::ToUtf8(titleCp437), created, [&](std::string_view bytes) {
        try {
          written = destination.Write(bytes);
        } catch (...) {
          thrown = std::current_exception();
          // Any nonzero value makes the sink refuse further bytes; the held exception takes
          // precedence over this number below.
          written = ERR_DEVICE_IO;
        }
        return written == 0;
      });
  if (!made) {
    // Cancelled before the rethrow, so that the job is given up on either way out.
    destination.CancelJob();
    if (thrown) std::rethrow_exception(thrown);
    // The destination's own error number if a write failed, otherwise a general one, as when cairo
    // is missing.
    return written != 0 ? written : ERR_DEVICE_IO;
  }
  return destination.EndJob();
}
