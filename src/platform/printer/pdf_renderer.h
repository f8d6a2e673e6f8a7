// Pages of the printer model as a PDF: A4 portrait, the 10 by 6 per inch grid centred on the
// sheet, in DejaVu Sans Mono. The text is real text in reading order (line by line, left to
// right), so it can be searched, read aloud and copied.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/print_page_model.h"

// Where a PDF goes piece by piece; a sink that returns false ends the document, which then fails.
using PdfSink = std::function<bool(std::string_view)>;

struct PdfDocument {
  std::string titleUtf8;  // the document title; none when empty
  std::time_t created = 0;
};

// One PDF made page by page: each page is drawn and handed to the sink as it comes, so that a
// job of many pages never has to be held whole. The sink gets the PDF piece by piece; a sink
// that returns false ends the rendering, which then fails.
class PdfRenderer {
 public:
  PdfRenderer(const PdfDocument& document, PdfSink sink);
  ~PdfRenderer();
  PdfRenderer(const PdfRenderer&) = delete;
  PdfRenderer& operator=(const PdfRenderer&) = delete;
  // false once the renderer has failed (cairo missing, the sink refused); later pages are
  // then dropped.
  bool AddPage(const PrintPage& page);
  // Ends the document (one blank sheet when no page came, since a PDF needs a page); true
  // when the whole PDF reached the sink.
  bool Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes the PDF to out; false when the renderer failed, or cairo is not installed (out is
// then incomplete). A job
// without a printed cell still gives one blank sheet, since a PDF needs a page.
bool RenderPdf(const std::vector<PrintPage>& pages, const PdfDocument& document, std::string& out);
// The same, the PDF handed to sink piece by piece while it is made.
bool RenderPdf(const std::vector<PrintPage>& pages, const PdfDocument& document,
               const PdfSink& sink);

// The code page 437 bytes from 32 to 255 whose glyph the printer font lacks (empty when the
// font is complete), or "-" alone when no such font (or fontconfig) is installed at all.
std::string MissingPrinterGlyphs();
