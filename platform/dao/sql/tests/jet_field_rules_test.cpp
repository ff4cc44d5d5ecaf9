// Values written by statements keep the field rules the object model keeps: a Text too long for
// its field, a number out of its field's range, a text that does not convert. With dbFailOnError
// the statement fails with the engine's number and writes nothing; without it the rows that break
// a rule are skipped and the others written. The copies run in one file and between two files.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dao/collation.h"
#include "platform/dao/dao.h"
#include "platform/dao/sql/tests/sql_fixture.h"
#include "platform/win/error.h"
#include "platform/win/testing/raises.h"
#include "platform/win/testing/temp_machine_root.h"

namespace dao::sql::testing {
namespace {

constexpr const char* kTables =
    "CREATE TABLE Alvo (Codigo LONG, Nome TEXT(5) COLLATE JETTEXT, L LONG, D DATETIME, I SHORT);"
    "INSERT INTO Alvo VALUES (1, 'um', 1, 36000, 1), (2, 'dois', 2, 36000, 2), (3, 'tres', 3, 36000, 3);"
    "CREATE TABLE Fonte (Codigo LONG, Nome TEXT(40) COLLATE JETTEXT, Valor TEXT(20) COLLATE JETTEXT);"
    "INSERT INTO Fonte VALUES (10, 'curto', '5'), (11, 'longo demais', '6'), (12, 'ok', 'abc'),"
    " (13, 'ok', '3000000000'), (14, 'fim', '7');"
    "CREATE TABLE Moeda (Codigo LONG, C CURRENCY);"
    "INSERT INTO Moeda VALUES (1, 100000000000);"
    "CREATE TABLE Numeros (Codigo LONG, B BYTE, I SHORT, L LONG, S SINGLE, D DATETIME);";

// The first column of each row of `sql` on the file, read through a stock SQLite connection.
std::vector<std::string> SqliteRows(const std::filesystem::path& path, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* raw = nullptr;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        out.emplace_back(text ? text : "");
    }
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
    return out;
}

// The range a field of the declared type keeps, as SQL ("" for a type without one here).
std::string RangeOf(const std::string& declared) {
    if (declared == "BYTE") return "BETWEEN 0 AND 255";
    if (declared == "SHORT") return "BETWEEN -32768 AND 32767";
    if (declared == "LONG") return "BETWEEN -2147483648 AND 2147483647";
    if (declared == "SINGLE") return "BETWEEN -3.4028234663852886e38 AND 3.4028234663852886e38";
    if (declared == "DATETIME") return "BETWEEN -657434 AND 2958465";
    return "";
}

// A statement that may write a number past its field's range.
struct RangeCase {
    const char* sql;
    long number;  // under dbFailOnError; 0 when every row fits
    long rows;    // rows written without dbFailOnError
};

class FieldRules : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(root.DriveC() / "LOJA");
        Write("Loja.mdb", kTables);
        Write("Outra.mdb", kTables);
        engine.SetBusyTimeout(0);
        db = engine.OpenDatabase("C:\\LOJA\\Loja.mdb");
    }

    void Write(const std::string& file, const std::string& sql) { WriteSqliteFile(root.DriveC() / "LOJA" / file, sql); }

    // Every row of Alvo in `file` as "Codigo|Nome|L|D|I" (Null as "-").
    std::vector<std::string> Rows(const std::string& file = "Loja.mdb") {
        Database where = file == "Loja.mdb" ? db : engine.OpenDatabase("C:\\LOJA\\" + file);
        std::vector<std::string> out;
        Recordset rs = where.OpenRecordset("SELECT * FROM Alvo ORDER BY Codigo");
        for (; !rs.Eof(); rs.MoveNext()) {
            std::string row;
            for (int i = 0; i < 5; ++i) {
                const Value v = rs(i).GetValue();
                row += (i ? "|" : "") + (v.IsNull() ? std::string("-") : v.ToText());
            }
            out.push_back(row);
        }
        return out;
    }

    long Run(const std::string& sql, int options) {
        return win::testing::ErrorNumberOf([&] { db.Execute(sql, options); });
    }

    win::testing::TempMachineRoot root;
    DBEngine engine;
    Database db{nullptr};
};

