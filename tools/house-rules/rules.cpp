/*
 * Checks one file's text against five house rules and collects a Breach for each offending line or
 * for the file as a whole. CheckFile runs the checks in a fixed order, each appending to the same
 * vector, and each check first asks the Place whether the rule applies at that path. Line-based
 * checks walk the text with ForEachLine and its 1-based numbers. CodeOnly blanks comments and
 * literals first, so the new/delete check sees only code. Each regex is a function-local static,
 * compiled on first use.
 */
#include "tools/house-rules/rules.h"

#include <algorithm>
#include <cctype>
#include <regex>

namespace house {

namespace {

// substr clamps to the text's length, so a prefix longer than the text simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
// The cast to unsigned char keeps bytes above 127, such as those of UTF-8 text, out of isalnum's
// undefined negative range.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Calls `each(line number, line)` for every line of `text`.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    int number = 0;
    while (!text.empty() || number == 0) {
        const auto end = text.find('\n');
        each(++number, text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// Names of the source documents the tree's files must not mention. The patterns are spelt so that
// they do not match their own text.
const std::vector<std::regex>& MentionPatterns() {
    // The fourth pattern below is built without this flag, so it alone matches case-sensitively.
    constexpr auto any = std::regex::ECMAScript | std::regex::icase;
    static const std::vector<std::regex> patterns = {
        std::regex(R"(\bpar[t]s? [0-9]+\.[0-9]+)", any),
        std::regex(R"(specificatio[n])", any),
        std::regex(R"(\bper (the )?spe[c]\b)", any),
        std::regex(R"(\b[Tt]he Par[t]s?\b)"),
        std::regex(R"(piec[e]-0[0-9])", any),
        std::regex(R"(shared/spe[c]\b)", any),
    };
    return patterns;
}

// A file named after a numbered section ("part_4_102.cpp", "part4.110-test.cpp").
const std::regex& NumberedSectionName() {
    // A letter just before the word does not match, but a digit or other character does.
    static const std::regex pattern(R"((^|[^a-z])par[t][-_ ]?[0-9]+[-_.][0-9]+)", std::regex::icase);
    return pattern;
}

// The length of the run of word characters and digit separators that ends just before `i`,
// and whether it starts with a digit (then a quote at `i` separates digits: 1'000'000).
bool QuoteSeparatesDigits(std::string_view text, std::size_t i) {
    // Walks back over word characters and quotes. For 1'000 at the quote (i = 1), start reaches 0
    // and text[0] is '1', so this returns true. For u8'x' at i = 2, start is 0 and 'u' is not a
    // digit, so the quote opens a literal.
    std::size_t start = i;
    while (start > 0 && (IsWordChar(text[start - 1]) || text[start - 1] == '\'')) --start;
    return start < i && std::isdigit(static_cast<unsigned char>(text[start]));
}

}  // namespace

// The suffix test is case-sensitive, so ".hpp" or ".CPP" files are not code.
bool Place::IsCode() const {
    return EndsWith(path, ".cpp") || EndsWith(path, ".h") || EndsWith(path, ".c") || EndsWith(path, ".cc");
}
bool Place::IsTest() const { return StartsWith(path, "tests/") || path.find("/tests/") != std::string::npos; }
bool Place::IsComponentModel() const { return StartsWith(path, "platform/com/"); }

std::string Place::ReportSubsystem() const {
    if (!StartsWith(path, "report/")) return "";
    // 7 is the length of "report/". A path such as "report/x.cpp", with no second slash, yields
    // "".
    const auto slash = path.find('/', 7);
    return slash == std::string::npos ? "" : path.substr(7, slash - 7);
}

// Blanked characters become spaces and newlines stay, so line numbers and columns in the result
// match the input.
std::string CodeOnly(std::string_view text) {
    std::string out(text);
    const auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < out.size(); ++k) {
            if (out[k] != '\n') out[k] = ' ';
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            const auto end = text.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end;
            blank(i, stop);
            i = stop;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            // An unclosed block comment blanks everything to the end of the text.
            const auto end = text.find("*/", i + 2);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"' && (i == 0 || !IsWordChar(text[i - 1]) ||
                                                                          text[i - 1] == '8' || text[i - 1] == 'u' ||
                                                                          text[i - 1] == 'U' || text[i - 1] == 'L')) {
            // The delimiter lies between the quote and '(' and is closed by ")delim" plus a quote.
            // Without a '(', scanning stops and the rest is left as it is. Blanking starts after
            // the R, which stays.
            const auto open = text.find('(', i + 2);
            if (open == std::string_view::npos) break;
            const std::string closing = ")" + std::string(text.substr(i + 2, open - i - 2)) + "\"";
            const auto end = text.find(closing, open + 1);
            const std::size_t stop = end == std::string_view::npos ? text.size() : end + closing.size();
            blank(i + 1, stop);
            i = stop;
        } else if (c == '"' || (c == '\'' && !QuoteSeparatesDigits(text, i))) {
            // A backslash skips the next character. A newline ends an unterminated literal. Both
            // quote characters are kept and only the inside is blanked.
            std::size_t k = i + 1;
            while (k < text.size() && text[k] != c && text[k] != '\n') k += text[k] == '\\' ? 2 : 1;
            const std::size_t stop = std::min(k + 1, text.size());
            blank(i + 1, stop - 1);
            i = stop;
        } else {
            ++i;
        }
    }
    return out;
}

