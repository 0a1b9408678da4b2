// The printed report's label-and-value fields (the battery details and the
// report's sections) in a grid of two fields to a row.
#pragma once

#include <vector>

#include "gui/pdf/page_flow.h"
#include "gui/pdf/printer.h"
#include "inspect/checks/report.h"

namespace gui {

// The rows of fields, read left to right, a hairline below each field. A
// field whose value has a word wider than half a row's value column (a long
// serial number or identifier) takes a whole row, so that no word is broken
// across lines; the fields keep their order.
std::vector<Block> FieldRows(const Printer& pr, const std::vector<inspect::Field>& fields);

}  // namespace gui
