/*
 * Translates parsed Jet expressions into SQLite SQL text, each result an Emitted carrying its SQL,
 * a Jet type, a size and sometimes an output name. An Emitter first gathers its FROM sources
 * through AddTable, either schema tables or stored queries translated recursively into subqueries,
 * and Emit then dispatches on the expression kind to Literal, Column, Binary (with Comparison and
 * Arithmetic) and Call. Column and ExpandStar search sources_ in the order they were added, so
 * sources must be added before expressions that name their columns. The Jet type tracked on each
 * result decides which conversions are written, such as jet_as_date around texts beside dates, a
 * text collation, or the date flag passed to Format and CStr. Unnamed results are numbered through
 * the emitter's shared exprCounter_.
 */
#include "platform/dao/sql/jet_emit.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/win/error.h"
#include "platform/win/oledate.h"

namespace dao::sql {
namespace {

// A Jet function and how it is written in SQLite. `sqlName` is the registered name; an empty
// one means the emitter writes the call itself.
struct FunctionSpec {
    std::string_view name;
    std::string_view sqlName;
    // Inclusive bounds on the argument count, checked by Call before anything is emitted; instr,
    // for example, accepts 2 to 4 arguments.
    int minArgs;
    int maxArgs;
    int resultType;  // 0: the type of the first argument
};

// Searched linearly by FindFunction, so every name here is lowercase. The aggregates listed here
// are also named in IsAggregate, which gives them names such as SumOfPrice.
constexpr FunctionSpec kFunctions[] = {
    {"cdate", "jet_cdate", 1, 1, kJetDate},       {"format", "jet_format", 1, 2, kJetText},
    {"ccur", "jet_ccur", 1, 1, kJetCurrency},     {"cint", "jet_cint", 1, 1, kJetInteger},
    {"clng", "jet_clng", 1, 1, kJetLong},         {"cdbl", "jet_cdbl", 1, 1, kJetDouble},
    {"cstr", "jet_cstr", 1, 1, kJetText},         {"val", "jet_val", 1, 1, kJetDouble},
    {"iif", "", 3, 3, 0},                         {"nz", "", 1, 2, 0},
    {"mid", "jet_mid", 2, 3, kJetText},           {"left", "jet_left", 2, 2, kJetText},
    {"right", "jet_right", 2, 2, kJetText},       {"len", "jet_len", 1, 1, kJetLong},
    {"trim", "jet_trim", 1, 1, kJetText},         {"ltrim", "jet_ltrim", 1, 1, kJetText},
    {"rtrim", "jet_rtrim", 1, 1, kJetText},       {"ucase", "jet_ucase", 1, 1, kJetText},
    {"lcase", "jet_lcase", 1, 1, kJetText},       {"instr", "jet_instr", 2, 4, kJetLong},
    {"now", "jet_now", 0, 0, kJetDate},           {"date", "jet_date", 0, 0, kJetDate},
    {"time", "jet_time", 0, 0, kJetDate},         {"year", "jet_year", 1, 1, kJetInteger},
    {"month", "jet_month", 1, 1, kJetInteger},    {"day", "jet_day", 1, 1, kJetInteger},
    {"datevalue", "jet_datevalue", 1, 1, kJetDate}, {"timevalue", "jet_timevalue", 1, 1, kJetDate},
    {"dateserial", "jet_dateserial", 3, 3, kJetDate},
    {"first", "jet_first", 1, 1, 0},              {"last", "jet_last", 1, 1, 0},
    {"min", "min", 1, 1, 0},                      {"max", "max", 1, 1, 0},
    {"sum", "sum", 1, 1, 0},                      {"avg", "avg", 1, 1, kJetDouble},
    {"count", "count", 1, 1, kJetLong},           {"dlookup", "", 2, 3, 0},
};

// Case-insensitive lookup: "CDate" and "CDATE" both fold to "cdate" and find the same entry. An
// unknown name yields null, which Call turns into an undefined-function error.
const FunctionSpec* FindFunction(const std::string& name) {
    std::string folded = LowerAscii(name);
    for (const FunctionSpec& f : kFunctions) {
        if (folded == f.name) return &f;
    }
    return nullptr;
}

// Expects a name that is already folded; Call passes the lowercase spec name, and the result only
// decides how the output column is named.
bool IsAggregate(std::string_view folded) {
    return folded == "first" || folded == "last" || folded == "min" || folded == "max" ||
           folded == "sum" || folded == "avg" || folded == "count";
}

// Sizes used when Typed is given none: Long is 4 and Date 8, Memo gets 0, and every other type,
// Text included, gets 255.
int DefaultSize(int type) {
    switch (type) {
    case kJetBoolean: case kJetByte: return 1;
    case kJetInteger: return 2;
    case kJetLong: case kJetSingle: return 4;
    case kJetCurrency: case kJetDouble: case kJetDate: return 8;
    case kJetMemo: return 0;
    default: return 255;
    }
}

bool IsTextType(int type) { return type == kJetText || type == kJetMemo; }

// A size of -1 means the type's default size; Literal passes 0 explicitly for Null and other
// unknown kinds.
Emitted Typed(std::string sql, int type, int size = -1) {
    Emitted e;
    e.sql = std::move(sql);
    e.type = type;
    e.size = size < 0 ? DefaultSize(type) : size;
    return e;
}

// The separator goes only between parts: {"a","b"} joined with ", " gives "a, b", and an empty
// vector gives an empty string.
std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// A class "[" without its "]" is a syntax error of the pattern.
void CheckLikePattern(const std::string& pattern) {
    // Each "[" needs a later "]", and the search resumes after that "]". So "[a]b[c" fails at its
    // second "[", while "[a[b]" passes because the inner "[" lies inside the class.
    std::size_t open = pattern.find('[');
    while (open != std::string::npos) {
        std::size_t close = pattern.find(']', open + 1);
        if (close == std::string::npos) RaiseSql(jet::ExpressionSyntax, pattern);
        open = pattern.find('[', close + 1);
    }
}

// A number literal beyond a Double's range overflows, as the runtime reads it (SQLite would read
// an infinity). One too small for a Double is 0, as it is to both.
bool LiteralOverflows(const std::string& text) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    // from_chars reports out-of-range for magnitudes that are too large and too small alike, and
    // the exponent's sign tells them apart: "1e400" overflows, "1e-400" does not. An out-of-range
    // text with no exponent, or with one not followed by '-', counts as an overflow.
    if (ec != std::errc::result_out_of_range) return false;
    const std::size_t exponent = text.find_first_of("eE");
    return exponent == std::string::npos || exponent + 1 >= text.size() || text[exponent + 1] != '-';
}

}  // namespace

