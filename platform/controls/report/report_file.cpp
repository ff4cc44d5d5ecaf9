/*
 * Parses a report file of Key=Value lines into a ReportDefinition and raises a numbered control
 * error that names the file, and usually the line, at the first fault. Run checks the size and the
 * encoding, strips a UTF-8 byte-order mark and decodes a cp1252 file line by line. It skips blank
 * and comment lines and passes each key and value to Line, which fills def_ and records where the
 * once-only keys appeared. Check then validates the finished definition. Key names, summed fields
 * and the orientation and alignment words compare without regard to case, through NameKey.
 */
#include "platform/controls/report/report_file.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/controls/report/report_errors.h"
#include "platform/win/cp1252.h"

namespace controls::report {
namespace {

// Strips only spaces, tabs and carriage returns, so CRLF line ends and indented lines parse alike.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// The parse of one file: the text, the line being read, and what has been seen once already.
class Parser {
public:
    explicit Parser(std::string_view fileName) : fileName_(fileName) {}

    ReportDefinition Run(std::string_view text);

private:
    // line_ is the line being read, so a failure inside Line names its own line; Check raises
    // directly because its faults concern the whole file or a stored line.
    [[noreturn]] void Fail(long number, const std::string& what) const {
        Raise(number, "Report file '" + fileName_ + "', line " + std::to_string(line_) + ": " + what + ".");
    }
    void Line(std::string_view key, std::string_view value);
    void Once(std::string_view key, int& seenAt);
    void ParseOrientation(std::string_view value);
    HeaderLine ParseHeader(std::string_view value) const;
    ReportColumn ParseColumn(std::string_view value) const;
    double ParseWidth(std::string_view text) const;
    void Check() const;

