/*
 * Turns a report definition and its rows into pages of placed texts and rules on an A4 sheet, and
 * stores those rows compactly. ReadReportData copies the wanted source fields into ReportData,
 * which keeps a kind and an 8-byte slot per cell, and keeps each text, cut to what its column box
 * can show, in one shared buffer. Layouter's constructor places the columns, finds the groups and
 * totals in one pass while checking that every value can be formatted, measures the header lines,
 * and then records only where each page's body begins. PageAt rebuilds a page on demand by walking
 * the body items from its break to the next, so Paginate and StartPage must agree on every height.
 * PagedReport wraps a const Layouter, and WithRows lays out a fuller set of rows while reusing the
 * measured headers.
 */
#include "platform/controls/report/report_layout.h"

#include <QChar>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numeric>

#include "platform/controls/report/report_errors.h"
#include "platform/controls/report/report_format.h"
#include "platform/ctl/font_picture.h"

namespace controls::report {

// The face and size every report text is drawn in; WrappedHeight measures the header lines with
// the regular weight of it.
QFont ReportFont(double pointSize, bool bold) {
    QFont font(ctl::InstalledFace("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

namespace {

// The code point that starts at `text[at]` and how many bytes it takes; a byte that starts no
// well-formed sequence stands for itself (drawn as a replacement character, which takes room).
std::pair<char32_t, std::size_t> CodePointAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // Length from the lead byte: below 0x80 one, 0xC0–0xDF two, 0xE0–0xEF three, 0xF0 and up four;
    // a continuation byte (0x80–0xBF) gets 0.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A single byte, ASCII included, a stray continuation byte and a sequence cut off by the end
    // of the text all come back as U+FFFD over one byte, and AppendShown counts that as taking
    // room.
    if (length <= 1 || at + length > text.size()) return {0xFFFD, 1};
    // Keeps the lead byte's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // For C3 A9 that gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        // Each following byte must have the form 10xxxxxx; otherwise only the lead byte is
        // consumed, as a replacement character.
        if ((byte(at + i) & 0xC0) != 0x80) return {0xFFFD, 1};
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    return {c, length};
}

// True for a character drawn without advancing: it joins the one before it or shows nothing.
bool TakesNoRoom(char32_t c) {
    // Combining marks, format characters, controls and line or paragraph separators count as
    // riding on the character before them.
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: return true;
        default: return false;
    }
}

}  // namespace

void AppendShown(std::string& out, std::string_view text, double width, double pointSize) {
    // An upper bound on the characters the box can hold: the width divided by the narrowest
    // advance at this size, plus two. A negative or zero width still keeps 2.
    const auto kept = static_cast<std::size_t>(std::max(0.0, width) / (kNarrowestEm * pointSize)) + 2;
    // A text's byte count is never below its character count, so a text this short fits as it is
    // and is copied whole, including any long run of marks.
    if (text.size() <= kept) {
        out.append(text);
        return;
    }
    std::size_t taking = 0;  // characters that take room, so far
    int riding = 0;           // characters after the last of them that take none
    std::size_t from = 0;     // the start of what is still to be copied
    for (std::size_t at = 0; at < text.size();) {
        const auto [c, length] = CodePointAt(text, at);
        if (TakesNoRoom(c)) {
            // Only kMostRidingAlong characters that take no room are kept after each one that
            // takes room; further ones are skipped by flushing what came before them.
            if (++riding > kMostRidingAlong) {
                // Left out: it would show nothing more than those before it; the text goes on.
                out.append(text.substr(from, at - from));
                from = at + length;
            }
        } else {
            // The first room-taking character past `kept` ends the output, so it holds at most
            // `kept` such characters plus kEllipsis.
            if (++taking > kept) {
                out.append(text.substr(from, at - from));
                out.append(kEllipsis);
                return;
            }
            riding = 0;
        }
        at += length;
    }
    // Reached only when the whole text fits; copies what is left after the last skipped character.
    out.append(text.substr(from));
}

// Builds a fresh string for callers that need an owned copy, such as a group's label.
std::string ShownText(std::string_view text, double width, double pointSize) {
    std::string shown;
    AppendShown(shown, text, width, pointSize);
    return shown;
}

namespace {

// 72 points per inch over 25.4 mm per inch, about 2.835 points per mm.
constexpr double kPointsPerMm = 72.0 / 25.4;
// A 10 mm margin on every side, about 28.35 points.
constexpr double kMargin = 10 * kPointsPerMm;
// The A4 sheet in points, portrait.
constexpr QSizeF kA4{595.28, 841.89};
// Padding in points on each side of a cell's box.
constexpr double kCellPadding = 2;
// All heights are in points, the same unit as the page size.
constexpr double kBandHeight = 22;     // date, title, page number
constexpr double kHeadingHeight = 15;  // column headings
constexpr double kRowHeight = 12;
constexpr double kGroupHeight = 16;
constexpr double kTotalHeight = 15;
constexpr double kTitlePoints = 13, kHeaderPoints = 9, kSmallPoints = 8, kBodyPoints = 8.5;

// The width of the box a column's values are drawn in, within its padding.
double CellWidth(const ReportColumn& column) { return column.widthMm * kPointsPerMm - 2 * kCellPadding; }

// Height of `text` wrapped to `width` points in a `points`-size font, measured at 72 dpi so that
// one pixel is one point.
double WrappedHeight(const std::string& text, double width, double points) {
    // Built once, on the first call; 72 / 0.0254 rounds to 2835 dots per metre, so the metrics
    // come out in points.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(72 / 0.0254));
        image.setDotsPerMeterY(qRound(72 / 0.0254));
        return image;
    }();
    const QFontMetricsF metrics(ReportFont(points, false), &device);
    const QRectF bound =
        metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, QString::fromStdString(text));
    // At least one line's height, even for an empty header line, plus 2 points of spacing.
    return std::max(bound.height(), metrics.height()) + 2;
}

// GroupContinued is never walked to; PageAt emits it at the top of a page that starts inside a
// group.
enum class ItemKind { GroupHeading, GroupContinued, Row, Subtotal, GrandTotal, End };

// One line of the body. The body is never stored: it is the rows in order, each group's rows
// between its heading and its subtotal, then the grand total when the report sums; Next walks
// it from any item.
struct BodyItem {
    ItemKind kind;
    std::size_t index;  // the row, or the group (headings and subtotals)
    std::size_t group;  // a row's group (grouped reports)
    // Equality ends PageAt's walk at the next page's first item and lets FirstPageSettled find the
    // second page's start.
    friend bool operator==(const BodyItem&, const BodyItem&) = default;
};

// A run of consecutive rows sharing a group value, with its sums and its label already cut to the
// heading's box.
struct Group {
    std::string label;
    std::vector<double> sums;  // per column; meaningful where the column is summed
    std::size_t firstRow;
    // Set to the row count when the group is opened, so the last group needs no closing step.
    std::size_t endRow;        // one past its last row
};

}  // namespace

