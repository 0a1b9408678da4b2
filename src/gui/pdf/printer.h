// What every block of the printed report is laid out with: the device its
// text is measured for, the text area's width, points in device units, the
// report's messages, and how the report's texts are printed.
#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

#include <string>

#include "gui/pdf/report_pdf.h"
#include "gui/pdf/text_box.h"
#include "inspect/checks/report.h"
#include "locales/messages.h"

class QPaintDevice;

namespace gui {

// Where the blocks go.
struct PrintArea {
  QPaintDevice* device;  // text is measured for it
  qreal width;           // of the text area, in device units
  qreal unit;            // device units per point
};

// A text of the report as it is printed: control characters and direction
// overrides written as escapes (the same escapes as in the text report), so
// that a device text can neither break a line nor reorder what is read.
struct PrintedText {
  QString operator()(const std::string& text) const;
};

struct Printer {
  Printer(const inspect::Report& report, const PdfOptions& options, const PrintArea& area)
      : area(area), shown(), m(locales::In(report.Lang)), lang(report.Lang) {}

  PrintArea area;
  PrintedText shown;
  locales::Messages m;
  std::string lang;

  qreal pt(qreal points) const { return points * area.unit; }
  qreal width() const { return area.width; }
  // text wrapped to w (see TextBox).
  TextBox box(const QString& text, const QFont& font, qreal w, const QList<QTextLayout::FormatRange>& colors = {}) const {
    return TextBox(text, font, w, area.device, colors);
  }
  // A catalogue text, which needs no masking or escaping.
  static QString msg(const std::string& text) { return QString::fromStdString(text); }
};

}  // namespace gui
