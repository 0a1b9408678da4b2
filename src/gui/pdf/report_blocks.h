// The printed report's content, laid out for one page width as blocks in
// reading order; FlowIntoPages puts them on pages.
#pragma once

#include <memory>
#include <vector>

#include "gui/pdf/page_flow.h"
#include "gui/pdf/printer.h"
#include "gui/pdf/report_pdf.h"
#include "inspect/checks/report.h"

namespace gui {

struct ReportBlocks {
  std::vector<Block> blocks;
  // What a page repeats at its top when a part runs on to it: the part's
  // heading, and for the checks table its column titles and the category.
  // The blocks point at them.
  std::vector<std::unique_ptr<Block>> runningHeaders;
};

// The title, the verdict, the main issues, the key facts, when and how the
// report was made, the checks table, the battery details, the sections, the
// checks by hand and what could not be read.
ReportBlocks LayOutReport(const inspect::Report& report, const PdfOptions& options, const PrintArea& area);

}  // namespace gui