// Holds the definition, the rows and the computed geometry; once built it is only read, and pages
// are produced from breaks_ on request.
class PagedReport::Layouter {
public:
    // Raises ColumnsTooWide, NotANumber, HeaderTooTall or a formatting error while building, so a
    // layouter that exists can always lay out its pages.
    Layouter(ReportDefinition def, ReportData data, std::vector<Formula> formulas, std::string today,
             bool countKnown);
    // The complete report of `data` with `measured`'s definition, formulas, date and header lines.
    Layouter(const Layouter& measured, ReportData data);

    // Paginate always records a first break, so even a report with no rows and no totals has one
    // page.
    std::size_t PageCount() const { return breaks_.size(); }
    bool CountKnown() const { return countKnown_; }
    bool FirstPageSettled() const;
    const ReportDefinition& Definition() const { return def_; }
    QSizeF PageSize() const { return pageSize_; }
    bool Landscape() const { return def_.orientation == Orientation::Landscape; }
    const std::string& Title() const { return def_.title; }
    Page PageAt(std::size_t index) const;

private:
    // Where a page's body begins: its first body item, and the group whose heading it repeats
    // with " (continuação)" (none: groups_.size()).
    struct Break {
        BodyItem first;
        std::size_t continuedGroup;
    };

    void PlaceColumns();
    void MeasureHeaders();
    void BuildBody();
    void Paginate();
    BodyItem FirstItem() const;
    BodyItem Next(const BodyItem& item) const;
    BodyItem AfterRows() const;
    void CheckRow(std::size_t row) const;
    void CheckTotals(const std::vector<double>& sums) const;
    void AddToSums(std::vector<double>& sums, std::size_t row) const;
    std::string GroupLabel(const CellValue& value) const;
    double Height(ItemKind kind) const;
    double StartPage(Page& page, std::size_t index) const;
    void Emit(Page& page, const BodyItem& item, double y) const;
    void EmitTotals(Page& page, const std::string& label, const std::vector<double>& sums, double y,
                    TextRole role) const;

