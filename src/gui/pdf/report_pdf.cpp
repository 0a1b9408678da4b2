#include "gui/pdf/report_pdf.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>

#include "base/version.h"
#include "base/write_file.h"
#include "gui/pdf/print_look.h"
#include "gui/pdf/report_blocks.h"
#include "gui/pdf/text_box.h"
#include "inspect/checks/view.h"
#include "inspect/text/time_text.h"
#include "locales/messages.h"

namespace gui {
namespace {

// Device units per inch: fine enough that text is placed to a tenth of a
// point, which a PDF keeps.
constexpr int kResolution = 720;
constexpr qreal kUnit = kResolution / 72.0;  // device units per point

// The page's margins in points; the running header and foot stand in the
// top and bottom ones.
constexpr qreal kSide = 48, kTop = 64, kBottom = 58;
constexpr qreal kBandText = 7.5;  // size of the running header's and foot's text

qreal pt(qreal points) { return points * kUnit; }

// The running header and foot of every page: the report's title and the
// device on top, the time of the inspection, the program and the page
// number below.
class pageFrame {
 public:
  pageFrame(const inspect::Report& r, const PrintedText& shown, QRectF area) : m_area(area) {
    const locales::Messages m = locales::In(r.Lang);
    m_title = QString::fromStdString(m.ReportTitle());
    m_device = shown(inspect::JoinNonEmpty({r.Summary.Marketing, r.Summary.Serial}, " · "));
    std::string foot = m.PdfMadeWith(base::kVersion);
    if (!inspect::IsZero(r.Time)) foot = m.ReportTime(inspect::LocalDateTime(r.Time)) + " · " + foot;
    m_foot = QString::fromStdString(foot);
    m_lang = r.Lang;
  }

  void draw(QPainter& p, int page, int pages) const {
    const QFont font = PrintFont(kBandText);
    p.setFont(PrintFont(kBandText, QFont::Bold));
    const qreal top = m_area.top() - pt(26), foot = m_area.bottom() + pt(18);
    const qreal half = m_area.width() / 2 - pt(6);
    p.setPen(PrintColors::muted);
    drawLine(p, m_title, m_area.left(), top, half, Qt::AlignLeft);
    p.setFont(font);
    drawLine(p, m_device, m_area.right() - half, top, half, Qt::AlignRight);
    const QString number = QString::fromStdString(locales::Format(
        m_lang, "pdfPage", {{"page", int64_t(page)}, {"pages", int64_t(pages)}}));
    drawLine(p, m_foot, m_area.left(), foot, half, Qt::AlignLeft);
    drawLine(p, number, m_area.right() - half, foot, half, Qt::AlignRight);
    p.fillRect(QRectF(m_area.left(), top + pt(12), m_area.width(), pt(0.6)), PrintColors::border);
    p.fillRect(QRectF(m_area.left(), foot - pt(5), m_area.width(), pt(0.6)), PrintColors::border);
  }

 private:
  // One line of text within width, shortened with "…" when it is longer:
  // the full texts stand on the first page.
  static void drawLine(QPainter& p, const QString& text, qreal x, qreal y, qreal width, Qt::Alignment align) {
    const QFontMetricsF metrics(p.font(), p.device());
    const QString fitted = metrics.elidedText(text, Qt::ElideRight, width);
    p.drawText(QRectF(x, y, width, metrics.height()), int(align | Qt::AlignTop) | Qt::TextSingleLine, fitted);
  }

  QRectF m_area;
  QString m_title, m_device, m_foot;
  std::string m_lang;
};

void drawPlacement(QPainter& p, const Placement& placed, const QRectF& area) {
  p.save();
  p.translate(area.left(), area.top() + placed.y - placed.from);
  // Only a block split across pages is clipped, between two of its lines.
  if (!placed.Whole()) p.setClipRect(QRectF(-pt(kSide), placed.from, area.width() + pt(2 * kSide), placed.to - placed.from));
  placed.block->paint(p);
  p.restore();
}

}  // namespace

base::Result<QByteArray> ReportPDF(const inspect::Report& report, const PdfOptions& options) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(kResolution);
  writer.setPageLayout(QPageLayout(QPageSize(options.paper), QPageLayout::Portrait, QMarginsF()));
  const PrintedText shown;
  // The document's title names the model, never an identifier.
  writer.setTitle(shown(inspect::JoinNonEmpty({locales::In(report.Lang).ReportTitle(), report.Summary.Marketing}, " · ")));
  writer.setCreator(QStringLiteral("Tarnwick ") + QLatin1String(base::kVersion));

  const QRectF page(QPointF(0, 0), writer.pageLayout().fullRectPixels(kResolution).size());
  const QRectF area = page.adjusted(pt(kSide), pt(kTop), -pt(kSide), -pt(kBottom));
  const ReportBlocks content = LayOutReport(report, options, PrintArea{&writer, area.width(), kUnit});
  const std::vector<PagePlan> pages = FlowIntoPages(content.blocks, area.height());
  const pageFrame frame(report, shown, area);

  QPainter painter;
  if (!painter.begin(&writer)) return base::Error("make PDF: the PDF writer did not start");
  painter.setRenderHint(QPainter::Antialiasing);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) writer.newPage();
    frame.draw(painter, int(i + 1), int(pages.size()));
    for (const Placement& placed : pages[i]) drawPlacement(painter, placed, area);
  }
  if (!painter.end()) return base::Error("make PDF: the PDF writer did not finish");
  return buffer.data();
}

base::Status WriteReportPDF(const inspect::Report& report, const PdfOptions& options, const std::string& path) {
  const QByteArray pdf = TRY(ReportPDF(report, options));
  return base::WriteFile(path, std::string_view(pdf.constData(), size_t(pdf.size())));
}

}  // namespace gui