TEST_F(FieldRules, UnderFailOnErrorAStatementFailsWithTheFieldsNumberAndWritesNothing) {
    struct Case {
        const char* sql;
        long number;
    };
    const Case cases[] = {
        {"INSERT INTO Alvo (Codigo, Nome) VALUES (9, 'abcdef')", 3163},
        {"INSERT INTO Alvo (Codigo, L) VALUES (9, 3000000000)", 3349},
        {"INSERT INTO Alvo (Codigo, I) VALUES (9, 40000)", 3349},
        {"INSERT INTO Alvo (Codigo, L) VALUES (9, 'abc')", 3421},
        {"INSERT INTO Alvo (Codigo, D) VALUES (9, 'not a date')", 3421},
        {"UPDATE Alvo SET Nome = 'abcdef'", 3163},
        {"UPDATE Alvo SET Nome = Nome & 'xx' WHERE Codigo > 1", 3163},
        {"UPDATE Alvo SET L = 3000000000 WHERE Codigo = 3", 3349},
        {"UPDATE Alvo SET L = 'abc'", 3421},
        {"UPDATE Alvo SET D = 'not a date'", 3421},
        {"INSERT INTO Alvo (Codigo, Nome) SELECT Codigo + 10, Nome & 'xx' FROM Alvo", 3163},
        {"INSERT INTO Alvo (Codigo, Nome, L) SELECT Codigo, Nome, Valor FROM Fonte", 3163},
        {"INSERT INTO Alvo (Codigo, L) SELECT Codigo, Valor FROM Fonte WHERE Codigo > 11", 3421},
        {"INSERT INTO Alvo (Codigo, L) SELECT Codigo, Valor FROM Fonte WHERE Codigo > 12", 3349},
        {"INSERT INTO Alvo IN 'C:\\LOJA\\Loja.mdb' (Codigo, Nome) SELECT Codigo, Nome FROM Fonte", 3163},
    };
    const auto before = Rows();
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.sql, dbFailOnError), c.number) << c.sql;
        EXPECT_EQ(Rows(), before) << c.sql;
    }
}

TEST_F(FieldRules, ACopyIntoAnotherFileKeepsTheRulesOfItsTarget) {
    const std::string copy = "INSERT INTO Alvo IN 'C:\\LOJA\\Outra.mdb' (Codigo, Nome, L) SELECT Codigo, Nome, Valor FROM Fonte";
    const auto before = Rows("Outra.mdb");
    EXPECT_EQ(Run(copy, dbFailOnError), 3163);
    EXPECT_EQ(Rows("Outra.mdb"), before);
    EXPECT_EQ(Run(copy, 0), 0);
    EXPECT_EQ(db.RecordsAffected(), 2);
    auto after = before;
    after.push_back("10|curto|5|-|-");
    after.push_back("14|fim|7|-|-");
    EXPECT_EQ(Rows("Outra.mdb"), after);
}

TEST_F(FieldRules, WithoutFailOnErrorTheRowsThatBreakARuleAreSkipped) {
    EXPECT_EQ(Run("INSERT INTO Alvo (Codigo, Nome, L) SELECT Codigo, Nome, Valor FROM Fonte", 0), 0);
    EXPECT_EQ(db.RecordsAffected(), 2);
    EXPECT_EQ(Run("INSERT INTO Alvo (Codigo, L) VALUES (20, 'abc')", 0), 0);
    EXPECT_EQ(db.RecordsAffected(), 0);
    EXPECT_EQ(Run("UPDATE Alvo SET L = IIf(Codigo = 2, 'abc', Codigo * 10) WHERE Codigo < 10", 0), 0);
    EXPECT_EQ(db.RecordsAffected(), 2);
    EXPECT_EQ(Run("UPDATE Alvo SET Nome = Nome & 'zz' WHERE Codigo < 10", 0), 0);
    EXPECT_EQ(db.RecordsAffected(), 1);  // "dois" and "tres" would need six characters
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1|umzz|10|24/07/1998|1", "2|dois|2|24/07/1998|2", "3|tres|30|24/07/1998|3",
                                                "10|curto|5|-|-", "14|fim|7|-|-"}));
}

TEST_F(FieldRules, ValuesThatFitAreConvertedAsTheFieldStoresThem) {
    EXPECT_EQ(Run("INSERT INTO Alvo (Codigo, Nome, L, D, I) VALUES ('21', 12345, '2,5', '01/02/2003', 7.5)", dbFailOnError), 0);
    EXPECT_EQ(Run("SELECT Codigo, Nome INTO Copia FROM Fonte WHERE Codigo = 11", dbFailOnError), 0);
    EXPECT_EQ(Rows().back(), "21|12345|2|01/02/2003|8");
    Recordset copy = db.OpenRecordset("SELECT Nome FROM Copia");
    EXPECT_EQ(copy(0).GetValue().ToText(), "longo demais");
}