    // Which of the columns hold a summed field, one entry per column, matched by SameName.
    ReportDefinition def_;
    ReportData data_;
    std::vector<Formula> formulas_;
    std::string today_;
    QSizeF pageSize_;
    // It has one more entry than there are columns, so column c spans columnX_[c] to columnX_[c +
    // 1].
    std::vector<double> columnX_;  // left edge of each column, then the right edge of the last
    std::vector<bool> summed_;
    std::vector<std::pair<std::string, double>> headers_;  // text and wrapped height
    // It must equal what StartPage returns; MeasureHeaders derives it with the same steps.
    double bodyTop_ = 0;
    std::vector<Group> groups_;
    std::vector<double> grandTotal_;
    std::vector<Break> breaks_;
    // False while only the first rows are loaded; page numbers then read "de ..." and
    // FirstPageSettled has to check.
    bool countKnown_ = true;
};

namespace {

// Adds one text to the page; the page's drawer uses its role, size and weight.
void AddText(Page& page, QRectF rect, int flags, std::string text, TextRole role, double points, bool bold) {
    page.texts.push_back({rect, flags, std::move(text), role, points, bold});
}

// True when a value of `kind` may lie outside the calendar a date format can show, so that
// formatting it might fail; values well inside it cannot.
bool MayBeOutsideCalendar(CellValue::Kind kind, double number) {
    if (kind != CellValue::Kind::Number && kind != CellValue::Kind::Date) return false;
    // Values strictly between the two bounds are not formatted ahead; a NaN fails both comparisons
    // and so is checked. For example, 45000 is skipped and 3e6 is formatted.
    return !(number > -657000 && number < 2958000);
}

}  // namespace

PagedReport::Layouter::Layouter(ReportDefinition def, ReportData data, std::vector<Formula> formulas,
                                std::string today, bool countKnown)
    : def_(std::move(def)),
      data_(std::move(data)),
      formulas_(std::move(formulas)),
      today_(std::move(today)),
      countKnown_(countKnown) {
    // Landscape swaps the sides: 841.89 by 595.28 points.
    pageSize_ = Landscape() ? kA4.transposed() : kA4;
    // PlaceColumns must come first: BuildBody reads columnX_ for the label box and summed_ for the
    // totals. MeasureHeaders must set bodyTop_ before Paginate uses it.
    PlaceColumns();
    BuildBody();
    MeasureHeaders();
    Paginate();
}

// Copies the measured header texts and bodyTop_ so the formula texts are not measured again;
// countKnown_ keeps its default of true, so the result is the complete report.
PagedReport::Layouter::Layouter(const Layouter& measured, ReportData data)
    : def_(measured.def_),
      data_(std::move(data)),
      formulas_(measured.formulas_),
      today_(measured.today_),
      pageSize_(measured.pageSize_),
      headers_(measured.headers_),
      bodyTop_(measured.bodyTop_) {
    PlaceColumns();
    BuildBody();
    Paginate();
}

// The items the first rows settle are those up to their last row: the group of that row may go on,
// and the totals after it need the rows that follow.
bool PagedReport::Layouter::FirstPageSettled() const {
    // Without a known count, the first page is final once the second page's first item comes
    // before the last loaded row. With 100 rows, a second page starting at row 60 settles it; a
    // first page that holds row 99 does not.
    if (countKnown_) return true;
    // A single page may still grow when more rows come.
    if (breaks_.size() < 2) return false;
    for (BodyItem item = FirstItem(); item.kind != ItemKind::End; item = Next(item)) {
        if (item == breaks_[1].first) return true;
        if (item.kind == ItemKind::Row && item.index + 1 == data_.RowCount()) return false;
    }
    return false;
}

void PagedReport::Layouter::MeasureHeaders() {
    const double width = pageSize_.width() - 2 * kMargin;
    // Header lines start under the date, title and page-number band.
    double y = kMargin + kBandHeight;
    for (const auto& line : def_.headers) {
        std::string text = HeaderText(line, formulas_);
        const double height = WrappedHeight(text, width, kHeaderPoints);
        headers_.emplace_back(std::move(text), height);
        y += height;
    }
    // It repeats StartPage's steps: a 4-point gap, the headings and 2 more points. With no header
    // lines that is 28.35 + 22 + 4 + 15 + 2 = 71.35 points.
    bodyTop_ = y + 4 + kHeadingHeight + 2;
}