// Types whose constants lie from kJetBoolean through kJetDouble count as numeric; Date is tested
// separately wherever it also takes part in arithmetic.
bool IsNumericType(int type) { return type >= kJetBoolean && type <= kJetDouble; }

// to_chars writes the shortest text that reads back to the same value. A whole value such as 3
// becomes "3" and then gets ".0", so SQLite reads it as REAL; texts with an exponent, and
// infinities and NaN, are left as written.
std::string DoubleText(double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, ec == std::errc() ? end : buf);
    if (text.find_first_of(".eE") == std::string::npos && text.find("inf") == std::string::npos &&
        text.find("nan") == std::string::npos) {
        text += ".0";
    }
    return text;
}

double DateLiteralValue(const std::string& text) {
    // Month first: swap the first two fields of a d/m/y text and let the day-first reader do the
    // rest (separators, two-digit years, the time part).
    std::string swapped = text;
    // Example: "12/25/2023" gives a=2, b=5 and lead=0, so swapped becomes "25/12/2023".
    // "2023-12-25" has its first separator four characters past the lead, so it counts as year
    // first and is not swapped. Leading spaces are kept in the swapped text.
    std::size_t a = text.find_first_of("/-");
    std::size_t b = a == std::string::npos ? a : text.find_first_of("/-", a + 1);
    std::size_t lead = text.find_first_not_of(' ');
    bool yearFirst = a != std::string::npos && lead != std::string::npos && a - lead == 4;
    if (b != std::string::npos && !yearFirst) {
        swapped = text.substr(0, lead) + text.substr(a + 1, b - a - 1) + text[a] +
                  text.substr(lead, a - lead) + text.substr(b);
    }
    int year = win::SystemClock().Now().year;
    // The swapped text is tried first and the text as written second; when neither parses, the
    // literal is reported with its # delimiters.
    if (auto value = win::ParseDateText(swapped, year)) return *value;
    if (auto value = win::ParseDateText(text, year)) return *value;
    RaiseSql(jet::ExpressionSyntax, "#" + text + "#");
}

