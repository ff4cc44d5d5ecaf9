// Values another program wrote into a store with a stock SQLite connection, of a kind the field
// does not hold: a text or a blob in a number or date field, an integer past a field's range. Each
// reads as Null through every kind of recordset, never as a number made up of it (0, 30/12/1899,
// the low bits), while the values of the field's own kind beside them read as they are.
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/dao/tests/fixture.h"

namespace dao::testing {
namespace {

class OtherKinds : public DaoTest {};

TEST_F(OtherKinds, AValueOfAnotherKindReadsAsNullNeverAsAMadeUpNumber) {
    {
        Database db = Create("Loja.mdb");
        MakeTable(db, "T", {{"Codigo", DataType::Long, 0}, {"L", DataType::Long, 0}, {"B", DataType::Byte, 0},
                            {"I", DataType::Integer, 0}, {"C", DataType::Currency, 0}, {"D", DataType::Date, 0},
                            {"S", DataType::Single, 0}, {"X", DataType::Double, 0}, {"F", DataType::Boolean, 0}});
        db.Close();
    }
    // Each row as the other program writes it, and the fields as the engine reads them.
    struct Case {
        const char* values;  // SQL of the row after Codigo
        const char* read;    // L|B|I|C|D|S|X|F, Null as "-"
    };
    const Case cases[] = {
        {"'abc', 'x', 'y', 'doze reais', '2026-01-05', 'z', 'w', 'sim'", "-|-|-|-|-|-|-|-"},
        {"x'00ff', x'01', x'02', x'0c', x'8c', x'ff', x'00', x'01'", "-|-|-|-|-|-|-|-"},
        {"4000000000, 300, 40000, 12.5, 36000, 1.5, 2.5, -1", "-|-|-|12,5|24/07/1998|1,5|2,5|True"},
        {"-3000000000, -1, -40000, 'R$ 1', 36000.5, 'x', 7, 0", "-|-|-|-|24/07/1998 12:00:00|-|7|False"},
        {"5e9, 2.0, '12', ' 3 ', x'', '', 1e10, ''", "-|2|12|3|-|-|10000000000|-"},
        {"2147483647, 255, -32768, -7, 1, 2, 3, 1", "2147483647|255|-32768|-7|31/12/1899|2|3|True"},
    };
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(Host("Loja.mdb").c_str(), &other), SQLITE_OK);
        int codigo = 1;
        for (const Case& c : cases) {
            const std::string sql = "INSERT INTO T VALUES (" + std::to_string(codigo++) + ", " + c.values + ")";
            EXPECT_EQ(sqlite3_exec(other, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
        }
        sqlite3_close(other);
    }
    Database db = engine_.OpenDatabase(Path("Loja.mdb"));
    const auto rows = [&](Recordset rs) {
        std::vector<std::string> out;
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row;
            for (int i = 1; i <= 8; ++i) {
                const Value v = rs(i).GetValue();
                row += (i > 1 ? "|" : "") + (v.IsNull() ? std::string("-") : v.ToText());
            }
            out.push_back(row);
        }
        return out;
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.emplace_back(c.read);
    struct Read {
        const char* source;
        int type;
    };
    const Read reads[] = {
        {"T", dbOpenTable},
        {"T", dbOpenDynaset},
        {"SELECT * FROM T ORDER BY Codigo", dbOpenSnapshot},
        {"SELECT * FROM T ORDER BY Codigo", dbOpenForwardOnly},
        {"SELECT Codigo, L, B, I, C, D, S, X, F FROM T WHERE Codigo > 0 ORDER BY Codigo", dbOpenDynaset},
    };
    for (const Read& r : reads) {
        EXPECT_EQ(rows(db.OpenRecordset(r.source, r.type)), expected) << r.source << " " << r.type;
    }
}

}  // namespace
}  // namespace dao::testing
