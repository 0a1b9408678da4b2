// The rows of the printed checks table: its column titles, a category's
// heading, and one check with its factory and read values, its result and
// its detail.
#pragma once

#include <string>

#include "gui/pdf/page_flow.h"
#include "gui/pdf/printer.h"
#include "inspect/checks/report.h"

namespace gui {

// "Check", "Factory value", "Read value", "Result" over a rule; it never
// ends a page.
Block ColumnTitles(const Printer& pr);

// A category's name above its checks; it never ends a page.
Block CategoryHeading(const Printer& pr, const std::string& name);

// One check: its title; the factory and read values with their dates (or,
// without readings, its value in the read column, "Not read" when it has
// none); the result's icon and label in the status's colour; its detail
// under the value columns. Striped rows have a faint background.
Block CheckRow(const Printer& pr, const inspect::Check& check, bool striped);

}  // namespace gui