// Breaks the body into pages by the items' heights alone.
void PagedReport::Layouter::Paginate() {
    // Portrait: 841.89 − 28.35 = 813.54 points.
    const double bottom = pageSize_.height() - kMargin;
    breaks_.push_back({FirstItem(), groups_.size()});
    double y = bodyTop_;
    // groups_.size() stands for "not inside a group": between a subtotal and the next heading, or
    // in an ungrouped report.
    std::size_t currentGroup = groups_.size();
    for (BodyItem item = FirstItem(); item.kind != ItemKind::End; item = Next(item)) {
        double needed = Height(item.kind);
        // A heading needs room for one row as well, so it is never left alone at the foot of a
        // page.
        if (item.kind == ItemKind::GroupHeading) needed += kRowHeight;  // keep it with a row
        if (y + needed > bottom) {
            y = bodyTop_;
            // Even an empty page cannot hold the item, so starting another page would not help.
            if (y + needed > bottom) {
                Raise(err::HeaderTooTall,
                      "The report's header lines fill the whole page and leave no "
                      "room for rows: shorten the Header= lines or the formula texts.");
            }
            Break next{item, groups_.size()};
            // A page that starts at a group's row or its subtotal repeats that group's heading,
            // and the repeat's height is counted before the item's.
            if (item.kind != ItemKind::GroupHeading && currentGroup < groups_.size()) {
                next.continuedGroup = currentGroup;
                y += Height(ItemKind::GroupContinued);
            }
            breaks_.push_back(next);
        }
        // A heading opens its group and a subtotal closes it, which is what the continuation test
        // reads.
        if (item.kind == ItemKind::GroupHeading) currentGroup = item.index;
        if (item.kind == ItemKind::Subtotal) currentGroup = groups_.size();
        y += Height(item.kind);
    }
}

Page PagedReport::Layouter::PageAt(std::size_t index) const {
    // at() throws std::out_of_range for a page index beyond the count.
    const Break& at = breaks_.at(index);
    // The last page runs until the walk reaches End.
    const BodyItem end = index + 1 < breaks_.size() ? breaks_[index + 1].first : BodyItem{ItemKind::End, 0, 0};
    Page page;
    double y = StartPage(page, index);
    if (at.continuedGroup < groups_.size()) {
        Emit(page, {ItemKind::GroupContinued, at.continuedGroup, 0}, y);
        y += Height(ItemKind::GroupContinued);
    }
    // The same walk and heights as Paginate, so each item lands where pagination counted it.
    for (BodyItem item = at.first; !(item == end); item = Next(item)) {
        Emit(page, item, y);
        y += Height(item.kind);
    }
    return page;
}

BodyItem PagedReport::Layouter::FirstItem() const {
    // A grouped report with no rows has no groups and falls through to AfterRows, so it shows only
    // a zero grand total when it sums.
    if (!groups_.empty()) return {ItemKind::GroupHeading, 0, 0};
    if (def_.groupField.empty() && data_.RowCount() > 0) return {ItemKind::Row, 0, 0};
    return AfterRows();
}

// What follows the last row and the last group's subtotal.
BodyItem PagedReport::Layouter::AfterRows() const {
    // The grand total is the one item after the rows, and only when the report sums some field.
    return def_.sums.empty() ? BodyItem{ItemKind::End, 0, 0} : BodyItem{ItemKind::GrandTotal, 0, 0};
}

// For groups [0,3) and [3,5) the walk is heading 0, rows 0–2, subtotal 0, heading 1, rows 3–4,
// subtotal 1, grand total, End.
BodyItem PagedReport::Layouter::Next(const BodyItem& item) const {
    const bool grouped = !groups_.empty();
    switch (item.kind) {
        case ItemKind::GroupHeading:
        case ItemKind::GroupContinued:
            // A heading, or its repeat, leads to its group's first row, which carries the group's
            // index.
            return {ItemKind::Row, groups_[item.index].firstRow, item.index};
        case ItemKind::Row:
            // Ungrouped rows end at the data's last row; grouped rows end at their group's endRow.
            if (grouped && item.index + 1 == groups_[item.group].endRow) return {ItemKind::Subtotal, item.group, 0};
            if (!grouped && item.index + 1 == data_.RowCount()) return AfterRows();
            return {ItemKind::Row, item.index + 1, item.group};
        case ItemKind::Subtotal:
            if (item.index + 1 < groups_.size()) return {ItemKind::GroupHeading, item.index + 1, 0};
            return AfterRows();
        case ItemKind::GrandTotal:
        case ItemKind::End: break;
    }
    return {ItemKind::End, 0, 0};
}

void PagedReport::Layouter::PlaceColumns() {
    const double available = pageSize_.width() - 2 * kMargin;
    double x = kMargin;
    for (const auto& column : def_.columns) {
        columnX_.push_back(x);
        x += column.widthMm * kPointsPerMm;
        summed_.push_back(std::any_of(def_.sums.begin(), def_.sums.end(),
                                      [&](const auto& s) { return SameName(s, column.field); }));
    }
    columnX_.push_back(x);
    // The 0.01 allows for rounding when columns exactly fill the width. Portrait holds 538.59
    // points, 190 mm, so columns of 200 mm raise "200 mm wide but the page holds 190 mm".
    if (x - kMargin > available + 0.01) {
        auto mm = [](double points) { return std::to_string(std::lround(points / kPointsPerMm)); };
        Raise(err::ColumnsTooWide, "The report's columns are " + mm(x - kMargin) +
                                       " mm wide but the page holds " + mm(available) +
                                       " mm: narrow the columns or use Orientation=Landscape.");
    }
}

