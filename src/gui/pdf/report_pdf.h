// The inspection report as a PDF, to hand to a buyer or to print into the
// box: the verdict in its colour with the counts, the device's key facts,
// the main issues, every check by category with its factory and read
// values, the battery details and the report's sections, what to check by
// hand and what could not be read; the time of the inspection, the program's
// version and, for a report made from a saved capture, that fact and the
// capture's digest.
//
// Pages are A4 or US Letter (PaperFor), each with the device and its serial
// number at the top and the page number at the foot. Nothing is cut at a
// page break: a check with its details, a fact or a list item stays on one
// page. Fonts are embedded, Chinese in a CJK face. Every text from the
// device is printed as the characters it holds, with control characters and
// direction overrides shown as escapes as in the text report. A PDF with its
// identifiers hidden is the PDF of inspect::Masked(report), as every other
// shared form of a report.
#pragma once

#include <QByteArray>
#include <QPageSize>

#include <string>

#include "base/result.h"
#include "inspect/checks/report.h"

namespace gui {

struct PdfOptions {
  QPageSize::PageSizeId paper = QPageSize::A4;
  // The CaptureDigest of the capture the report was made from or saved
  // with; empty when there is none.
  std::string captureDigest;
};

// The PDF's bytes. Needs a QGuiApplication (OffscreenApp starts one where
// none runs); may run on any thread. Fails only when Qt cannot make a PDF.
base::Result<QByteArray> ReportPDF(const inspect::Report& report, const PdfOptions& options);

// Writes ReportPDF to path through base::WriteFile. Fails with "make PDF:
// …" or the writer's error.
base::Status WriteReportPDF(const inspect::Report& report, const PdfOptions& options, const std::string& path);

}  // namespace gui
