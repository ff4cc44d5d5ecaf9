// Opens the preview of a report file within every limit of the format whose columns are as narrow
// as it allows over long texts, and prints how long the control takes to show the first page, to
// draw a page again (a zoom change), and the process's peak memory (its maximum resident set).
// A page should draw in time proportional to what it shows and the memory follow what the report
// shows: targets under 1 s a page, and a peak in tens of MB, not the texts' whole length over.
// Then it writes the report to PDF, which draws the same page again, and prints its time and the
// peak.
//
// Figures of the defaults on the shared build machine (load 15-25), when every value kept and
// measured its whole text: the first page 59 s, the page again 65 s, the preview's peak 1,489 MB,
// the PDF 71 s with a peak of 2,740 MB (1,600 columns: 33 s, 33 s, 815 MB, 34 s). Since a cell
// keeps only what it can show: 0.27 s, 0.33 s, 76 MB, 0.32 s and 82 MB (1,600 columns: 0.21 s,
// 0.30 s, 56 MB).
//
// Usage: report_narrow_columns_bench [columns] [rows] [characters] [width] [output.pdf]
// Defaults: 3,000 columns of 0.05 mm (150 mm of a portrait page's 190), all showing field Texto,
// over 50 rows whose Texto is 5,000 characters. The rows are made as they are read, one at a time,
// so the source holds nothing and the figures are the control's own. `width` is the columns' width
// in millimetres, so that wider columns, which show more, can be set beside the narrowest; the PDF
// is written to `output.pdf` when given, to compare the output of two builds.
#include <QApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/controls/report/report_preview.h"
#include "platform/controls/report/report_printer.h"
#include "platform/win/error.h"

namespace {

using namespace controls::report;
using Clock = std::chrono::steady_clock;

// Rows of one long text field, made as they are read.
class LongTexts : public RowSource {
public:
    LongTexts(int rows, int characters) : rows_(rows), characters_(characters) {}
    const std::vector<std::string>& Columns() const override { return columns_; }
    bool Next(Row& row) override {
        if (read_ == rows_) return false;
        std::string text;
        text.reserve(static_cast<std::size_t>(characters_));
        // Words of a text, no two rows alike.
        for (int i = 0; static_cast<int>(text.size()) < characters_; ++i)
            text += "palavra" + std::to_string((i * 7 + read_) % 1000) + ' ';
        text.resize(static_cast<std::size_t>(characters_));
        row.assign(1, CellValue::Text(std::move(text)));
        ++read_;
        return true;
    }
    std::size_t RowCountHint() const override { return static_cast<std::size_t>(rows_); }

private:
    std::vector<std::string> columns_{"Texto"};
    int rows_, characters_, read_ = 0;
};

class LongTextFile : public DataConnector {
public:
    LongTextFile(int rows, int characters) : rows_(rows), characters_(characters) {}
    std::unique_ptr<RowSource> Open(const std::string&, const std::string&, const std::string&) override {
        return std::make_unique<LongTexts>(rows_, characters_);
    }

private:
    int rows_, characters_;
};

std::string ReportFile(int columns, const std::string& width) {
    std::string file = "Title=Colunas estreitas\nSource=Relato001\n";
    for (int c = 0; c < columns; ++c) file += "Column=T|Texto|" + width + "|L|\n";
    return file;
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double PeakMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024;
}

int Parse(const char* text, int fallback) {
    int value = fallback;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int columns = argc > 1 ? Parse(argv[1], 3000) : 3000;
    const int rows = argc > 2 ? Parse(argv[2], 50) : 50;
    const int characters = argc > 3 ? Parse(argv[3], 5000) : 5000;
    const std::string width = argc > 4 ? argv[4] : "0.05";
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    const std::string file = ReportFile(columns, width);
    std::ofstream(folder / "Estreitas.rpt") << file;
    std::printf("%d columns of %s mm over %d rows of %d characters; report file %zu bytes\n", columns,
                width.c_str(), rows, characters, file.size());
    std::printf("peak memory before the report: %.1f MB\n", PeakMb());

    ReportPrinter::Hooks hooks;
    hooks.connector = std::make_shared<LongTextFile>(rows, characters);
    hooks.hostPath = [&](const std::string& name) { return folder / name; };
    ReportPrinter control(std::move(hooks));
    control.SetDestination(0);
    control.SetDataFile(0, "C:\\LOJA01\\Produto.mdb");
    control.SetReportFileName("Estreitas.rpt");
    try {
        auto start = Clock::now();
        control.SetAction(1);
        QApplication::processEvents();
        const double firstPage = Seconds(start);
        control.FinishPaging();
        PreviewWindow& preview = *control.Preview();
        start = Clock::now();
        preview.SetZoom(preview.Zoom() + 10);
        const double redraw = Seconds(start);
        const double peak = PeakMb();
        start = Clock::now();
        control.ExportPdf(argc > 5 ? std::filesystem::path(argv[5]) : folder / "estreitas.pdf");
        const double pdf = Seconds(start);
        std::printf("pages: %d\n", preview.PageCount());
        std::printf("  first preview page: %.3f s (target < 1 s)\n", firstPage);
        std::printf("  the page drawn again: %.3f s (target < 1 s)\n", redraw);
        std::printf("  peak memory of the preview: %.1f MB\n", peak);
        std::printf("  the report to PDF: %.3f s, peak memory then %.1f MB\n", pdf, PeakMb());
    } catch (const win::RuntimeError& e) {
        std::fprintf(stderr, "error %ld: %s\n", e.Number(), e.Description().c_str());
        return 1;
    }
    return 0;
}
