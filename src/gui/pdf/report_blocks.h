// The printed report's content, laid out for one page width as blocks in
// reading order; FlowIntoPages puts them on pages.
#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/common/id_mask.h"
#include "gui/pdf/page_flow.h"
#include "gui/pdf/report_pdf.h"
#include "inspect/checks/report.h"

class QPaintDevice;

namespace gui {

// What the blocks are laid out for.
struct PrintArea {
  QPaintDevice* device;  // text is measured for it
  qreal width;           // of the text area, in device units
  qreal unit;            // device units per point
};

// A text of the report as it is printed: every identifier masked when
// identifiers are hidden, then control characters and direction overrides
// written as escapes (the same escapes as in the text report), so that a
// device text can neither break a line nor reorder what is read.
class PrintedText {
 public:
  PrintedText(const inspect::Report& report, IdentifierDisplay identifiers);
  QString operator()(const std::string& text) const;

 private:
  std::optional<IDMasker> m_masker;
};

struct ReportBlocks {
  std::vector<Block> blocks;
  // What a page repeats at its top when a part runs on to it: the part's
  // heading, and for the checks table its column titles and the category.
  // The blocks point at them.
  std::vector<std::unique_ptr<Block>> runningHeaders;
};

ReportBlocks LayOutReport(const inspect::Report& report, const PdfOptions& options, const PrintArea& area);

}  // namespace gui