const Source& Emitter::AddTable(const std::string& name, const std::string& alias) {
    // Once a stored query from another file has become the source, the statement can take no
    // further sources.
    if (moved_) RaiseSql(jet::FromSyntax);
    std::optional<TableInfo> info = schema_.FindTable(file_.value_or(""), name);
    Source source;
    if (!info) {
        std::optional<std::string> stored = schema_.FindQuery(file_.value_or(""), name);
        // Queries naming each other in a circle would never end: a few levels are plenty.
        if (!stored || queryDepth_ >= 8) RaiseSql(jet::InputTableNotFound, name);
        QueryTable query = TranslateStoredQuery(*stored, schema_, file_, queryDepth_ + 1, TableSchema());
        // The files count as the same when neither query names one, or when both name files that
        // SameName matches.
        const bool sameFile = query.file.has_value() == file_.has_value() && (!file_ || SameName(*query.file, *file_));
        if (!sameFile) {
            // A query on another file must be the first source, because runFile_ then switches the
            // whole statement to that file.
            if (!sources_.empty()) RaiseSql(jet::FromSyntax);
            runFile_ = query.file;
            moved_ = true;
        }
        // The stored query's output columns stand in for a table's columns, under the query's own
        // name.
        info = TableInfo{name, std::move(query.columns)};
        source.query = std::move(query.sql);
    }
    // Without an alias the source is known by its table name, and FindSource matches qualified
    // names against this alias.
    source.alias = alias.empty() ? info->name : alias;
    source.table = std::move(*info);
    if (!tableSchema_.empty()) source.schema = QuoteName(tableSchema_) + ".";
    sources_.push_back(std::move(source));
    // The returned reference points into sources_ and stays valid only until sources_ grows again.
    return sources_.back();
}

// The first source whose alias matches wins, so a repeated alias hides the later source.
const Source* Emitter::FindSource(const std::string& name) const {
    for (const Source& s : sources_) {
        if (SameName(s.alias, name)) return &s;
    }
    return nullptr;
}

// Expands "*" over every source, or "t.*" over source t alone, in source order, with each column
// qualified by its alias. stored is true only for columns of real tables. A qualifier naming no
// source raises, while a source that has no columns just adds nothing.
std::vector<Emitted> Emitter::ExpandStar(const Expr& star) {
    std::vector<Emitted> out;
    for (const Source& s : sources_) {
        if (!star.table.empty() && !SameName(s.alias, star.table)) continue;
        for (const ColumnInfo& c : s.table.columns) {
            Emitted e = Typed(QuoteName(s.alias) + "." + QuoteName(c.name), c.type, c.size);
            e.name = c.name;
            e.column = true;
            e.stored = s.query.empty();
            out.push_back(std::move(e));
        }
    }
    if (out.empty() && !star.table.empty() && !FindSource(star.table)) RaiseSql(jet::InputTableNotFound, star.table);
    return out;
}

// A qualified name must be found in its own source. An unqualified one tries each source in order,
// first match winning, and then the outputs already named. Any name still unresolved raises
// TooFewParameters.
Emitted Emitter::Column(const Expr& e) {
    auto fromSource = [&](const Source& s) -> std::optional<Emitted> {
        for (const ColumnInfo& c : s.table.columns) {
            if (!SameName(c.name, e.text)) continue;
            Emitted out = Typed(QuoteName(s.alias) + "." + QuoteName(c.name), c.type, c.size);
            out.name = c.name;
            out.column = true;
            out.stored = s.query.empty();
            return out;
        }
        return std::nullopt;
    };
    if (!e.table.empty()) {
        const Source* s = FindSource(e.table);
        if (s) {
            if (auto out = fromSource(*s)) return *out;
        }
        RaiseSql(jet::TooFewParameters);
    }
    for (const Source& s : sources_) {
        if (auto out = fromSource(s)) return *out;
    }
    for (const auto& [name, type] : outputs_) {
        if (SameName(name, e.text)) {
            Emitted out = Typed(QuoteName(name), type);
            out.name = name;
            return out;
        }
    }
    RaiseSql(jet::TooFewParameters);
}

