// Pages of the printer model as a PDF: A4 portrait, the 10 by 6 per inch grid centred on the
// sheet, in DejaVu Sans Mono. The text is real text in reading order (line by line, left to
// right), so it can be searched, read aloud and copied.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/print_page_model.h"

struct PdfDocument {
  std::string titleUtf8;  // the document title; none when empty
  std::time_t created = 0;
  // Asked between pages: true ends the rendering at once (a signal, the printer time-out).
  std::function<bool()> stop;
};

// Writes the PDF to out; false when the renderer failed, document.stop asked it to end, or
// cairo is not installed (out is then incomplete). A job
// without a printed cell still gives one blank sheet, since a PDF needs a page.
bool RenderPdf(const std::vector<PrintPage>& pages, const PdfDocument& document, std::string& out);
// The same, the PDF handed to sink piece by piece while it is made; a sink that returns false
// ends the rendering, which then fails.
using PdfSink = std::function<bool(std::string_view)>;
bool RenderPdf(const std::vector<PrintPage>& pages, const PdfDocument& document,
               const PdfSink& sink);

// The code page 437 bytes from 32 to 255 whose glyph the printer font lacks (empty when the
// font is complete), or "-" alone when no such font (or fontconfig) is installed at all.
std::string MissingPrinterGlyphs();