// A currency field holds at most 225.179.981.368,5248 either way. An amount a statement computes
// keeps that range as a literal does: refused whole under dbFailOnError, its row skipped without.
TEST_F(FieldRules, ACurrencyComputedPastItsRangeIsRefusedAsALiteralIs) {
    const RangeCase cases[] = {
        {"UPDATE Moeda SET C = 300000000000", 3349, 0},
        {"UPDATE Moeda SET C = C * 1000000", 3349, 0},
        {"UPDATE Moeda SET C = C + C + C", 3349, 0},
        {"UPDATE Moeda SET C = -C * 3", 3349, 0},
        {"INSERT INTO Moeda (Codigo, C) SELECT Codigo + 1, C * 3 FROM Moeda", 3349, 0},
        {"INSERT INTO Moeda (Codigo, C) SELECT Codigo + 1, Sum(C) * 3 FROM Moeda GROUP BY Codigo", 3349, 0},
        {"INSERT INTO Moeda (Codigo, C) VALUES (2, CCur(100000000000) * 3)", 3349, 0},
        {"INSERT INTO Moeda (Codigo, C) SELECT Codigo + 1, C * 2 FROM Moeda", 0, 1},
        {"UPDATE Moeda SET C = C + 125179981368 WHERE Codigo = 1", 0, 1},
        {"UPDATE Moeda SET C = C + 1 WHERE Codigo = 1", 3349, 0},
        {"UPDATE Moeda SET C = C / 1000", 0, 2},
    };
    const auto amounts = [&] {
        std::vector<std::string> out;
        Recordset rs = db.OpenRecordset("SELECT Codigo, C FROM Moeda ORDER BY Codigo");
        for (; !rs.Eof(); rs.MoveNext()) out.push_back(rs(0).GetValue().ToText() + "|" + rs(1).GetValue().ToText());
        return out;
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.sql);
        for (const int options : {dbFailOnError, 0}) {
            const auto before = amounts();
            const long expected = options == dbFailOnError ? c.number : 0;
            ASSERT_EQ(Run(c.sql, options), expected) << options;
            if (c.number != 0) {
                EXPECT_EQ(amounts(), before) << options;
                if (options == 0) {
                    EXPECT_EQ(db.RecordsAffected(), 0);
                }
                continue;
            }
            EXPECT_EQ(db.RecordsAffected(), c.rows) << options;
            // Written once is enough: the second run starts from the first one's result.
            break;
        }
    }
    EXPECT_EQ(amounts(), (std::vector<std::string>{"1|225179981,368", "2|200000000"}));
}

TEST_F(FieldRules, AQueryCopyOfACurrencyComputedPastItsRangeWritesNothing) {
    EXPECT_EQ(Run("SELECT Codigo, C * 1000000 AS X INTO Copia FROM Moeda", dbFailOnError), 3349);
    EXPECT_EQ(Run("SELECT Codigo, C * 1000000 AS X INTO Outra FROM Moeda", 0), 0);
    EXPECT_EQ(db.RecordsAffected(), 0);
    Recordset rs = db.OpenRecordset("SELECT Count(*) FROM Outra");
    EXPECT_EQ(rs(0).GetValue().ToText(), "0");
    EXPECT_EQ(Run("SELECT Codigo, C * 2 AS X INTO Dobro FROM Moeda", dbFailOnError), 0);
    Recordset dobro = db.OpenRecordset("SELECT X FROM Dobro");
    EXPECT_EQ(dobro(0).GetValue().ToText(), "200000000000");
}