    std::string fileName_;
    int line_ = 0;
    // Each holds the line of its once-only key, with 0 meaning not yet seen; line_ is at least 1
    // while a line is read, so a seen key never reads as 0.
    int titleLine_ = 0, sourceLine_ = 0, orientationLine_ = 0, groupLine_ = 0;
    // Parallel to def_.sums, so Check can name the line of a summed field that no column shows.
    std::vector<int> sumLines_;
    // The stored index lets a duplicate's message quote the first spelling given.
    std::unordered_map<std::string, std::size_t> summed_;   // NameKey of each Sum= field -> index
    ReportDefinition def_;
};

// A file in an encoding the parse does not read: UTF-16 (a Windows editor's "Unicode", with its
// byte-order mark, or without one: a NUL beside every ASCII character) or any other file with NUL
// bytes. Read as cp1252 it would fail on its first line as if that line were malformed.
void CheckEncoding(std::string_view text, const std::string& fileName) {
    const bool utf16Mark = text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF");
    const std::size_t nul = text.find('\0');
    if (!utf16Mark && nul == std::string_view::npos) return;
    // Example: "A", NUL, "B", NUL has its first NUL at index 1 and only the second byte NUL, so it
    // is called UTF-16. Two leading NULs, or a NUL later in the file, are reported as NUL bytes.
    const bool utf16 = utf16Mark || (nul < 2 && text.size() >= 2 && (text[0] == '\0') != (text[1] == '\0'));
    Raise(err::ReportFileUnreadable,
          "Report file '" + fileName + "' " + (utf16 ? "is UTF-16 text" : "holds NUL bytes") +
              ", an encoding this program does not read: save it as UTF-8 or ANSI (Windows-1252) text.");
}

ReportDefinition Parser::Run(std::string_view text) {
    // The size check runs before anything scans the text, and the encoding check runs before the
    // mark is stripped, so a UTF-16 mark is still seen.
    CheckReportFileSize(text.size(), fileName_);
    CheckEncoding(text, fileName_);
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    // A file saved as "ANSI" by a Windows editor: each line is turned into UTF-8 once its length
    // in the file's bytes has been checked.
    const bool cp1252 = !win::IsUtf8(text);
    // Owns the current line's UTF-8 text while raw views into it; it is overwritten for each
    // cp1252 line.
    std::string decoded;
    while (!text.empty()) {
        ++line_;
        const std::size_t end = std::min(text.find('\n'), text.size());
        // The length is counted in the file's own bytes, before decoding, and without a trailing
        // '\r'. A line exactly kMaxLineBytes long ending in CRLF passes; one byte more fails.
        if (end - (end > 0 && text[end - 1] == '\r') > kMaxLineBytes) {
            Fail(err::LimitExceeded, "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        }
        std::string_view raw = text.substr(0, end);
        // min keeps the last line, which has no '\n', from going past the end.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (cp1252) raw = decoded = win::Cp1252ToUtf8(raw);
        raw = Trim(raw);
        if (raw.empty() || raw.front() == ';' || raw.front() == '#') continue;
        // Only the first '=' splits the line, so a value may itself hold '='.
        const std::size_t equals = raw.find('=');
        if (equals == std::string_view::npos) Fail(err::MalformedLine, "expected Key=Value");
        Line(Trim(raw.substr(0, equals)), Trim(raw.substr(equals + 1)));
    }
    Check();
    return std::move(def_);
}

void Parser::Once(std::string_view key, int& seenAt) {
    if (seenAt != 0) {
        Fail(err::DuplicateKey, std::string(key) + "= was already given on line " + std::to_string(seenAt));
    }
    seenAt = line_;
}

void Parser::Line(std::string_view key, std::string_view value) {
    // Title may be empty; Header and Column may repeat; Sum may repeat for different fields;
    // Title, Source, Orientation and Group come once.
    if (SameName(key, "Title")) {
        Once("Title", titleLine_);
        def_.title = value;
    } else if (SameName(key, "Source")) {
        Once("Source", sourceLine_);
        if (value.empty()) Fail(err::MalformedLine, "Source= needs a table or query name");
        def_.source = value;
    } else if (SameName(key, "Orientation")) {
        Once("Orientation", orientationLine_);
        ParseOrientation(value);
    } else if (SameName(key, "Header")) {
        def_.headers.push_back(ParseHeader(value));
    } else if (SameName(key, "Column")) {
        def_.columns.push_back(ParseColumn(value));
    } else if (SameName(key, "Group")) {
        Once("Group", groupLine_);
        if (value.empty()) Fail(err::MalformedLine, "Group= needs a field name");
        def_.groupField = value;
    } else if (SameName(key, "Sum")) {
        if (value.empty()) Fail(err::MalformedLine, "Sum= needs a field name");
        // Keyed by NameKey, so "valor" after "Valor" is a duplicate, and the message quotes
        // "Valor".
        const auto [first, added] = summed_.emplace(NameKey(value), def_.sums.size());
        if (!added) Fail(err::DuplicateKey, "field '" + def_.sums[first->second] + "' is already summed");
        def_.sums.emplace_back(value);
        sumLines_.push_back(line_);
    } else {
        Fail(err::UnknownKey, "unknown key '" + std::string(key) +
                                  "' (known: Title, Source, Orientation, Header, Column, Group, Sum)");
    }
}

void Parser::ParseOrientation(std::string_view value) {
    if (SameName(value, "Portrait")) {
        def_.orientation = Orientation::Portrait;
    } else if (SameName(value, "Landscape")) {
        def_.orientation = Orientation::Landscape;
    } else {
        Fail(err::MalformedLine,
             "Orientation must be Portrait or Landscape, not '" + std::string(value) + "'");
    }
}

// "{Name}" is a formula reference; "{{" and "}}" stand for the braces themselves.
HeaderLine Parser::ParseHeader(std::string_view value) const {
    // Example: "Page {{1}} of {Total}" gives the literal "Page {1} of " and then a reference to
    // Total.
    HeaderLine parts;
    std::string literal;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if ((c == '{' || c == '}') && i + 1 < value.size() && value[i + 1] == c) {
            literal += c;
            ++i;
        } else if (c == '}') {
            Fail(err::MalformedLine, "'}' without '{' in Header= (write '}}' for a brace)");
        } else if (c == '{') {
            // Searches from the '{' itself. "{a{b}" is rejected because its name holds '{', and a
            // '{' with no '}' is rejected because its name is empty.
            const std::size_t close = value.find('}', i);
            const std::string_view name = close == std::string_view::npos
                                              ? std::string_view{}
                                              : Trim(value.substr(i + 1, close - i - 1));
            if (name.empty() || name.find('{') != std::string_view::npos) {
                Fail(err::MalformedLine, "'{' must be followed by a formula name and '}' in Header=");
            }
            if (!literal.empty()) parts.push_back({false, std::exchange(literal, {})});
            parts.push_back({true, std::string(name)});
            // Moves i to the '}', so the loop's ++i resumes after it.
            i = close;
        } else {
            literal += c;
        }
    }
    if (!literal.empty()) parts.push_back({false, std::move(literal)});
    return parts;
}

double Parser::ParseWidth(std::string_view text) const {
    double width = 0;
    // The whole text must parse: "25.5" passes; "25mm", "0", "-3", "inf" and "1e4" (10000, above
    // 1000) fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(width) || width <= 0 ||
        width > 1000) {
        Fail(err::MalformedLine,
             "column width must be a number of millimetres above 0 (with '.' "
             "for decimals), not '" +
                 std::string(text) + "'");
    }
    return width;
}

// Heading|Field|Width|L or R|Format; the format is the rest of the line and may hold '|'.
ReportColumn Parser::ParseColumn(std::string_view value) const {
    std::vector<std::string_view> parts;
    // Splits at no more than four bars, so "Total|Valor|25.5|R|#,##0.00|x" keeps "#,##0.00|x" as
    // its format. Three bars give four parts and no format; fewer bars fail.
    while (parts.size() < 4) {
        const std::size_t bar = value.find('|');
        if (bar == std::string_view::npos) break;
        parts.push_back(Trim(value.substr(0, bar)));
        value.remove_prefix(bar + 1);
    }
    parts.push_back(Trim(value));
    if (parts.size() < 4) {
        Fail(err::MalformedLine, "Column= needs Heading|Field|Width|L or R|Format (format optional)");
    }
    ReportColumn column;
    column.heading = parts[0];
    column.field = parts[1];
    if (column.field.empty()) Fail(err::MalformedLine, "Column= needs a field name");
    column.widthMm = ParseWidth(parts[2]);
    if (SameName(parts[3], "L")) {
        column.alignment = Alignment::Left;
    } else if (SameName(parts[3], "R")) {
        column.alignment = Alignment::Right;
    } else {
        Fail(err::MalformedLine, "column alignment must be L or R, not '" + std::string(parts[3]) + "'");
    }
    if (parts.size() == 5) {
        // Counts characters rather than bytes, so "é" (two UTF-8 bytes) counts once; cp1252 lines
        // were already decoded to UTF-8.
        const auto characters = std::count_if(parts[4].begin(), parts[4].end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;   // not a UTF-8 continuation byte
        });
        if (static_cast<std::size_t>(characters) > kMaxPatternChars) {
            Fail(err::LimitExceeded,
                 "the column's Format pattern is longer than " + std::to_string(kMaxPatternChars) + " characters");
        }
        column.format = CellFormat(parts[4], column.field);
    }
    return column;
}

void Parser::Check() const {
    if (def_.source.empty()) {
        Raise(err::MissingKey, "Report file '" + fileName_ +
                                   "' has no Source= line naming the "
                                   "table or query to print.");
    }
    if (def_.columns.empty()) {
        Raise(err::MissingKey, "Report file '" + fileName_ + "' has no Column= line.");
    }
    // Compared by NameKey, so Sum=valor is satisfied by a column whose field is Valor.
    std::unordered_set<std::string> shown;
    for (const auto& column : def_.columns) shown.insert(NameKey(column.field));
    for (std::size_t i = 0; i < def_.sums.size(); ++i) {
        if (!shown.contains(NameKey(def_.sums[i]))) {
            Raise(err::MalformedLine, "Report file '" + fileName_ + "', line " +
                                          std::to_string(sumLines_[i]) + ": summed field '" + def_.sums[i] +
                                          "' is not shown by any Column= line.");
        }
    }
}

}  // namespace

// Takes only a byte count, so it also serves a size that is known before the file's text is read.
void CheckReportFileSize(std::uintmax_t bytes, std::string_view fileName) {
    if (bytes <= kMaxReportFileBytes) return;
    Raise(err::LimitExceeded, "Report file '" + std::string(fileName) + "' holds " + std::to_string(bytes) +
                                  " bytes, more than the " + std::to_string(kMaxReportFileBytes) +
                                  " a report file may hold: check that it is the right file.");
}

ReportDefinition ParseReportFile(std::string_view text, std::string_view fileName) {
    return Parser(fileName).Run(text);
}

bool SameName(std::string_view a, std::string_view b) { return NameKey(a) == NameKey(b); }

// Reads the name as UTF-8 and case-folds it with Qt's Unicode tables, so "TÍTULO" and "título"
// give the same key.
std::string NameKey(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toCaseFolded().toStdString();
}

}  // namespace controls::report