void PagedReport::Layouter::AddToSums(std::vector<double>& sums, std::size_t row) const {
    for (std::size_t c = 0; c < def_.columns.size(); ++c) {
        const CellValue::Kind kind = data_.Kind(row, c);
        // Nulls add nothing; any other non-number, dates included, raises NotANumber with a
        // 1-based row number, so row index 4 reads "row 5".
        if (!summed_[c] || kind == CellValue::Kind::Null) continue;
        if (kind != CellValue::Kind::Number) {
            Raise(err::NotANumber, "Field '" + def_.columns[c].field + "' holds '" +
                                       FormatCell(data_.Cell(row, c), {}) + "' in row " + std::to_string(row + 1) +
                                       ", which is not a number: the report cannot total it.");
        }
        sums[c] += data_.Number(row, c);
    }
}

// Raises what formatting the row's values would raise, formatting only the values that can fail.
void PagedReport::Layouter::CheckRow(std::size_t row) const {
    for (std::size_t c = 0; c < def_.columns.size(); ++c) {
        // Text and null cells are never formatted here; a number or date outside the bounds is
        // formatted so that its error is raised now, not while a page is drawn.
        if (MayBeOutsideCalendar(data_.Kind(row, c), data_.Number(row, c)))
            FormatCell(data_.Cell(row, c), def_.columns[c].format);
    }
}

void PagedReport::Layouter::CheckTotals(const std::vector<double>& sums) const {
    for (std::size_t c = 0; c < def_.columns.size(); ++c) {
        // Every column's sum is checked; one that is not summed stays 0 and is skipped.
        if (MayBeOutsideCalendar(CellValue::Kind::Number, sums[c]))
            FormatCell(CellValue::Number(sums[c]), def_.columns[c].format);
    }
}

std::string PagedReport::Layouter::GroupLabel(const CellValue& value) const {
    for (const auto& column : def_.columns) {
        // The label uses the Format of the first column that shows the group field, or the general
        // format when none does.
        if (SameName(column.field, def_.groupField)) return FormatCell(value, column.format);
    }
    return FormatCell(value, {});
}

// Finds the groups and adds up the totals in one pass over the rows, checking that every value
// can be shown; no row is formatted.
void PagedReport::Layouter::BuildBody() {
    // ReadReportData stores the group field after the report's columns, so its values sit at this
    // index.
    const std::size_t groupAt = def_.columns.size();
    const std::size_t rows = data_.RowCount();
    grandTotal_.assign(def_.columns.size(), 0);
    const bool grouped = !def_.groupField.empty();
    for (std::size_t r = 0; r < rows; ++r) {
        // Groups follow consecutive values; the rows are not sorted here. Values A, A, B, A give
        // three groups: [0,2), [2,3) and [3,4).
        if (grouped && (r == 0 || !data_.SameValue(r, r - 1, groupAt))) {
            // Closes the group before, at the row that starts the new one.
            if (r != 0) groups_.back().endRow = r;
            // Kept as the heading's box shows it; "Total " and the subtotal's narrower box cut it more.
            groups_.push_back({ShownText(GroupLabel(data_.Cell(r, groupAt)), columnX_.back() - kMargin, kBodyPoints),
                               std::vector<double>(def_.columns.size(), 0), r, rows});
        }
        // A summed value reaches the group's sums and the grand total; a non-number raises at its
        // first row.
        if (grouped) AddToSums(groups_.back().sums, r);
        AddToSums(grandTotal_, r);
        CheckRow(r);
    }
    for (const Group& group : groups_) CheckTotals(group.sums);
    CheckTotals(grandTotal_);
}

double PagedReport::Layouter::Height(ItemKind kind) const {
    switch (kind) {
        case ItemKind::Row: return kRowHeight;
        case ItemKind::GroupHeading:
        case ItemKind::GroupContinued: return kGroupHeight;
        // Without sums a subtotal prints nothing and leaves only a 4-point gap after the group.
        case ItemKind::Subtotal: return def_.sums.empty() ? 4 : kTotalHeight;
        // The extra 4 points hold the rule drawn 2 points below the item's top.
        case ItemKind::GrandTotal: return kTotalHeight + 4;
        case ItemKind::End: break;
    }
    // End is never placed; any value would do.
    return kRowHeight;
}

