/*
 * Paints laid-out pages onto PDF files, printers and preview images, scaling each page's lines and
 * texts from points by the device's logical dpi over 72. PageSource lets a fully laid-out report
 * and a PagedReport, whose pages are made as they are painted, share the PDF and printing paths. A
 * text that does not wrap is first bounded by ShownText. SurelyFits then checks it against cached
 * per-font advances, and only when that cannot prove a fit does Qt measure and elide it.
 */
#include "platform/controls/report/report_render.h"

#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <functional>
#include <vector>

#include "platform/controls/report/report_errors.h"

namespace controls::report {
namespace {

// What painting a whole report needs: its pages one by one, whether laid out already or made as
// they are painted.
struct PageSource {
    std::size_t count;
    bool landscape;
    std::string title;
    // Captures the report by reference, so a PageSource is only good while its report lives; each
    // use here stays within one call.
    std::function<void(QPainter&, std::size_t)> paint;
};

PageSource SourceOf(const LaidOutReport& report) {
    return {report.pages.size(), report.landscape, ReportTitle(report),
            [&report](QPainter& painter, std::size_t i) { PaintPage(painter, report.pages[i]); }};
}

PageSource SourceOf(const PagedReport& report) {
    return {report.PageCount(), report.Landscape(), report.Title(),
            [&report](QPainter& painter, std::size_t i) { PaintPage(painter, report.PageAt(i)); }};
}

// A4 with zero margins in points, so page coordinates start at the paper's corner, as the page
// model's do.
QPageLayout LayoutFor(bool landscape) {
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// Draws every page on a painter already begun on a paged device.
template <typename Device>
void PaintAll(QPainter& painter, Device& device, const PageSource& source) {
    for (std::size_t i = 0; i < source.count; ++i) {
        // The first page is the one begin opened, so a new page is asked for only between pages.
        if (i != 0 && !device.newPage()) Raise(err::PrintFailed, "A impressora recusou uma nova página.");
        source.paint(painter, i);
    }
}

void WritePdf(const PageSource& source, const std::filesystem::path& file) {
    const QString name = QString::fromStdString(file.string());
    {
        // Opening the file first yields Qt's reason when it cannot be written. The block closes it
        // before QPdfWriter opens the same name.
        QFile probe(name);
        if (!probe.open(QIODevice::WriteOnly)) {
            Raise(err::PrintFailed, "Cannot write the PDF file '" + file.string() +
                                        "': " + probe.errorString().toStdString() + ".");
        }
    }
    QPdfWriter writer(name);
    // PaintPage scales by this: 300 / 72, about 4.17 pixels per point.
    writer.setResolution(300);
    writer.setCreator("report");
    writer.setTitle(QString::fromStdString(source.title));
    writer.setPageLayout(LayoutFor(source.landscape));
    QPainter painter;
    if (!painter.begin(&writer))
        Raise(err::PrintFailed, "Cannot write the PDF file '" + file.string() + "'.");
    PaintAll(painter, writer, source);
    painter.end();
}

// The advances of one of the report's faces (ReportFont) on a kind of device at a resolution,
// kept for the pages that follow: a report draws in a few faces, on one device.
const LatinAdvances& AdvancesOf(const QFont& font, QPaintDevice* device) {
    struct Kept {
        double pointSize;
        bool bold;
        int deviceType;
        int dpi;
        LatinAdvances advances;
    };
    // thread_local, so each painting thread keeps its own list. The face family is not part of the
    // key, since every font here comes from ReportFont.
    thread_local std::vector<Kept> kept;
    const int deviceType = device->devType();
    const int dpi = device->logicalDpiX();
    for (const Kept& k : kept) {
        if (k.pointSize == font.pointSizeF() && k.bold == font.bold() && k.deviceType == deviceType && k.dpi == dpi) {
            return k.advances;
        }
    }
    constexpr std::size_t kMostKept = 16;
    // Past 16 entries the oldest is dropped before the new one is added.
    if (kept.size() >= kMostKept) kept.erase(kept.begin());
    kept.push_back({font.pointSizeF(), font.bold(), deviceType, dpi, LatinAdvances(QFontMetricsF(font, device))});
    return kept.back().advances;
}

// What `text` shows in its box, `width` device pixels wide: a header line whole (it wraps), any
// other text cut with "…" to the box, measuring only as much of it as the box can show.
QString Shown(const PageText& text, qreal width, const QFont& font, const LatinAdvances& advances,
              QPaintDevice* device) {
    if (text.flags & Qt::TextWordWrap) return QString::fromStdString(text.text);
    // ShownText bounds the text by the box width in points before conversion, so a very long text
    // is never converted or measured whole.
    const QString shown = QString::fromStdString(ShownText(text.text, text.rect.width(), text.pointSize));
    // Qt's measuring is skipped when the cached advances prove the text fits.
    if (SurelyFits(shown, advances, width)) return shown;
    return QFontMetricsF(font, device).elidedText(shown, Qt::ElideRight, width);
}

void PreparePrinter(QPrinter& printer, const PageSource& source) {
    // Full-page mode puts the page origin at the paper's corner, matching LayoutFor's zero
    // margins.
    printer.setFullPage(true);
    printer.setPageLayout(LayoutFor(source.landscape));
    printer.setDocName(QString::fromStdString(source.title));
    printer.setCreator(QStringLiteral("report"));
}

void PrintOn(QPrinter& printer, const PageSource& source) {
    PreparePrinter(printer, source);
    QPainter painter;
    if (!painter.begin(&printer)) {
        Raise(err::PrintFailed, "A impressora '" + printer.printerName().toStdString() +
                                    "' não aceitou o relatório: verifique se está ligada e pronta.");
    }
    PaintAll(painter, printer, source);
    // Both a failed end and a printer left in its error state count as a failure.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        Raise(err::PrintFailed, "A impressora informou um erro ao imprimir o relatório.");
    }
}

}  // namespace

// Stores each code point's advance up to the table's size, and the font's widest character, for
// SurelyFits.
LatinAdvances::LatinAdvances(const QFontMetricsF& metrics) : widest_(metrics.maxWidth()) {
    for (char16_t c = 0; c < advances_.size(); ++c) advances_[c] = metrics.horizontalAdvance(QChar(c));
}

// Starts from the widest advance as slack and answers false for any character above 0xFF, so false
// means only "not proven". With advances of 5, a widest of 10 and a box of 30, "abcd" needs 30 and
// fits, while "abcde" needs 35 and does not.
bool SurelyFits(const QString& text, const LatinAdvances& advances, qreal width) {
    qreal needed = advances.Widest();
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) return false;
        needed += advances.Of(c.unicode());
        if (needed > width) return false;
    }
    return needed <= width;
}