Emitted Emitter::Literal(const Expr& e) {
    switch (e.kind) {
    case Expr::Kind::Number: {
        if (LiteralOverflows(e.text)) win::Raise(win::err::Overflow);
        // Fewer than 10 characters keeps a whole number below 2^31: "123456789" becomes a Long,
        // while "1234567890" becomes a Double.
        bool whole = e.text.find_first_of(".eE") == std::string::npos && e.text.size() < 10;
        return Typed(e.text, whole ? kJetLong : kJetDouble);
    }
    case Expr::Kind::String: return Typed(QuoteText(e.text), kJetText);
    case Expr::Kind::Date: return Typed(DoubleText(DateLiteralValue(e.text)), kJetDate);
    // Jet's True is -1.
    case Expr::Kind::Boolean: return Typed(EqualsAscii(e.text, "true") ? "-1" : "0", kJetBoolean);
    // Null gets type 0, which Comparison treats like a text when it stands beside a date.
    default: return Typed("NULL", 0, 0);
    }
}

Emitted Emitter::Emit(const Expr& e) {
    using K = Expr::Kind;
    switch (e.kind) {
    case K::Number: case K::String: case K::Date: case K::Boolean: case K::Null: return Literal(e);
    case K::Column: return Column(e);
    // A bare "*" is valid only in a select list, where ExpandStar handles it.
    case K::Star: RaiseSql(jet::ExpressionSyntax, "*");
    case K::CountStar: {
        Emitted out = Typed("count(*)", kJetLong);
        out.name = "Expr" + std::to_string(exprCounter_++);
        return out;
    }
    case K::Unary: {
        Emitted a = Emit(*e.args[0]);
        if (e.op == "NOT") return Typed("(NOT " + a.sql + ")", kJetBoolean);
        // Negation keeps the operand's type, while NOT always yields a Boolean.
        return Typed("(-" + a.sql + ")", a.type);
    }
    case K::Binary: return Binary(e);
    case K::Like: {
        Emitted a = Emit(*e.args[0]), p = Emit(*e.args[1]);
        // Only a literal pattern can be checked while the SQL is being written.
        if (e.args[1]->kind == Expr::Kind::String) CheckLikePattern(e.args[1]->text);
        std::string sql = "jet_like(" + a.sql + ", " + p.sql + ")";
        return Typed(e.negated ? "(NOT " + sql + ")" : sql, kJetBoolean);
    }
    case K::IsNull: {
        Emitted a = Emit(*e.args[0]);
        return Typed("(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"), kJetBoolean);
    }
    case K::In: case K::Between: {
        Emitted a = Emit(*e.args[0]);
        std::vector<std::string> rest;
        for (std::size_t i = 1; i < e.args.size(); ++i) {
            Emitted b = Emit(*e.args[i]);
            // Only the left operand's type is tested: when it is a Date, each text in the list or
            // bounds is read as a date, as in Comparison.
            rest.push_back(a.type == kJetDate && IsTextType(b.type) ? "jet_as_date(" + b.sql + ")" : b.sql);
        }
        std::string neg = e.negated ? " NOT" : "";
        if (e.kind == K::In) return Typed("(" + a.sql + neg + " IN (" + Join(rest, ", ") + "))", kJetBoolean);
        return Typed("(" + a.sql + neg + " BETWEEN " + rest[0] + " AND " + rest[1] + ")", kJetBoolean);
    }
    case K::Call: return Call(e);
    }
    RaiseSql(jet::ExpressionSyntax);
}

Emitted Emitter::Comparison(const std::string& op, Emitted a, Emitted b) {
    // "<> Null" is how the system's statements test that a value is present.
    if (op == "<>" && (b.sql == "NULL" || a.sql == "NULL")) {
        // The side that is not NULL is tested, so both "x <> Null" and "Null <> x" become "(x IS
        // NOT NULL)". Other comparisons with Null are written unchanged.
        return Typed("(" + (b.sql == "NULL" ? a.sql : b.sql) + " IS NOT NULL)", kJetBoolean);
    }
    // A date compared with a text compares as dates (the text read day first).
    if (a.type == kJetDate && (IsTextType(b.type) || b.type == 0)) b.sql = "jet_as_date(" + b.sql + ")";
    if (b.type == kJetDate && (IsTextType(a.type) || a.type == 0)) a.sql = "jet_as_date(" + a.sql + ")";
    // Texts compare as the engine compares them; a column brings that collation itself, two
    // computed texts would otherwise compare byte for byte.
    if ((IsTextType(a.type) || IsTextType(b.type)) && !a.column && !b.column) b.sql += std::string(" COLLATE ") + kJetTextCollation;
    return Typed("(" + a.sql + " " + op + " " + b.sql + ")", kJetBoolean);
}

