// A file of the engine's that another program switched to WAL mode: once nothing else has it open
// every open takes it back to rollback journalling with the log's commits in it; while another
// program holds it, every operation refuses it with 3051 naming it (never 3343: it is not damaged)
// and leaves it as it is.
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/dao/tests/fixture.h"
#include "platform/win/testing/other_program.h"

namespace dao::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProduto = "C:\\Dados\\Produto.MDB";
constexpr int kEngineRows = 10;
constexpr int kOtherRows = 5;

class WalTest : public DaoTest {
protected:
    WalTest() {
        Database db = Create("Produto.MDB");
        MakeTable(db, "Venda", {{"Numero", DataType::Long, 0}});
        for (int n = 1; n <= kEngineRows; ++n) AddRow(db, "Venda", {{"Numero", Value::Long(n)}});
        db.Close();
        fs::copy_file(Host("Produto.MDB"), root_.Root() / "Produto.made");
    }

    // The data folder holding only the file as the engine made it.
    void StartAgain() const {
        for (const auto& entry : fs::directory_iterator(Host(""))) fs::remove(entry.path());
        fs::copy_file(root_.Root() / "Produto.made", Host("Produto.MDB"));
    }

    // What another program does: the file switched to WAL and rows committed into its log. The
    // connection stays open (the child then holds the file) unless `close`.
    win::testing::OtherProgram::Step WriteInWal(bool close) const {
        const fs::path path = Host("Produto.MDB");
        return [path, close] {
            sqlite3* raw = nullptr;
            if (sqlite3_open(path.c_str(), &raw) != SQLITE_OK) return false;
            std::string sql = "PRAGMA journal_mode=WAL;";
            for (int n = 1; n <= kOtherRows; ++n) sql += "INSERT INTO Venda (Numero) VALUES (" + std::to_string(100 + n) + ");";
            if (sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
            if (close) sqlite3_close(raw);
            return true;
        };
    }

    // Header bytes 18 and 19: 1 for a rollback journal, 2 for WAL.
    int JournalMode() const {
        std::ifstream in(Host("Produto.MDB"), std::ios::binary);
        std::string header(20, '\0');
        in.read(header.data(), 20);
        return header[18] == header[19] ? header[18] : -1;
    }

    std::vector<std::string> Neighbours() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Host(""))) {
            const std::string name = entry.path().filename().string();
            if (name != "Produto.MDB") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

struct Operation {
    const char* what;
    std::function<long(const DBEngine&)> rows;   // runs the operation, then counts Venda's rows
};

const std::vector<Operation>& Operations() {
    static const std::vector<Operation> operations = {
        {"shared open", [](const DBEngine& e) { return e.OpenDatabase(kProduto).TableDefs().Item("Venda").RecordCount(); }},
        {"exclusive open", [](const DBEngine& e) {
             return e.OpenDatabase(kProduto, true, false, "").TableDefs().Item("Venda").RecordCount();
         }},
        {"read-only open", [](const DBEngine& e) {
             return e.OpenDatabase(kProduto, false, true, "").TableDefs().Item("Venda").RecordCount();
         }},
        {"repair", [](const DBEngine& e) {
             e.RepairDatabase(kProduto);
             return e.OpenDatabase(kProduto).TableDefs().Item("Venda").RecordCount();
         }},
    };
    return operations;
}

TEST_F(WalTest, AFileAnotherProgramLeftInWalIsTakenBackWithTheCommitsOfItsLog) {
    const struct {
        const char* how;
        bool close;              // the other program closed the file before it ended
        const char* neighbours;  // what it left beside the file
    } cases[] = {
        {"ended without closing the file", false, "Produto.MDB-shm Produto.MDB-wal"},
        {"closed the file and ended", true, ""},
    };
    for (const auto& left : cases) {
        for (const Operation& operation : Operations()) {
            SCOPED_TRACE(std::string(left.how) + ", " + operation.what);
            StartAgain();
            win::testing::OtherProgram other({WriteInWal(left.close)});
            ASSERT_TRUE(other.Next());
            other.End();
            ASSERT_EQ(JournalMode(), 2);
            std::string neighbours;
            for (const std::string& name : Neighbours()) neighbours += (neighbours.empty() ? "" : " ") + name;
            ASSERT_EQ(neighbours, left.neighbours);

            long rows = 0;
            EXPECT_EQ(ErrorNumberOf([&] { rows = operation.rows(engine_); }), 0);
            EXPECT_EQ(rows, kEngineRows + kOtherRows);
            EXPECT_EQ(JournalMode(), 1);
            EXPECT_EQ(Neighbours(), std::vector<std::string>{}) << "the log and its index are gone";
        }
    }
}

TEST_F(WalTest, AFileAnotherProgramHoldsInWalIsRefusedWith3051AndLeftAsItIs) {
    win::testing::OtherProgram other({WriteInWal(false)});
    ASSERT_TRUE(other.Next());
    const std::vector<std::string> held = Neighbours();
    ASSERT_EQ(held, (std::vector<std::string>{"Produto.MDB-shm", "Produto.MDB-wal"}));
    for (const Operation& operation : Operations()) {
        SCOPED_TRACE(operation.what);
        try {
            operation.rows(engine_);
            ADD_FAILURE() << "the file was used";
        } catch (const win::RuntimeError& error) {
            EXPECT_EQ(error.Number(), 3051);
            EXPECT_EQ(error.Description(),
                      "The database engine cannot open the file 'C:\\Dados\\Produto.MDB'. It is already opened "
                      "exclusively by another user, or you need permission to view its data.");
        }
        EXPECT_EQ(JournalMode(), 2);
        EXPECT_EQ(Neighbours(), held);
    }
    // Once the other program has let go, the next open takes the file back.
    other.End();
    EXPECT_EQ(engine_.OpenDatabase(kProduto).TableDefs().Item("Venda").RecordCount(), kEngineRows + kOtherRows);
    EXPECT_EQ(JournalMode(), 1);
}

}  // namespace
}  // namespace dao::testing