// Byte, Integer, Long, Single and Date fields keep their range against a number a statement
// computes, as Currency does: every kind of writing statement, a value of the field's own type
// past its range. Row 1 breaks the range, row 2 fits; without dbFailOnError row 1 is skipped.
TEST_F(FieldRules, ANumberComputedPastItsFieldsRangeIsRefusedNeverWrapped) {
    db.CreateQueryDef("Dobro", "SELECT Codigo, L * 2 AS X FROM Numeros");
    const RangeCase cases[] = {
        {"UPDATE Numeros SET L = L * 2", 3349, 1},
        {"UPDATE Numeros SET I = I + I", 3349, 1},
        {"UPDATE Numeros SET B = B + B", 3349, 1},
        {"UPDATE Numeros SET S = S * 10", 3349, 1},
        {"UPDATE Numeros SET D = D + D", 3349, 1},
        {"UPDATE Numeros SET L = -L - L", 3349, 1},
        {"UPDATE Numeros SET I = Nz(I, 0) * 2", 3349, 1},
        {"INSERT INTO Numeros (Codigo, L) SELECT Codigo + 10, L * 2 FROM Numeros", 3349, 1},
        {"INSERT INTO Numeros (Codigo, I) SELECT Codigo + 10, I + I FROM Numeros", 3349, 1},
        {"INSERT INTO Numeros (Codigo, B) SELECT Codigo + 10, B + B FROM Numeros", 3349, 1},
        {"INSERT INTO Numeros (Codigo, L) SELECT Codigo + 10, I * I * I FROM Numeros", 3349, 1},
        {"INSERT INTO Numeros (Codigo, L) SELECT Codigo + 10, X FROM Dobro", 3349, 1},
        {"INSERT INTO Numeros (Codigo, I) SELECT 20, Sum(I) + Sum(I) FROM Numeros", 3349, 0},
        {"INSERT INTO Numeros (Codigo, L) SELECT 20, Sum(L) + Sum(L) FROM Numeros", 3349, 0},
        {"INSERT INTO Numeros (Codigo, L) VALUES (20, 2147483647 + 1)", 3349, 0},
        {"INSERT INTO Numeros (Codigo, I) VALUES (20, CInt(30000) + CInt(30000))", 3349, 0},
        {"SELECT Codigo, L * 2 AS X INTO Copia FROM Numeros", 3349, 1},
        {"SELECT Codigo, I + I AS X INTO Copia FROM Numeros", 3349, 1},
        {"SELECT Codigo, B + B AS X INTO Copia FROM Numeros", 3349, 1},
        {"SELECT Sum(I) + Sum(I) AS X INTO Copia FROM Numeros", 3349, 0},
        {"INSERT INTO Numeros IN 'C:\\LOJA\\Outra.mdb' (Codigo, L) SELECT Codigo, L * 2 FROM Numeros", 3349, 1},
        {"UPDATE Numeros SET L = L \\ 2, I = I - 1, B = B - 100", 0, 2},
        {"INSERT INTO Numeros (Codigo, L) SELECT Codigo + 10, I + I FROM Numeros", 0, 2},
    };
    const std::string rows = "DELETE FROM Numeros;"
                             "INSERT INTO Numeros VALUES (1, 200, 30000, 2000000000, 3e38, 2000000),"
                             " (2, 101, 2, 3, 4, 36000);";
    // The values of Numeros and Copia in both files that leave their fields' ranges, as a stock
    // SQLite connection reads the files.
    const auto outOfRange = [&] {
        long count = 0;
        for (const char* file : {"Loja.mdb", "Outra.mdb"}) {
            const auto path = root.DriveC() / "LOJA" / file;
            for (const std::string& column : SqliteRows(path, "SELECT m.name || '.' || c.name || '.' || c.type FROM "
                                                              "sqlite_master m, pragma_table_info(m.name) c WHERE "
                                                              "m.name IN ('Numeros', 'Copia')")) {
                const auto dot = column.find('.'), last = column.rfind('.');
                const std::string range = RangeOf(column.substr(last + 1));
                if (range.empty()) continue;
                const std::string sql = "SELECT count(*) FROM " + column.substr(0, dot) + " WHERE " +
                                        column.substr(dot + 1, last - dot - 1) + " NOT " + range;
                count += std::stol(SqliteRows(path, sql).at(0));
            }
        }
        return count;
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.sql);
        for (const int options : {dbFailOnError, 0}) {
            Run("DROP TABLE Copia", 0);  // 3376 when there is none yet
            db.Close();
            Write("Loja.mdb", rows);
            Write("Outra.mdb", rows);
            db = engine.OpenDatabase("C:\\LOJA\\Loja.mdb");
            EXPECT_EQ(Run(c.sql, options), options == dbFailOnError ? c.number : 0) << options;
            EXPECT_EQ(outOfRange(), 0) << options;
            if (options == 0) {
                EXPECT_EQ(db.RecordsAffected(), c.rows);
            }
        }
    }
    // Read by a query, a number computed past its type's range is the number it is: never
    // wrapped to the type, never Null.
    const std::pair<const char*, const char*> reads[] = {
        {"SELECT I + I FROM Numeros WHERE Codigo = 1", "60000"},
        {"SELECT B + B FROM Numeros WHERE Codigo = 1", "400"},
        {"SELECT L * 2 FROM Numeros WHERE Codigo = 1", "4000000000"},
        {"SELECT Sum(I) + Sum(I) FROM Numeros", "60004"},
        {"SELECT Sum(I) FROM Numeros", "30002"},
        {"SELECT I - 1 FROM Numeros WHERE Codigo = 1", "29999"},
    };
    for (const auto& [sql, read] : reads) {
        for (const int type : {dbOpenSnapshot, dbOpenForwardOnly}) {
            Recordset rs = db.OpenRecordset(sql, type);
            EXPECT_EQ(rs(0).GetValue().ToText(), read) << sql;
        }
    }
}

}  // namespace
}  // namespace dao::sql::testing