// Starts page `index` with its header and column headings; answers where the body begins.
double PagedReport::Layouter::StartPage(Page& page, std::size_t index) const {
    const double left = kMargin, width = pageSize_.width() - 2 * kMargin;
    double y = kMargin;
    AddText(page, {left, y, width, kBandHeight}, Qt::AlignLeft | Qt::AlignVCenter, today_, TextRole::Date,
            kSmallPoints, false);
    // The title is centred in the middle three fifths, so it sits between the date and the page
    // number, which share the band's full width.
    AddText(page, {left + width / 5, y, width * 3 / 5, kBandHeight}, Qt::AlignHCenter | Qt::AlignVCenter,
            def_.title, TextRole::Title, kTitlePoints, true);
    AddText(page, {left, y, width, kBandHeight}, Qt::AlignRight | Qt::AlignVCenter,
            "Página " + std::to_string(index + 1) + " de " + (countKnown_ ? std::to_string(PageCount()) : "..."),
            TextRole::PageNumber,
            kSmallPoints, false);
    y += kBandHeight;
    for (const auto& [text, height] : headers_) {
        AddText(page, {left, y, width, height}, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text,
                TextRole::Header, kHeaderPoints, false);
        y += height;
    }
    y += 4;
    page.lines.emplace_back(left, y, left + width, y);
    for (std::size_t c = 0; c < def_.columns.size(); ++c) {
        const auto& column = def_.columns[c];
        const int align = column.alignment == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft;
        AddText(page,
                {columnX_[c] + kCellPadding, y, columnX_[c + 1] - columnX_[c] - 2 * kCellPadding, kHeadingHeight},
                align | Qt::AlignVCenter, column.heading, TextRole::ColumnHeading, kBodyPoints, true);
    }
    y += kHeadingHeight;
    page.lines.emplace_back(left, y, left + width, y);
    // The returned top must equal bodyTop_; a change here must be mirrored in MeasureHeaders, or
    // pages overflow or leave gaps.
    return y + 2;
}

void PagedReport::Layouter::EmitTotals(Page& page, const std::string& label, const std::vector<double>& sums,
                                       double y, TextRole role) const {
    // The label fills the room left of the first summed column; with none summed the index is the
    // column count, and columnX_ still has an entry there.
    const auto firstSummed = std::find(summed_.begin(), summed_.end(), true) - summed_.begin();
    const double labelRight = columnX_[static_cast<std::size_t>(firstSummed)];
    // When the first column is summed there is no room, and the label is left out.
    if (labelRight > kMargin) {
        AddText(page, {kMargin + kCellPadding, y, labelRight - kMargin - 2 * kCellPadding, kTotalHeight},
                Qt::AlignLeft | Qt::AlignVCenter, label, role, kBodyPoints, true);
    }
    for (std::size_t c = 0; c < def_.columns.size(); ++c) {
        if (!summed_[c]) continue;
        const QRectF rect(columnX_[c] + kCellPadding, y, columnX_[c + 1] - columnX_[c] - 2 * kCellPadding,
                          kTotalHeight);
        AddText(page, rect, Qt::AlignRight | Qt::AlignVCenter,
                FormatCell(CellValue::Number(sums[c]), def_.columns[c].format), role, kBodyPoints, true);
        // A rule over each total, 1 point below the item's top.
        page.lines.emplace_back(columnX_[c], y + 1, columnX_[c + 1], y + 1);
    }
}

void PagedReport::Layouter::Emit(Page& page, const BodyItem& item, double y) const {
    switch (item.kind) {
        case ItemKind::GroupHeading:
        case ItemKind::GroupContinued: {
            // The group field is shown as written in the report file, followed by its cut label.
            std::string text = def_.groupField + ": " + groups_[item.index].label;
            if (item.kind == ItemKind::GroupContinued) text += " (continuação)";
            AddText(page, {kMargin + kCellPadding, y, columnX_.back() - kMargin, kGroupHeight},
                    Qt::AlignLeft | Qt::AlignBottom, std::move(text), TextRole::GroupHeading, kHeaderPoints,
                    true);
            break;
        }
        case ItemKind::Row: {
            for (std::size_t c = 0; c < def_.columns.size(); ++c) {
                const auto& column = def_.columns[c];
                const int align = column.alignment == Alignment::Right ? Qt::AlignRight : Qt::AlignLeft;
                // Cells are formatted only when drawn; their texts were already cut to the box
                // when stored.
                AddText(page,
                        {columnX_[c] + kCellPadding, y, columnX_[c + 1] - columnX_[c] - 2 * kCellPadding,
                         kRowHeight},
                        align | Qt::AlignVCenter, FormatCell(data_.Cell(item.index, c), column.format), TextRole::Cell,
                        kBodyPoints, false);
            }
            break;
        }
        case ItemKind::Subtotal:
            if (!def_.sums.empty()) {
                // The label is cut again by its narrower box, as BuildBody notes.
                EmitTotals(page, "Total " + groups_[item.index].label, groups_[item.index].sums, y,
                           TextRole::Subtotal);
            }
            break;
        case ItemKind::GrandTotal:
            // The totals sit 4 points lower, under the rule across all the columns.
            EmitTotals(page, "Total Geral", grandTotal_, y + 4, TextRole::GrandTotal);
            page.lines.emplace_back(kMargin, y + 2, columnX_.back(), y + 2);
            break;
        case ItemKind::End: break;
    }
}

