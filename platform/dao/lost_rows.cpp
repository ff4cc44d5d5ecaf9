// PlaceLostRows: which damaged table the rows of each lost page fit, and their copy into it.
#include "platform/dao/lost_rows.h"

#include <sqlite3.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dao/collation.h"
#include "platform/dao/connection.h"
#include "platform/dao/statement.h"

namespace dao {
namespace {

// What a column's values can be: text, a number (the engine's numeric kinds, dates and yes/no
// fields included), or anything (a declaration the engine does not make).
enum class Kind { Text, Number, Any };

struct TableShape {
    std::string name;
    std::vector<std::string> columns;
    std::vector<Kind> kinds;
    int rowidAlias = -1;   // the INTEGER PRIMARY KEY column, stored as Null in the row itself
};

Kind KindOf(const std::string& declared) {
    if (declared.empty() || JetFold(declared).starts_with("BLOB")) return Kind::Any;
    DataType type{};
    int size = 0;
    TypeFromDeclared(declared, type, size);
    return type == DataType::Text || type == DataType::Memo ? Kind::Text : Kind::Number;
}

std::optional<TableShape> ShapeOf(sqlite3* db, const std::string& table) {
    Statement info(db, "SELECT name, type, pk FROM pragma_table_info(?1)");
    if (!info.Ok()) return std::nullopt;
    info.BindText(1, table);
    TableShape shape{table, {}, {}, -1};
    int keys = 0;
    while (info.StepCode() == SQLITE_ROW) {
        const std::string type = info.Text(1);
        if (info.Int(2) > 0 && ++keys == 1 && JetFold(type) == "INTEGER") shape.rowidAlias = static_cast<int>(shape.columns.size());
        shape.columns.push_back(info.Text(0));
        shape.kinds.push_back(KindOf(type));
    }
    if (keys != 1) shape.rowidAlias = -1;
    if (shape.columns.empty()) return std::nullopt;
    return shape;
}

// Whether a lost row of `fields` values (read from column `first` of `row` on) fits `shape`.
bool Fits(const TableShape& shape, sqlite3_stmt* row, int first, int fields) {
    if (fields < 1 || fields > static_cast<int>(shape.columns.size())) return false;
    for (int i = 0; i < fields; ++i) {
        const int type = sqlite3_column_type(row, first + i);
        if (type == SQLITE_NULL || shape.kinds[static_cast<std::size_t>(i)] == Kind::Any) continue;
        if (i == shape.rowidAlias) return false;   // the rowid's column holds Null in the row
        const bool number = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        if (shape.kinds[static_cast<std::size_t>(i)] == Kind::Text ? type != SQLITE_TEXT : !number) return false;
    }
    return true;
}

class Placement {
public:
    Placement(sqlite3* copy, std::string lost, std::vector<TableShape> shapes)
        : copy_(copy), lost_(std::move(lost)), shapes_(std::move(shapes)) {}

    // For each lost page, the shapes every row of it fits (bit i: shapes_[i]).
    void Judge() {
        Statement rows(copy_, "SELECT pgno, nfield, * FROM main." + QuoteName(lost_) + " WHERE id IS NOT NULL");
        while (rows.StepCode() == SQLITE_ROW) {
            const auto page = rows.Int(0);
            const auto fields = static_cast<int>(rows.Int(1));
            std::vector<bool> fit(shapes_.size());
            for (std::size_t i = 0; i < shapes_.size(); ++i) fit[i] = Fits(shapes_[i], rows.Handle(), kFirstField, fields);
            const auto [at, added] = fits_.try_emplace(page, fit);
            if (!added) {
                for (std::size_t i = 0; i < fit.size(); ++i) at->second[i] = at->second[i] && fit[i];
            }
        }
    }

    // Copies the rows of each page that fits exactly one shape into that table, with their rowids.
    LostRows Place() {
        LostRows result;
        Statement rows(copy_, "SELECT pgno, nfield, * FROM main." + QuoteName(lost_) + " WHERE id IS NOT NULL ORDER BY pgno, id");
        while (rows.StepCode() == SQLITE_ROW) {
            const auto shape = OnlyFit(rows.Int(0));
            const bool put = shape && Put(*shape, rows.Handle(), static_cast<int>(rows.Int(1)));
            ++(put ? result.placed : result.unplaced);
        }
        return result;
    }

private:
    // pgno, nfield, then the lost table's own rootpgno, pgno, nfield, id, c0...
    static constexpr int kId = 5;
    static constexpr int kFirstField = 6;

    std::optional<std::size_t> OnlyFit(std::int64_t page) const {
        const auto at = fits_.find(page);
        if (at == fits_.end()) return std::nullopt;
        std::optional<std::size_t> only;
        for (std::size_t i = 0; i < at->second.size(); ++i) {
            if (!at->second[i]) continue;
            if (only) return std::nullopt;
            only = i;
        }
        return only;
    }

    // The row goes in with its rowid; the columns past the ones it holds take their defaults, as
    // they read in the damaged file (a column added after the row was written).
    bool Put(std::size_t shape, sqlite3_stmt* row, int fields) {
        const TableShape& table = shapes_[shape];
        auto& insert = inserts_[{shape, fields}];
        if (!insert) {
            std::string names = "rowid", values = "?";
            for (int i = 0; i < fields; ++i) {
                if (i == table.rowidAlias) continue;
                names += "," + QuoteName(table.columns[static_cast<std::size_t>(i)]);
                values += ",?";
            }
            insert.emplace(copy_, "INSERT INTO main." + QuoteName(table.name) + "(" + names + ") VALUES(" + values + ")");
        }
        if (!insert->Ok()) return false;
        int parameter = 1;
        sqlite3_bind_value(insert->Handle(), parameter++, sqlite3_column_value(row, kId));
        for (int i = 0; i < fields; ++i) {
            if (i != table.rowidAlias) sqlite3_bind_value(insert->Handle(), parameter++, sqlite3_column_value(row, kFirstField + i));
        }
        const bool done = insert->StepCode() == SQLITE_DONE;
        insert->Reset();
        return done;
    }

    sqlite3* copy_;
    std::string lost_;
    std::vector<TableShape> shapes_;
    std::map<std::int64_t, std::vector<bool>> fits_;
    std::map<std::pair<std::size_t, int>, std::optional<Statement>> inserts_;
};

}  // namespace

LostRows PlaceLostRows(sqlite3* copy, const std::string& lost, const std::set<std::string>& damaged) {
    std::vector<TableShape> shapes;
    for (const auto& table : damaged) {
        if (auto shape = ShapeOf(copy, table)) shapes.push_back(std::move(*shape));
    }
    LostRows result;
    {
        Placement placement(copy, lost, std::move(shapes));
        placement.Judge();
        result = placement.Place();
    }
    sqlite3_exec(copy, ("DROP TABLE main." + QuoteName(lost)).c_str(), nullptr, nullptr, nullptr);
    return result;
}

}  // namespace dao