void PaintPage(QPainter& painter, const LaidOutReport& report, std::size_t index) {
    PaintPage(painter, report.pages.at(index));
}

void PaintPage(QPainter& painter, const Page& page) {
    // At 300 dpi the scale is 300 / 72, so a point at x = 72 is drawn at pixel 300 and the rule
    // pen is 0.5 point wide.
    const double scale = painter.device()->logicalDpiX() / 72.0;
    painter.save();
    painter.setPen(QPen(Qt::black, 0.5 * scale));
    for (const QLineF& line : page.lines) {
        painter.drawLine(QLineF(line.p1() * scale, line.p2() * scale));
    }
    QFont font = ReportFont(9, false);
    painter.setFont(font);
    const LatinAdvances* advances = &AdvancesOf(font, painter.device());
    for (const PageText& text : page.texts) {
        if (text.text.empty()) continue;
        // The font and its advances change only when a text's size or weight differs from the
        // previous text's.
        if (font.pointSizeF() != text.pointSize || font.bold() != text.bold) {
            font = ReportFont(text.pointSize, text.bold);
            painter.setFont(font);
            advances = &AdvancesOf(font, painter.device());
        }
        const QRectF rect(text.rect.topLeft() * scale, text.rect.size() * scale);
        painter.drawText(rect, text.flags, Shown(text, rect.width(), font, *advances, painter.device()));
    }
    painter.restore();
}

QImage PageImage(const LaidOutReport& report, std::size_t index, int zoomPercent, double screenDpi,
                 double pixelRatio) {
    return PageImage(report.pages.at(index), report.pageSize, zoomPercent, screenDpi, pixelRatio);
}

QImage PageImage(const Page& page, QSizeF pageSize, int zoomPercent, double screenDpi, double pixelRatio) {
    // For example, 96 dpi at 150 % with pixel ratio 2 gives 288 dpi, so a 595 × 842 point page
    // becomes 2380 × 3368 pixels.
    const double dpi = screenDpi * zoomPercent / 100.0 * pixelRatio;
    const QSize size = (pageSize * dpi / 72.0).toSize();
    QImage image(size, QImage::Format_RGB32);
    // Stores the dpi on the image so PaintPage's scale, read from the device's logical dpi,
    // follows the zoom.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    PaintPage(painter, page);
    return image;
}

void WritePdf(const LaidOutReport& report, const std::filesystem::path& file) { WritePdf(SourceOf(report), file); }
void WritePdf(const PagedReport& report, const std::filesystem::path& file) { WritePdf(SourceOf(report), file); }

// The text of the first Title-role text on the first page; empty when there are no pages or no
// title.
std::string ReportTitle(const LaidOutReport& report) {
    if (report.pages.empty()) return {};
    for (const auto& text : report.pages.front().texts)
        if (text.role == TextRole::Title) return text.text;
    return {};
}

void PreparePrinter(QPrinter& printer, const LaidOutReport& report) { PreparePrinter(printer, SourceOf(report)); }
void PreparePrinter(QPrinter& printer, const PagedReport& report) { PreparePrinter(printer, SourceOf(report)); }
void PrintOn(QPrinter& printer, const LaidOutReport& report) { PrintOn(printer, SourceOf(report)); }
void PrintOn(QPrinter& printer, const PagedReport& report) { PrintOn(printer, SourceOf(report)); }

}  // namespace controls::report
