// Long texts in narrow columns: a report keeps and measures what its cells can show, not the whole
// of its source's texts, and draws exactly what it drew when it kept them whole.
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "platform/controls/report/report_render.h"
#include "platform/controls/tests/report_test_support.h"

namespace {

using namespace controls::report;
using namespace report_test;

// `unit` repeated to at least `bytes` bytes, then a tail that tells apart texts that share the
// beginning.
std::string Long(const std::string& unit, std::size_t bytes, const std::string& tail = {}) {
    std::string text;
    while (text.size() < bytes) text += unit;
    return text + tail;
}

ReportData Read(const std::string& file, const MemoryTable& table) {
    MemoryDataConnector connector;
    connector.AddTable("Produto.mdb", "Relato001", table);
    const ReportDefinition def = ParseReportFile(file, "Textos.rpt");
    const auto source = connector.Open("Produto.mdb", "", def.source);
    return ReadReportData(def, *source);
}

// Columns from as narrow as the format allows to half the page, each showing the same texts.
const std::string kNarrowToWide =
    "Source=Relato001\n"
    "Column=A|Texto|0.05|L|\n"
    "Column=B|Texto|5|L|\n"
    "Column=C|Texto|30|R|\n"
    "Column=D|Texto|100|L|\n";
const double kWidthsMm[] = {0.05, 5, 30, 100};

// The bytes a column keeps of a 5,000-character text and its page shows at most: in proportion to
// its width, the narrowest keeping a few (its box, inside the padding, has no width at all).
TEST(ReportLongTextsTest, ACellKeepsAtMostWhatItsBoxCanShow) {
    const std::string words = Long("palavra comprida ", 5000);
    const std::string shortText = "Produto 1";
    MemoryTable table{{"Texto"}, {{CellValue::Text(words)}, {CellValue::Text(shortText)}, {CellValue::Null()}}};
    const struct {
        double widthMm;
        std::size_t most;  // bytes of a cut text, its "…" included
    } columns[] = {{0.05, 8}, {5, 32}, {30, 200}, {100, 700}};
    const ReportData data = Read(kNarrowToWide, table);
    const Page page = PagedReport(ParseReportFile(kNarrowToWide, "Textos.rpt"), Read(kNarrowToWide, table), {},
                                  "09/12/2026")
                          .PageAt(0);
    const std::vector<std::string> cells = TextsOf(page, TextRole::Cell);
    ASSERT_EQ(cells.size(), 3u * 4);
    for (std::size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(columns[c].widthMm);
        const std::string_view kept = data.Text(0, c);
        EXPECT_LE(kept.size(), columns[c].most);
        EXPECT_TRUE(kept.ends_with("…")) << kept;
        EXPECT_TRUE(words.starts_with(kept.substr(0, kept.size() - std::string_view("…").size()))) << kept;
        EXPECT_EQ(cells[c], kept);
        // A text the box may show whole is kept whole, but in a box of no width.
        EXPECT_EQ(data.Text(1, c), c == 0 ? "Pr…" : shortText);
        EXPECT_EQ(data.Kind(2, c), CellValue::Kind::Null);
    }
    EXPECT_GT(data.Text(0, 3).size(), 10 * data.Text(0, 1).size());
}

// Groups are told apart by their whole value, though their headings keep only what shows.
TEST(ReportLongTextsTest, GroupsAreToldApartByTheWholeText) {
    const std::string common = Long("loja ", 4000);
    MemoryTable table{{"Texto", "Valor"},
                      {{CellValue::Text(common + "A"), CellValue::Number(1)},
                       {CellValue::Text(common + "A"), CellValue::Number(2)},
                       {CellValue::Text(common + "B"), CellValue::Number(4)}}};
    const std::string file = kNarrowToWide + "Column=V|Valor|10|R|0\nGroup=Texto\nSum=Valor\n";
    const LaidOutReport report = LayOut(ParseReportFile(file, "Textos.rpt"), Read(file, table), {}, "09/12/2026");
    ASSERT_EQ(report.pages.size(), 1u);
    const std::vector<std::string> headings = TextsOf(report.pages[0], TextRole::GroupHeading);
    ASSERT_EQ(headings.size(), 2u);
    for (const std::string& heading : headings) {
        EXPECT_TRUE(heading.starts_with("Texto: loja loja ")) << heading;
        EXPECT_LE(heading.size(), 1000u);
    }
    const std::vector<std::string> subtotals = TextsOf(report.pages[0], TextRole::Subtotal);
    ASSERT_EQ(subtotals.size(), 4u);
    EXPECT_EQ(subtotals[1], "3");
    EXPECT_EQ(subtotals[3], "4");
}

// `page` drawn as it was from whole texts: each cell's whole text cut with "…" to its box by
// measuring the whole of it.
QImage DrawnWhole(Page page, QSizeF pageSize, const std::vector<std::string>& wholeCells, int zoom, double dpi) {
    std::vector<PageText> cells;
    std::erase_if(page.texts, [&](const PageText& text) {
        if (text.role == TextRole::Cell) cells.push_back(text);
        return text.role == TextRole::Cell;
    });
    QImage image = PageImage(page, pageSize, zoom, dpi);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double scale = image.logicalDpiX() / 72.0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const QFont font = ReportFont(cells[i].pointSize, cells[i].bold);
        painter.setFont(font);
        const QRectF rect(cells[i].rect.topLeft() * scale, cells[i].rect.size() * scale);
        const QString whole = QString::fromStdString(wholeCells.at(i));
        painter.drawText(rect, cells[i].flags,
                         QFontMetricsF(font, &image).elidedText(whole, Qt::ElideRight, rect.width()));
    }
    return image;
}

// The page drawn from the texts kept is the page drawn from the whole texts, pixel for pixel, at a
// preview's resolutions and a printer's, for texts of narrow, wide, accented, joined and combined
// characters and of other scripts.
TEST(ReportLongTextsTest, APageDrawsAsItDidFromTheWholeTexts) {
    const std::vector<std::string> texts = {
        Long("palavra comprida ", 3000, "fim"), Long("il1.,;|", 2000), Long("WMWM@", 2000),
        Long("ação, pão, mãe ", 2000),          Long("e\u0301a\u0300o\u0302 ", 2000),
        Long("\u0644\u0627\u0645 ", 2000),      Long("\u0915\u094D\u0937\u093F ", 2000),
        Long("漢字テキスト", 2000),              Long("AVAV To Ty ", 2000),
        Long("1.870,88 ", 2000),                Long("\u200A\u2009x", 2000),
    };
    MemoryTable table{{"Texto"}, {}};
    for (const std::string& text : texts) table.rows.push_back({CellValue::Text(text)});
    std::vector<std::string> wholeCells;
    for (const std::string& text : texts) wholeCells.insert(wholeCells.end(), std::size(kWidthsMm), text);
    const LaidOutReport report = LayOut(ParseReportFile(kNarrowToWide, "Textos.rpt"), Read(kNarrowToWide, table),
                                        {}, "09/12/2026");
    ASSERT_EQ(report.pages.size(), 1u);
    const struct {
        int zoom;
        double screenDpi;
    } devices[] = {{25, 96}, {100, 96}, {150, 96}, {100, 300}};
    for (const auto& d : devices) {
        SCOPED_TRACE(d.screenDpi * d.zoom / 100);
        const QImage drawn = PageImage(report.pages[0], report.pageSize, d.zoom, d.screenDpi);
        EXPECT_TRUE(drawn == DrawnWhole(report.pages[0], report.pageSize, wholeCells, d.zoom, d.screenDpi));
    }
}

}  // namespace