Emitted Emitter::Binary(const Expr& e) {
    const std::string& op = e.op;
    Emitted a = Emit(*e.args[0]);
    Emitted b = Emit(*e.args[1]);
    if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        return Comparison(op, std::move(a), std::move(b));
    }
    if (op == "AND" || op == "OR") return Typed("(" + a.sql + " " + op + " " + b.sql + ")", kJetBoolean);
    // Each side is compared with 0, so any nonzero value counts as true.
    if (op == "XOR") return Typed("((" + a.sql + ") <> 0) <> ((" + b.sql + ") <> 0)", kJetBoolean);
    if (op == "&") {
        // A date joins as the text the runtime writes for it, not as its day count.
        if (a.type == kJetDate) a.sql = "jet_cstr(" + a.sql + ", 1)";
        if (b.type == kJetDate) b.sql = "jet_cstr(" + b.sql + ", 1)";
        return Typed("jet_concat(" + a.sql + ", " + b.sql + ")", kJetText);
    }
    bool numeric = (IsNumericType(a.type) || a.type == kJetDate) && (IsNumericType(b.type) || b.type == kJetDate);
    // Date outranks Double, and otherwise the larger type constant wins: an Integer plus a Long is
    // typed Long.
    int type = a.type == kJetDate || b.type == kJetDate ? kJetDate
               : a.type == kJetDouble || b.type == kJetDouble ? kJetDouble
               : std::max(a.type, b.type);
    if (op == "+" && !numeric) {
        // "+" with a non-numeric side goes to jet_add; the result is a text only when both sides
        // are texts.
        return Typed("jet_add(" + a.sql + ", " + b.sql + ")", IsTextType(a.type) && IsTextType(b.type) ? kJetText : type);
    }
    // "-" and "*" on operands that are not numbers are typed Double.
    if (op == "+" || op == "-" || op == "*") return Arithmetic(op, a, b, numeric ? type : kJetDouble);
    if (op == "/") return Typed("jet_div(" + a.sql + ", " + b.sql + ")", kJetDouble);
    if (op == "\\") return Typed("jet_intdiv(" + a.sql + ", " + b.sql + ")", kJetLong);
    if (op == "MOD") return Typed("jet_mod(" + a.sql + ", " + b.sql + ")", kJetLong);
    // Every operator not matched above is written as jet_pow.
    return Typed("jet_pow(" + a.sql + ", " + b.sql + ")", kJetDouble);
}

// SQLite's +, - and *: whole numbers (Boolean to Long) cannot leave a Double's range; any other
// operands can, and each such result is checked where it is made (SQLite turns an infinity times
// zero into Null, so a check of the whole chain alone would miss the overflow).
Emitted Emitter::Arithmetic(const std::string& op, const Emitted& a, const Emitted& b, int type) {
    // Boolean through Long count as whole; any other result is wrapped, for example "jet_finite(a
    // * b)".
    const auto whole = [](int t) { return t >= kJetBoolean && t <= kJetLong; };
    std::string sql = "(" + a.sql + " " + op + " " + b.sql + ")";
    if (whole(a.type) && whole(b.type)) return Typed(std::move(sql), type);
    return Typed("jet_finite" + sql, type);
}

