// A document drawn rather than printed: pages of A4 with text, lines, rectangles and filled
// areas at places given in points (1/72 inch, from the top left corner of the sheet), made into
// a PDF with the printer's own means. Text is UTF-8 in DejaVu Sans, normal or bold; it stays
// real text in the PDF, so it can be searched and copied.
#pragma once

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/printer/printer_port.h"

inline constexpr double SHEET_WIDTH = 595.2756;   // A4, 210 mm
inline constexpr double SHEET_HEIGHT = 841.8898;  // 297 mm

struct Colour {
  double red = 0, green = 0, blue = 0;  // 0 to 1 each
};

enum class Weight { Normal, Bold };
enum class Align { Left, Right, Centre };

struct DrawnText {
  double x = 0, baseline = 0;  // x: the left end, the right end or the middle, by align
  std::string utf8;
  double size = 10;
  Weight weight = Weight::Normal;
  Align align = Align::Left;
  Colour colour;
};

struct DrawnLine {
  std::vector<std::pair<double, double>> points;  // a line through each in turn
  double width = 0.5;
  Colour colour;
  bool dashed = false;
};

struct DrawnArea {
  double x = 0, y = 0, width = 0, height = 0;  // y: the top edge
  Colour fill;
};

// One sheet: areas first, then lines, then text, so that text is never hidden under a fill.
struct DrawnPage {
  std::vector<DrawnArea> areas;
  std::vector<DrawnLine> lines;
  std::vector<DrawnText> texts;

  void Text(double x, double baseline, std::string utf8, double size,
            Weight weight = Weight::Normal, Align align = Align::Left, Colour colour = {});
  void Line(double x1, double y1, double x2, double y2, double width = 0.5, Colour colour = {});
  void Area(double x, double y, double width, double height, Colour fill);
};

// How wide text is set at size in points, by the font's own advances; an estimate when cairo
// or the font is missing (the document then cannot be made anyway).
double TextWidth(std::string_view utf8, double size, Weight weight = Weight::Normal);

// The PDF of the pages (one blank sheet when there are none), handed to sink piece by piece;
// false when cairo is missing or the sink refused.
bool RenderDrawing(const std::vector<DrawnPage>& pages, const std::string& titleUtf8,
                   std::time_t created, const std::function<bool(std::string_view)>& sink);

// The pages as one job on a destination that takes documents (MakeDocumentDestination): 0, or
// the error number of the destination; a job that fails is given up, so that nothing of it
// stays (a file destination keeps its old version).
int PrintDrawing(PrinterPort& destination, std::string_view titleCp437,
                 const std::vector<DrawnPage>& pages, std::time_t created);