void CheckLength(const Place& place, std::string_view text, std::vector<Breach>& out) {
    const bool build = EndsWith(place.path, "CMakeLists.txt") || EndsWith(place.path, ".cmake");
    if (!place.IsCode() && !build) return;
    // Counts the newlines plus one for a last line without a newline, so "a\nb" counts 2.
    auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    if (!text.empty() && text.back() != '\n') ++lines;
    if (lines > kMostLines) {
        // The breach points at the first line past the limit.
        out.push_back({place.path, kMostLines + 1,
                       "the file has " + std::to_string(lines) + " lines, more than " + std::to_string(kMostLines)});
    }
}

void CheckNoQtInProgram(const Place& place, std::string_view text, std::vector<Breach>& out) {
    if (!StartsWith(place.path, "report/") || !place.IsCode() || place.IsTest()) return;
    static const std::regex include(R"(^\s*#\s*include\s*<Q)");
    ForEachLine(text, [&](int number, std::string_view line) {
        if (std::regex_search(line.begin(), line.end(), include)) {
            out.push_back({place.path, number, "the program includes a Qt header; it reaches Qt only through platform/"});
        }
    });
}

void CheckNoRawNewDelete(const Place& place, std::string_view text, std::vector<Breach>& out) {
    if (!place.IsCode() || place.IsComponentModel()) return;
    // "new" must be followed by a word character, ':', '(' or '<' and preceded by a non-word
    // character, so identifiers like "renew" do not match.
    static const std::regex rawNew(R"((^|[^\w])new\b\s*[\w:(<])");
    static const std::regex rawDelete(R"((^|[^\w])delete\b)");
    // Operator new/delete declarations and "= delete" are replaced by spaces before the two
    // searches run.
    static const std::regex allowed(R"((operator\s*(new|delete)\b)|(=\s*delete\b))");
    const std::string code = CodeOnly(text);
    ForEachLine(code, [&](int number, std::string_view line) {
        // The cheap substring test skips the regexes on most lines.
        if (line.find("new") == std::string_view::npos && line.find("delete") == std::string_view::npos) return;
        const std::string rest = std::regex_replace(std::string(line), allowed, " ");
        if (std::regex_search(rest, rawNew) || std::regex_search(rest, rawDelete)) {
            out.push_back({place.path, number, "raw new or delete outside the component model's reference counting"});
        }
    });
}

void CheckOwnSubsystemOnly(const Place& place, std::string_view text, std::vector<Breach>& out) {
    const std::string own = place.ReportSubsystem();
    // Tests and files outside report/<sub>/ are exempt.
    if (own.empty() || !place.IsCode() || place.IsTest()) return;
    static const std::regex include(R"delim(^\s*#\s*include\s*"report/(\w+)/)delim");
    ForEachLine(text, [&](int number, std::string_view line) {
        std::match_results<std::string_view::const_iterator> match;
        if (!std::regex_search(line.begin(), line.end(), match, include)) return;
        const std::string other = match[1].str();
        // core and schema may be included from any subsystem.
        if (other != own && other != "core" && other != "schema") {
            out.push_back({place.path, number,
                           "report/" + own + " includes report/" + other + "'s header; it reaches another subsystem "
                           "through report/core/hooks.h"});
        }
    });
}

void CheckNoSourceDocumentMention(const Place& place, std::string_view text, std::vector<Breach>& out) {
    if (std::regex_search(place.path, NumberedSectionName())) {
        out.push_back({place.path, 0, "the file is named after a section of the source documents"});
    }
    for (const auto& pattern : MentionPatterns()) {
        if (std::regex_search(place.path, pattern)) out.push_back({place.path, 0, "the file's name mentions the source documents"});
    }
    ForEachLine(text, [&](int number, std::string_view line) {
        for (const auto& pattern : MentionPatterns()) {
            if (std::regex_search(line.begin(), line.end(), pattern)) {
                out.push_back({place.path, number, "mentions the source documents the program was built from"});
                // Each line gets at most one breach, however many patterns it matches.
                return;
            }
        }
    });
}

std::vector<Breach> CheckFile(const Place& place, std::string_view text) {
    std::vector<Breach> out;
    CheckLength(place, text, out);
    CheckNoQtInProgram(place, text, out);
    CheckNoRawNewDelete(place, text, out);
    CheckOwnSubsystemOnly(place, text, out);
    CheckNoSourceDocumentMention(place, text, out);
    return out;
}

}  // namespace house