Emitted Emitter::Call(const Expr& e) {
    const FunctionSpec* spec = FindFunction(e.text);
    if (!spec) RaiseSql(jet::UndefinedFunction, e.text);
    int n = static_cast<int>(e.args.size());
    if (n < spec->minArgs || n > spec->maxArgs) {
        RaiseSql(jet::ExpressionSyntax, std::string(e.text) + "(" + std::to_string(n) + " arguments)");
    }
    if (spec->name == "dlookup") return DomainLookup(e);
    std::vector<Emitted> args;
    for (const ExprPtr& arg : e.args) args.push_back(Emit(*arg));
    Emitted out;
    // IIf takes the THEN branch's type, or the ELSE branch's type when the THEN branch's type is
    // 0.
    if (spec->name == "iif") {
        out = Typed("(CASE WHEN " + args[0].sql + " THEN " + args[1].sql + " ELSE " + args[2].sql + " END)",
                    args[1].type ? args[1].type : args[2].type);
    } else if (spec->name == "nz") {
        // Without a second argument, Nz falls back to '' for texts and to 0 otherwise.
        std::string fallback = n == 2 ? args[1].sql : IsTextType(args[0].type) ? "''" : "0";
        out = Typed("coalesce(" + args[0].sql + ", " + fallback + ")", args[0].type);
    } else {
        std::vector<std::string> sqls;
        for (const Emitted& a : args) sqls.push_back(a.sql);
        // Format and CStr need to know a date from a number: SQLite stores both as REAL.
        if (spec->name == "format" || spec->name == "cstr") {
            // Format called without a format text gets an empty one, so that the date flag always
            // lands in the third position.
            if (n == 1 && spec->name == "format") sqls.push_back("''");
            // The flag is 1 for a Date argument, so CStr(d) of a date becomes jet_cstr(d, 1),
            // matching how "&" writes dates.
            sqls.push_back(args[0].type == kJetDate ? "1" : "0");
        }
        int type = spec->resultType ? spec->resultType : (args.empty() ? 0 : args[0].type);
        // A result type of 0 takes both the first argument's type and its size; for example
        // Sum(Price) keeps Price's type and size.
        int size = spec->resultType || args.empty() ? -1 : args[0].size;
        out = Typed(std::string(spec->sqlName) + "(" + Join(sqls, ", ") + ")", type, size);
    }
    if (IsAggregate(spec->name) && !e.args.empty() && e.args[0]->kind == Expr::Kind::Column) {
        std::string fn(e.text);
        // The call's own spelling is recased, so SUM(Price) is named "SumOfPrice" after the
        // column's schema name.
        fn = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(fn[0])))) +
             LowerAscii(fn.substr(1));
        out.name = fn + "Of" + args[0].name;
    } else {
        out.name = "Expr" + std::to_string(exprCounter_++);
    }
    return out;
}

// DLookUp("expr", "domain", "criteria"): a scalar subquery over the domain table. The three
// texts are Jet SQL themselves and must be literals: a computed domain cannot be translated.
Emitted Emitter::DomainLookup(const Expr& e) {
    // The domain and criteria are translated while the SQL is written, so each argument must be a
    // literal text.
    for (const ExprPtr& arg : e.args) {
        if (arg->kind != Expr::Kind::String) RaiseSql(jet::ExpressionSyntax, "DLookUp");
    }
    TokenStream domainTokens(Tokenize(e.args[1]->text));
    std::string domain = domainTokens.ExpectName(jet::ExpressionSyntax);
    // The domain must be a single name: "Orders" is accepted, while "Orders o" raises a syntax
    // error.
    if (!domainTokens.AtEnd()) RaiseSql(jet::ExpressionSyntax, e.args[1]->text);

    // A separate emitter at depth 0 resolves names in the expression and criteria only against the
    // domain, never against the outer statement's sources.
    Emitter inner(schema_, file_, 0, TableSchema());
    const Source& source = inner.AddTable(domain, "");
    auto parse = [](const std::string& text) {
        TokenStream tokens(Tokenize(text));
        ExprPtr expr = ParseExpression(tokens);
        if (!tokens.AtEnd()) RaiseSql(jet::ExpressionSyntax, text);
        return expr;
    };
    Emitted value = inner.Emit(*parse(e.args[0]->text));
    // The domain is a table, or a stored query's rows.
    const std::string domainRows = source.query.empty() ? source.schema + QuoteName(source.table.name) : "(" + source.query + ")";
    std::string sql = "(SELECT " + value.sql + " FROM " + domainRows + " AS " + QuoteName(source.alias);
    if (e.args.size() == 3) sql += " WHERE " + inner.Emit(*parse(e.args[2]->text)).sql;
    // Only the first matching row's value is returned, and Null when no row matches.
    sql += " LIMIT 1)";
    Emitted out = Typed(sql, value.type, value.size);
    // The name is numbered from the outer emitter's counter, not from the inner one's.
    out.name = "Expr" + std::to_string(exprCounter_++);
    return out;
}

}  // namespace dao::sql
