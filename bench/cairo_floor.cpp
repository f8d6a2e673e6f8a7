// The floor for the PDF printer: the plainest cairo program that puts a text on A4 pages in the
// same font and grid (DejaVu Sans Mono, 10 characters and 6 lines per inch, the 80 by 66 grid
// centred on the sheet), one cairo_show_text per line, the font found through cairo's own
// fontconfig route. Pages end at a form feed or after 66 lines.
//
//   cairo_floor TEXT.txt OUT.pdf    (the text in UTF-8)
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cairo_floor TEXT.txt OUT.pdf\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.eof() && in.fail()) return 1;

  constexpr double WIDTH = 595.2756, HEIGHT = 841.8898, TENTH = 7.2, LINE = 12;
  constexpr double LEFT = (WIDTH - 80 * TENTH) / 2, TOP = (HEIGHT - 66 * LINE) / 2;
  cairo_surface_t* surface = cairo_pdf_surface_create(argv[2], WIDTH, HEIGHT);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t m;
  cairo_text_extents(cr, "M", &m);
  cairo_set_font_size(cr, 100 * TENTH / m.x_advance);
  cairo_set_source_rgb(cr, 0, 0, 0);

  int line = 0;
  bool pageHasText = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\n\f", start);
    if (end == std::string::npos) end = text.size();
    std::string row = text.substr(start, end - start);
    if (!row.empty()) {
      cairo_move_to(cr, LEFT, TOP + line * LINE + LINE * 0.78);
      cairo_show_text(cr, row.c_str());
      pageHasText = true;
    }
    const bool formFeed = end < text.size() && text[end] == '\f';
    if (formFeed || ++line == 66) {
      if (pageHasText) cairo_show_page(cr);
      pageHasText = false;
      line = 0;
    }
    start = end + 1;
  }
  if (pageHasText) cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok ? 0 : 1;
}
