// Any print job, cut anywhere: the page model never crashes, every cell it keeps is a printable
// byte that lies on the sheet, every page holds a cell, and cutting the job differently does not
// change the pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/printer/print_page_model.h"

namespace {

bool SamePages(const std::vector<PrintPage>& a, const std::vector<PrintPage>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t p = 0; p < a.size(); ++p) {
    for (std::size_t l = 0; l < PAGE_LINES; ++l) {
      const auto& x = a[p].lines[l];
      const auto& y = b[p].lines[l];
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].byte != y[i].byte || x[i].x != y[i].x || x[i].width != y[i].width) return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view job(reinterpret_cast<const char*>(data), size);
  PrintPageModel whole;
  whole.Feed(job);
  const std::vector<PrintPage> pages = whole.Finish();

  PrintPageModel pieces;
  const std::size_t step = size ? (data[0] % 5) + 1 : 1;
  for (std::size_t i = 0; i < job.size(); i += step) pieces.Feed(job.substr(i, step));
  if (!SamePages(pages, pieces.Finish())) std::abort();

  for (const PrintPage& page : pages) {
    bool printed = false;
    for (const auto& line : page.lines) {
      for (const PrintCell& cell : line) {
        printed = true;
        if (cell.byte < 32 || cell.byte == ' ' || cell.byte == 0xFF) std::abort();
        if (cell.width <= 0 || cell.x < 0 || cell.x + cell.width > PAGE_TENTHS + 1e-2F) {
          std::abort();
        }
      }
    }
    if (!printed) std::abort();
  }
  return 0;
}
