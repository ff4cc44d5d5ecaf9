// A copy into another file that meets a full drive inside a transaction: wherever SQLite ends the
// transaction on its own, nothing after it is written outside one. The consolidation drops a
// table and copies it again in one transaction; if the copy's tidying up, or any statement after
// the loss, ran in autocommit, the drop would be committed while the rollback undoes the rest.
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/dao/tests/fixture.h"
#include "platform/win/testing/full_drive.h"

namespace dao::testing {
namespace {

using win::testing::FullDriveMode;
using win::testing::FullDriveRun;
using win::testing::RunOnFullDrive;

constexpr int kOldRows = 300;
constexpr int kStoreRows = 3000;

class DaoFullDriveTest : public DaoTest {
protected:
    DaoFullDriveTest() {
        Database backup = Create("Backup.MDB");
        MakeTable(backup, "Status", {{"Numero", DataType::Long, 0}});
        AddRow(backup, "Status", {{"Numero", Value(1)}});
        FillVenda(backup, kOldRows);
        backup.Close();
        Database loja = Create("Loja.MDB");
        FillVenda(loja, kStoreRows);
        loja.Close();
    }

    static void FillVenda(const Database& db, int rows) {
        MakeTable(db, "Venda", {{"Numero", DataType::Long, 0}, {"Texto", DataType::Text, 200}});
        db.Execute("INSERT INTO Venda ( Numero, Texto ) VALUES ( 1, '" + std::string(150, 'v') + "' )");
        for (int n = 1; n < rows; n *= 2) {
            db.Execute("INSERT INTO Venda ( Numero, Texto ) SELECT Numero + " + std::to_string(n) + ", Texto FROM Venda");
        }
        db.Execute("DELETE FROM Venda WHERE Numero > " + std::to_string(rows));
    }

    // In a transaction: Venda of Backup.MDB dropped and copied again from Loja.MDB, then a
    // structure change and a row; the numbers each raised, and what the transaction lost.
    std::string DropAndCopyAgain() {
        Database backup = engine_.OpenDatabase(Path("Backup.MDB"));
        Database loja = engine_.OpenDatabase(Path("Loja.MDB"));
        engine_.BeginTrans();
        const long dropVenda = ErrorNumberOf([&] { backup.Execute("DROP TABLE Venda"); });
        const long copy = ErrorNumberOf([&] {
            loja.Execute("SELECT Venda.* INTO Venda IN '" + Path("Backup.MDB") + "' FROM Venda");
        });
        const long lost = engine_.TransactionLost();
        const long drop = ErrorNumberOf([&] { backup.Execute("DROP TABLE Status"); });
        const long create = ErrorNumberOf([&] { MakeTable(backup, "Nova", {{"Numero", DataType::Long, 0}}); });
        const long row = ErrorNumberOf([&] { AddRow(backup, "Status", {{"Numero", Value(2)}}); });
        const long rollback = ErrorNumberOf([&] { engine_.Rollback(); });
        backup.Close();
        loja.Close();
        return "drop Venda " + std::to_string(dropVenda) + " copy " + std::to_string(copy) + " lost " + std::to_string(lost) + " drop " + std::to_string(drop) +
               " create " + std::to_string(create) + " row " + std::to_string(row) + " rollback " +
               std::to_string(rollback);
    }

    // The rows of a table of Backup.MDB; -1 when the table is gone.
    long Rows(const std::string& table) {
        DBEngine reader;
        Database db = reader.OpenDatabase(Path("Backup.MDB"));
        long rows = -1;
        for (int t = 0; t < db.TableDefs().Count(); ++t) {
            if (db.TableDefs().Item(t).Name() == table) rows = db.TableDefs().Item(t).RecordCount();
        }
        db.Close();
        return rows;
    }
};

// Every depth of room from none to past what the copy needs, 8 KiB apart: the drop and the copy
// raise 3026 or nothing; once the transaction is lost, every statement after it (a drop, a new table, a row)
// raises 3026 too; and after the rollback Backup.MDB holds its tables as before, Venda whole.
TEST_F(DaoFullDriveTest, AfterATransactionLostOnAFullDriveNothingIsWrittenOutsideIt) {
    FullDriveMode mode = FullDriveMode::Tmpfs;
    int lostAt = 0;
    for (int kib = 0; kib <= 400; kib += 8) {
        SCOPED_TRACE(std::to_string(kib) + " KiB of room");
        const auto room = static_cast<std::uintmax_t>(kib) * 1024;
        FullDriveRun run = RunOnFullDrive(mode, root_.DriveC() / "Dados", room, [this] { return DropAndCopyAgain(); });
        if (!run.skipped.empty() && mode == FullDriveMode::Tmpfs) {
            std::cout << "no small drive can be mounted here (" << run.skipped << "): the files' size is limited instead\n";
            mode = FullDriveMode::FileSizeLimit;
            run = RunOnFullDrive(mode, root_.DriveC() / "Dados", room, [this] { return DropAndCopyAgain(); });
        }
        ASSERT_EQ(run.skipped, "");
        const bool lost = run.report.find("lost 3026") != std::string::npos;
        lostAt += lost;
        if (lost) {
            EXPECT_EQ(run.report.substr(run.report.find(" lost ")), " lost 3026 drop 3026 create 3026 row 3026 rollback 0");
        }
        // A drop that found no room left Venda in place, where the copy then finds it (3010).
        EXPECT_TRUE(run.report.starts_with("drop Venda 0 copy 0 ") || run.report.starts_with("drop Venda 0 copy 3026 ") ||
                    run.report.starts_with("drop Venda 3026 copy 3010 "))
            << run.report;
        EXPECT_EQ(Rows("Venda"), kOldRows) << run.report;
        EXPECT_EQ(Rows("Status"), 1) << run.report;
        EXPECT_EQ(Rows("Nova"), -1) << run.report;
    }
    // The sweep meets the loss itself, not only failures SQLite undid by the statement.
    EXPECT_GT(lostAt, 0);
    std::cout << "depths where SQLite ended the transaction: " << lostAt << " of 51\n";
}

}  // namespace
}  // namespace dao::testing
