// libFuzzer target: report pages laid out and drawn from a fuzzed report file and fuzzed rows.
//
// The input is the report file's text, then (after a zero byte, when there is one) a stream of
// rows for the fields the file names: each value a kind byte (Null, a text of up to 63 bytes, a
// number or a date of any eight bytes, a small number, a date of a few years) and its bytes. An
// input without rows gets a few pages of ordinary values, so that the repository's report files
// (fuzz/seeds/fuzz_report_pages) lay out and draw as they are.
//
// A file or rows the control cannot show must raise the control's own error (20500 to 20599);
// anything else is a crash. A report that builds is paged whole and provisionally from its first
// rows, as the preview pages it: the provisional first page, when it says it is settled, shows
// what the complete report's first page shows; every page of the complete report lays out inside
// the page and draws.
#include <QGuiApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/report/report_errors.h"
#include "platform/controls/report/report_file.h"
#include "platform/controls/report/report_layout.h"
#include "platform/controls/report/report_render.h"
#include "platform/controls/report/row_source.h"
#include "platform/win/error.h"

// The system's font configuration library keeps a cache it never frees once Qt asked it for a font.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

using namespace controls::report;

constexpr std::size_t kMostRows = 1500;
constexpr std::size_t kMostPagesDrawn = 4;

void Require(bool condition) {
    if (!condition) std::abort();
}

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "fuzz_report_pages";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = std::make_unique<QGuiApplication>(argc, argv).release();  // Qt's globals outlive it
    return *app;
}

// The bytes of the row stream, read front to back; past the end every read gives zeros.
class Stream {
public:
    explicit Stream(std::string_view bytes) : bytes_(bytes) {}
    bool More() const { return at_ < bytes_.size(); }
    std::uint8_t Byte() { return at_ < bytes_.size() ? static_cast<std::uint8_t>(bytes_[at_++]) : 0; }
    double Double() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(Byte()) << (8 * i);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    std::string Text() {
        std::string text;
        for (int n = Byte() & 63; n > 0 && More(); --n) text += static_cast<char>(Byte());
        return text;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

CellValue FuzzedValue(Stream& in) {
    switch (in.Byte() % 6) {
        case 0: return CellValue::Null();
        case 1: return CellValue::Text(in.Text());
        case 2: return CellValue::Number(in.Double());
        case 3: return CellValue::Date(in.Double());
        case 4: return CellValue::Number(static_cast<double>(in.Byte()) - 100);
        default: return CellValue::Date(36526 + static_cast<double>(in.Byte() | (in.Byte() << 8)));
    }
}

// Ordinary values: numbers, dates and texts by column, groups of forty rows.
CellValue PlainValue(std::size_t row, std::size_t column, bool group) {
    if (group) return CellValue::Text("Grupo " + std::to_string(row / 40));
    switch (column % 3) {
        case 0: return CellValue::Number(static_cast<double>(row) + 0.25);
        case 1: return CellValue::Date(36526 + static_cast<double>(row));
        default: return CellValue::Text("Texto " + std::to_string(row));
    }
}

MemoryTable Rows(const ReportDefinition& def, std::string_view bytes) {
    MemoryTable table;
    for (const ReportColumn& column : def.columns) table.columns.push_back(column.field);
    if (!def.groupField.empty()) table.columns.push_back(def.groupField);
    const std::size_t width = table.columns.size();
    if (bytes.empty()) {
        for (std::size_t r = 0; r < 150; ++r) {
            Row row;
            for (std::size_t c = 0; c < width; ++c) row.push_back(PlainValue(r, c, c == def.columns.size()));
            table.rows.push_back(std::move(row));
        }
        return table;
    }
    Stream in(bytes);
    while (in.More() && table.rows.size() < kMostRows) {
        Row row;
        for (std::size_t c = 0; c < width; ++c) row.push_back(FuzzedValue(in));
        table.rows.push_back(std::move(row));
    }
    return table;
}

bool SameTexts(const Page& a, const Page& b) {
    std::vector<const PageText*> left, right;
    for (const PageText& text : a.texts)
        if (text.role != TextRole::PageNumber) left.push_back(&text);
    for (const PageText& text : b.texts)
        if (text.role != TextRole::PageNumber) right.push_back(&text);
    if (left.size() != right.size() || a.lines != b.lines) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i]->text != right[i]->text || left[i]->rect != right[i]->rect) return false;
    }
    return true;
}

void Draw(const PagedReport& report, std::size_t index) {
    const Page page = report.PageAt(index);
    const QSizeF size = report.PageSize();
    for (const PageText& text : page.texts) {
        Require(text.rect.left() >= 0 && text.rect.top() >= 0);
        Require(text.rect.right() <= size.width() + 0.01 && text.rect.bottom() <= size.height() + 0.01);
    }
    const QImage image = PageImage(page, size, 25);
    Require(!image.isNull());
}

void Check(std::string_view file, std::string_view rows) {
    const std::vector<Formula> formulas = {{"Criterio", "Vendas Where Loja = 1"}};
    const ReportDefinition def = ParseReportFile(file, "fuzz.rpt");
    MemoryDataConnector connector;
    connector.AddTable("Produto.mdb", def.source, Rows(def, rows));
    const std::unique_ptr<RowSource> source = connector.Open("Produto.mdb", "", def.source);
    ReportData data = ReadReportData(def, *source);
    const PagedReport complete(def, std::move(data), formulas, "13/12/2026");
    const std::size_t pages = complete.PageCount();
    Require(pages >= 1 && complete.CountKnown());
    for (std::size_t p = 0; p < pages && p < kMostPagesDrawn; ++p) Draw(complete, p);
    if (pages > kMostPagesDrawn) Draw(complete, pages - 1);
    // The preview's road: the first rows, and the first page they settle.
    const std::size_t first = FirstPageRows(def);
    const std::unique_ptr<RowSource> head = connector.Open("Produto.mdb", "", def.source);
    ReportData headData = ReadReportData(def, *head, first);
    const bool more = headData.RowCount() == first;
    const PagedReport provisional(def, std::move(headData), formulas, "13/12/2026", more);
    if (provisional.FirstPageSettled()) Require(SameTexts(provisional.PageAt(0), complete.PageAt(0)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    App();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view file = input.substr(0, zero);
    const std::string_view rows = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
    try {
        Check(file, rows);
    } catch (const win::RuntimeError& e) {
        Require(err::IsReportError(e.Number()));
    }
    return 0;
}