namespace {

// The index of `field` among the source's columns; raises FieldMissing when absent.
std::size_t FieldIndex(const std::vector<std::string>& columns, const std::string& field,
                       const std::string& source) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // The first source column that SameName matches wins.
        if (SameName(columns[i], field)) return i;
    }
    Raise(err::FieldMissing, "The report's source '" + source + "' has no field '" + field +
                                 "': correct the report file or the query.");
}

}  // namespace

// Rows enough to fill a first page whose body took the whole height between the margins, plus two:
// portrait (841.89 − 56.69) / 12 rounds up to 66, so 68 rows; landscape 45 + 2 = 47.
std::size_t FirstPageRows(const ReportDefinition& def) {
    const QSizeF page = def.orientation == Orientation::Landscape ? kA4.transposed() : kA4;
    return static_cast<std::size_t>(std::ceil((page.height() - 2 * kMargin) / kRowHeight)) + 2;
}

ReportData ReadReportData(const ReportDefinition& def, RowSource& source, std::size_t limit,
                          const std::atomic<bool>* stop) {
    std::vector<std::size_t> wanted;
    for (const auto& column : def.columns)
        wanted.push_back(FieldIndex(source.Columns(), column.field, def.source));
    // The group field goes last, where BuildBody looks for it.
    if (!def.groupField.empty()) wanted.push_back(FieldIndex(source.Columns(), def.groupField, def.source));
    std::vector<ReportData::Box> boxes;
    // Boxes are built only for the report's columns, so the group field's text is stored whole.
    for (const auto& column : def.columns) boxes.push_back({CellWidth(column), kBodyPoints});
    ReportData data(wanted.size(), std::move(boxes));
    // The hint is capped by the limit, so a large source reserves no more than is read.
    data.Reserve(std::min(limit, source.RowCountHint()));
    Row row;
    // The stop flag is looked at once in a while: an atomic load per row would cost more than it saves.
    constexpr std::size_t kStopCheck = 4096;
    // Stops at the limit or the source's end; the stop flag ends the read early and the rows read
    // so far are returned, without an error.
    while (data.RowCount() < limit && source.Next(row)) {
        data.Add(row, wanted);
        // It is checked only when the count is a multiple of 4096, so up to 4095 more rows may be
        // read after a stop is asked for.
        if (stop != nullptr && data.RowCount() % kStopCheck == 0 && stop->load(std::memory_order_relaxed)) break;
    }
    return data;
}

void ReportData::Reserve(std::size_t rows) {
    // Cells are row-major, `width_` per row, in both arrays.
    kinds_.reserve(rows * width_);
    slots_.reserve(rows * width_);
}

void ReportData::Add(const Row& row) {
    // Takes the row's first `width_` values; a short row is filled with nulls.
    for (std::size_t c = 0; c < width_; ++c) Append(c < row.size() ? row[c] : CellValue::Null(), c);
    ++rows_;
}

void ReportData::Add(const Row& row, const std::vector<std::size_t>& columns) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        Append(columns[i] < row.size() ? row[columns[i]] : CellValue::Null(), i);
    ++rows_;
}

void ReportData::Append(const CellValue& value, std::size_t column) {
    kinds_.push_back(value.kind);
    // Number, date and null cells keep the bits of `value.number` in the slot; a text cell keeps
    // its offset in texts_.
    if (value.kind != CellValue::Kind::Text) {
        slots_.push_back(std::bit_cast<std::uint64_t>(value.number));
        return;
    }
    const std::size_t at = texts_.size();
    slots_.push_back(at);
    std::uint32_t length = 0;
    // The 4-byte length goes in first, as zero, because AppendShown's output length is only known
    // after it runs.
    texts_.append(reinterpret_cast<const char*>(&length), sizeof length);
    if (column < boxes_.size()) {
        AppendShown(texts_, value.text, boxes_[column].width, boxes_[column].pointSize);
    } else {
        texts_.append(value.text);
    }
    // For "abc" stored at offset 0 with room to spare, texts_ grows to 7 bytes and the length is 7
    // − 0 − 4 = 3.
    length = static_cast<std::uint32_t>(texts_.size() - at - sizeof length);
    std::memcpy(texts_.data() + at, &length, sizeof length);
}

double ReportData::Number(std::size_t row, std::size_t column) const {
    const std::size_t at = row * width_ + column;
    // Only numbers and dates answer their value; text and null cells read as 0.
    return kinds_[at] == CellValue::Kind::Number || kinds_[at] == CellValue::Kind::Date
               ? std::bit_cast<double>(slots_[at])
               : 0;
}

std::string_view ReportData::Text(std::size_t row, std::size_t column) const {
    const std::size_t at = row * width_ + column;
    // A cell that is not text answers an empty view.
    if (kinds_[at] != CellValue::Kind::Text) return {};
    std::uint32_t length = 0;
    // memcpy reads the length because its offset in the buffer need not be aligned.
    std::memcpy(&length, texts_.data() + slots_[at], sizeof length);
    return std::string_view(texts_).substr(slots_[at] + sizeof length, length);
}

CellValue ReportData::Cell(std::size_t row, std::size_t column) const {
    switch (Kind(row, column)) {
        case CellValue::Kind::Null: return CellValue::Null();
        // The text is copied into the new value, so it does not depend on the buffer.
        case CellValue::Kind::Text: return CellValue::Text(std::string(Text(row, column)));
        case CellValue::Kind::Number: return CellValue::Number(Number(row, column));
        case CellValue::Kind::Date: return CellValue::Date(Number(row, column));
    }
    return CellValue::Null();
}

bool ReportData::SameValue(std::size_t a, std::size_t b, std::size_t column) const {
    const CellValue::Kind kind = Kind(a, column);
    // Cells of different kinds never match, so a text "1" and a number 1 start different groups.
    if (kind != Kind(b, column)) return false;
    if (kind == CellValue::Kind::Text) return Text(a, column) == Text(b, column);
    // Two nulls both read 0 and count as the same value; a NaN never equals itself, so each NaN
    // row starts a new group.
    return Number(a, column) == Number(b, column);
}

// `firstRows` marks the data as only the first rows, so the page count is not known yet.
PagedReport::PagedReport(ReportDefinition def, ReportData data, std::vector<Formula> formulas, std::string today,
                         bool firstRows)
    : layouter_(std::make_unique<const Layouter>(std::move(def), std::move(data), std::move(formulas),
                                                 std::move(today), !firstRows)) {}

PagedReport::PagedReport(std::unique_ptr<const Layouter> layouter) : layouter_(std::move(layouter)) {}

// The new report shares nothing mutable with this one; its headers are reused from this layout,
// not measured again.
std::shared_ptr<const PagedReport> PagedReport::WithRows(ReportData data) const {
    return std::make_shared<const PagedReport>(std::make_unique<const Layouter>(*layouter_, std::move(data)));
}

// Defined here, where Layouter is a complete type, as std::unique_ptr needs for deleting it.
PagedReport::~PagedReport() = default;

// These forward to the layouter, which is const once built, so they only read.
std::size_t PagedReport::PageCount() const { return layouter_->PageCount(); }
bool PagedReport::CountKnown() const { return layouter_->CountKnown(); }
bool PagedReport::FirstPageSettled() const { return layouter_->FirstPageSettled(); }
const ReportDefinition& PagedReport::Definition() const { return layouter_->Definition(); }
QSizeF PagedReport::PageSize() const { return layouter_->PageSize(); }
bool PagedReport::Landscape() const { return layouter_->Landscape(); }
const std::string& PagedReport::Title() const { return layouter_->Title(); }
Page PagedReport::PageAt(std::size_t index) const { return layouter_->PageAt(index); }

// Builds every page at once, unlike PageAt, which builds one on request.
LaidOutReport PagedReport::LayOutAll() const {
    LaidOutReport out;
    out.pageSize = PageSize();
    out.landscape = Landscape();
    out.pages.reserve(PageCount());
    for (std::size_t p = 0; p < PageCount(); ++p) out.pages.push_back(PageAt(p));
    return out;
}

// Lays out the whole report in a single call, copying what it is given into a temporary
// PagedReport.
LaidOutReport LayOut(const ReportDefinition& def, const ReportData& data,
                     const std::vector<Formula>& formulas, const std::string& today) {
    return PagedReport(def, data, formulas, today).LayOutAll();
}

std::string HeaderText(const HeaderLine& line, const std::vector<Formula>& formulas) {
    std::string text;
    for (const auto& part : line) {
        // Literal parts are appended as they are.
        if (!part.isFormula) {
            text += part.text;
            continue;
        }
        // The first formula that SameName matches supplies the text; a name no formula has adds
        // nothing.
        for (const auto& formula : formulas) {
            if (SameName(formula.name, part.text)) {
                text += formula.text;
                break;
            }
        }
    }
    return text;
}

}  // namespace controls::report
