// Opening and closing the two sets, the postal-code database, the repair of a damaged file and the
// call of the upgrade at log-in.
#include "report/core/connections.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/win/testing/other_program.h"
#include "report/core/tests/support/core_fixture.h"

namespace report::testing {
namespace {

// The two repair boxes, compared in full, so their "\r\r" separator and trailing " !" must stay
// exactly as written.
const char* const kDamaged = "Banco de Dados Danificado !\r\rPressione Enter Para Corrigir !";
const char* const kRepaired = "Banco de Dados Corrigido !";

class ConnectionsTest : public CoreTest {
protected:
    // Sets the log-in values before opening the data-folder set, in the order a log-in follows.
    void LogInAs(std::int32_t user) {
        PastaDados = kData;
        CodUsuarioAtual = user;
        AbrirBDLoja();
    }
    // The program's end is seen as an end request on the application; the test process itself goes
    // on.
    static bool Ended() { return forms::App().EndRequested(); }
};

TEST_F(ConnectionsTest, ConnectStringsAreExact) {
    // The file name carries its own leading backslash and is appended to the folder as given; the
    // store strings keep a blank after "DATABASE=", which the postal string lacks, and only the
    // postal string ends in ";".
    EXPECT_EQ(ConnectLoja("C:\\REPORT", "\\Produto.MDB"), ";DATABASE= C:\\REPORT\\Produto.MDB;PWD=TORPAL");
    EXPECT_EQ(ConnectLoja("F:\\LOJA01", "\\Bd2.MDB"), ";DATABASE= F:\\LOJA01\\Bd2.MDB;PWD=TORPAL");
    EXPECT_EQ(ConnectCep("C:\\REPORT"), ";DATABASE=C:\\REPORT\\dbkvt.mdb;PWD=wkrtHOLAM1975;");
}

// Without BuildPostal there is no dbkvt.mdb; start-up still succeeds, silently, with CepAberto
// false.
TEST_F(ConnectionsTest, StartUpWithoutPostalDatabaseOpensTheProgramSetOnly) {
    AbrirBD();
    EXPECT_FALSE(Ended());
    EXPECT_TRUE(BancoProduto.IsOpen());
    EXPECT_TRUE(BancoBD2.IsOpen());
    EXPECT_FALSE(CepAberto);
    EXPECT_FALSE(BancoCep.IsOpen());
    // Bd2.MDB is the last file named, so it is opened after Produto.MDB.
    EXPECT_EQ(CaminhoBanco, "C:\\REPORT\\Bd2.MDB");
    EXPECT_EQ(BancoProduto->TableDefs().Item("Loja").Name(), "Loja");
    EXPECT_TRUE(boxes_.shown.empty());
    // With only the program set open, closing the data-folder set raises nothing and touches
    // nothing else.
    EXPECT_EQ(ErrorNumberOf([] { FecharBDLoja(); }), 0) << "closes only the (unopened) data-folder set";
    EXPECT_TRUE(BancoProduto.IsOpen());
}

TEST_F(ConnectionsTest, StartUpWithPostalDatabaseOpensItsNineRecordsets) {
    BuildPostal();
    AbrirBD();
    ASSERT_FALSE(Ended()) << ErrorLog();
    EXPECT_TRUE(CepAberto);
    // Each postal recordset paired with the index it must be left on after AbrirBD.
    const std::pair<RecordsetHandle*, const char*> indexes[] = {
        {&TabelaCep, "idx_cep"},         {&TabelaLocalidadeCep, "idx_cep_loc"}, {&TabelaLocalidade, "pk_log_loc"},
        {&TabelaLogradouroCep, "idx_cep_log"}, {&TabelaBairro, "pk_log_bai"}, {&TabelaCpc, "idx_cep_cpc"},
        {&TabelaGrandeUsuario, "idx_cep_gru"}, {&TabelaUnidOper, "idx_cep_uop"}, {&TabelaLogradouroUf, "idx_log_uf1"},
    };
    for (const auto& [handle, index] : indexes) EXPECT_EQ((*handle)->Index(), index);
    FecharBDLoja();
    EXPECT_FALSE(BancoCep.IsOpen());
    for (const auto& [handle, index] : indexes) EXPECT_FALSE(handle->IsOpen()) << index;
    // Closing does not clear the flag; only the next AbrirBD sets it again.
    EXPECT_TRUE(CepAberto) << "keeps its value until the next AbrirBD";
    EXPECT_EQ(ErrorNumberOf([] { FecharBDLoja(); }), 0);
    AbrirBD();
    EXPECT_TRUE(BancoCep.IsOpen()) << "the catalogue's close reopens the postal set";
}

TEST_F(ConnectionsTest, PostalDatabaseLackingATableIsReportedAndEndsTheProgram) {
    // Each pass rebuilds dbkvt.mdb without one table; the resets at the end of the pass clear the
    // end request, the boxes and the log, so the next pass starts clean.
    for (const char* table : {"LOG_CEP", "LOG_LOGRADOURO", "LOG_UNID_OPER"}) {
        SCOPED_TRACE(table);
        std::filesystem::remove(Host("C:\\REPORT\\dbkvt.mdb"));
        BuildPostal(table);
        AbrirBD();
        EXPECT_TRUE(Ended());
        EXPECT_FALSE(CepAberto);
        EXPECT_FALSE(BancoCep.IsOpen()) << "no half-opened postal set stays behind";
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_NE(boxes_.shown[0].text.find("Rotina -> AbrirBD"), std::string::npos);
        // The number is the engine's for a table it cannot open as a table.
        EXPECT_NE(ErrorLog().find(" Tela -> Geral AbrirBD "), std::string::npos) << ErrorLog();
        ResetProgramState();
        forms::App().ResetForTests();
        boxes_.shown.clear();
        std::filesystem::remove("ERRO.TXT");
    }
}

TEST_F(ConnectionsTest, MissingFileIsReportedAndEndsTheProgram) {
    // Unlike a damaged file, a missing file gets no repair offer: one beep and a log line carrying
    // the engine's own number and text.
    std::filesystem::remove(Host("C:\\REPORT\\Bd2.MDB"));
    AbrirBD();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(beeps_.count, 1);
    EXPECT_NE(ErrorLog().find("Nro.: 3024 Tela -> Geral AbrirBD Could not find file"), std::string::npos) << ErrorLog();
}

// A damaged file of either set is repaired once, with the set's open handles closed first (a file
// cannot be repaired while it is open), and the set is opened again.
TEST_F(ConnectionsTest, DamagedFileIsRepairedOnceAndReopened) {
    struct Case {
        const char* pattern;
        bool dataSet;
    };
    // Two files of each set; the flag picks whether the failure comes at start-up or at log-in.
    for (const Case& row : {Case{"C:\\REPORT\\PRODUTO.MDB", false}, Case{"C:\\REPORT\\BD2.MDB", false},
                            Case{"F:\\LOJA01\\Produto.MDB", true}, Case{"F:\\LOJA01\\Bd2.MDB", true}}) {
        SCOPED_TRACE(row.pattern);
        // The fault strikes the first open of the file only, so the reopen after the repair
        // succeeds.
        dao::InjectFault(dao::jet::DatabaseNotRecognised, "OpenDatabase", row.pattern, 1);
        if (row.dataSet) LogInAs(1); else AbrirBD();
        EXPECT_FALSE(Ended()) << ErrorLog();
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kDamaged, kRepaired}));
        EXPECT_EQ(boxes_.shown[0].style, 48);
        EXPECT_EQ(boxes_.shown[0].title, "Mensagem");
        EXPECT_EQ(boxes_.shown[1].style, 0);
        EXPECT_EQ(boxes_.shown[1].title, "Mensagem");
        EXPECT_EQ(forms::App().MousePointer(), forms::pointer::Default);
        EXPECT_TRUE((row.dataSet ? BancoProdutoLoja : BancoProduto).IsOpen());
        EXPECT_TRUE((row.dataSet ? BancoBD2Loja : BancoBD2).IsOpen());
        // A repaired file leaves no log line.
        EXPECT_EQ(ErrorLog(), "");
        ResetProgramState();
        boxes_.shown.clear();
    }
}

// A sound store file another program switched to WAL mode: once that program let go of it the
// log-in goes on as with any store; while it holds it, one box names the file and the program ends,
// with no repair offered.
TEST_F(ConnectionsTest, AStoreFileAnotherProgramKeepsInWalIsNeverOfferedForRepair) {
    const std::filesystem::path file = Host("F:\\LOJA01\\Produto.MDB");
    // Returns a step for the other program: it opens the file with SQLite, sets WAL mode and
    // writes user_version, and closes the connection only when asked.
    const auto writeInWal = [file](bool close) {
        return [file, close] {
            sqlite3* raw = nullptr;
            if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) return false;
            const bool ok = sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA user_version=7", nullptr, nullptr, nullptr) == SQLITE_OK;
            if (close) sqlite3_close(raw);
            return ok;
        };
    };
    // Byte 18 of an SQLite file header is the write version: 2 in WAL mode, 1 in rollback-journal
    // mode.
    const auto journalMode = [file] {
        std::ifstream in(file, std::ios::binary);
        std::string header(20, '\0');
        in.read(header.data(), 20);
        return static_cast<int>(header[18]);
    };
    const struct {
        const char* what;
        bool stillHeld;
        bool close;
    } rows[] = {
        {"left in WAL by a program that ended without closing it", false, false},
        {"left in WAL by a program that closed it", false, true},
        {"held in WAL by a program that runs", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The other program runs the one step; for the first two rows it then ends, holding the
        // file or not.
        win::testing::OtherProgram other({writeInWal(row.close)});
        ASSERT_TRUE(other.Next());
        if (!row.stillHeld) other.End();
        // Precondition of each row: the file is in WAL mode before the log-in starts.
        ASSERT_EQ(journalMode(), 2);
        LogInAs(1);
        if (row.stillHeld) {
            // The common report: one system box and its two log lines, naming the number, the
            // routine and the file; then the end.
            EXPECT_TRUE(Ended());
            ASSERT_EQ(boxes_.shown.size(), 1u);
            EXPECT_NE(boxes_.shown[0].text.find("Ocorreu um Erro de Sistema !"), std::string::npos) << boxes_.shown[0].text;
            EXPECT_NE(boxes_.shown[0].text.find("3051"), std::string::npos) << boxes_.shown[0].text;
            EXPECT_NE(boxes_.shown[0].text.find("F:\\LOJA01\\Produto.MDB"), std::string::npos) << boxes_.shown[0].text;
            EXPECT_NE(ErrorLog().find("Nro.: 3051 Tela -> Geral AbrirBDLoja"), std::string::npos) << ErrorLog();
            EXPECT_NE(ErrorLog().find("F:\\LOJA01\\Produto.MDB"), std::string::npos) << ErrorLog();
            EXPECT_EQ(journalMode(), 2) << "left as it is";
        } else {
            EXPECT_EQ(ErrorLog(), "");
            EXPECT_FALSE(Ended());
            EXPECT_TRUE(boxes_.shown.empty());
            EXPECT_TRUE(BancoProdutoLoja.IsOpen());
            // Opening the released file puts it back into rollback-journal mode.
            EXPECT_EQ(journalMode(), 1);
        }
        ResetProgramState();
        forms::App().ResetForTests();
        boxes_.shown.clear();
    }
}

TEST_F(ConnectionsTest, FileStillDamagedAfterItsRepairEndsTheProgram) {
    for (bool dataSet : {false, true}) {
        SCOPED_TRACE(dataSet);
        // The fault strikes the first two opens, so the open after the repair fails as well; the
        // "*" in the pattern stands for any text.
        dao::InjectFault(dao::jet::DatabaseNotRecognised, "OpenDatabase", dataSet ? "F:*\\Bd2.MDB" : "C:*\\Produto.MDB", 2);
        if (dataSet) LogInAs(1); else AbrirBD();
        EXPECT_TRUE(Ended());
        // The first box is the repair offer; the report comes third.
        ASSERT_EQ(boxes_.shown.size(), 3u) << "one repair offer, then the report";
        EXPECT_EQ(boxes_.shown[0].text, kDamaged);
        EXPECT_NE(boxes_.shown[2].text.find(dataSet ? "Rotina -> AbrirBDLoja" : "Rotina -> AbrirBD"), std::string::npos);
        EXPECT_NE(ErrorLog().find(dataSet ? "Nro.: 3343 Tela -> Geral AbrirBDLoja " : "Nro.: 3343 Tela -> Geral AbrirBD "),
                  std::string::npos);
        ResetProgramState();
        forms::App().ResetForTests();
        boxes_.shown.clear();
        std::filesystem::remove("ERRO.TXT");
    }
}

TEST_F(ConnectionsTest, FailedRepairShowsTheErrorBoxWithoutALogLineAndEnds) {
    // A file of junk bytes makes the repair itself fail.
    WriteJunk("F:\\LOJA01\\Bd2.MDB");
    LogInAs(1);
    EXPECT_TRUE(Ended());
    ASSERT_EQ(boxes_.shown.size(), 2u);
    EXPECT_EQ(boxes_.shown[0].text, kDamaged);
    // The repair reports its own error under the routine RepararBD, not under AbrirBDLoja.
    EXPECT_NE(boxes_.shown[1].text.find("Número: 3343\r\n\r\nTela     -> Geral\r\nRotina -> RepararBD"), std::string::npos)
        << boxes_.shown[1].text;
    EXPECT_EQ(boxes_.shown[1].style, 0);
    EXPECT_EQ(boxes_.shown[1].title, forms::App().Title()) << "no title of its own";
    EXPECT_EQ(beeps_.count, 1);
    EXPECT_EQ(ErrorLog(), "") << "the repair's own report writes no log line";
    EXPECT_EQ(forms::App().MousePointer(), forms::pointer::Default);
}

// An empty Produto.MDB, or another program's SQLite file under that name, is offered for repair;
// the repair cannot make it a usable database, so the user sees the repair's error instead of the
// repaired message, the file stays exactly as it was, and the program ends through its trap.
TEST_F(ConnectionsTest, AFileTheRepairCannotMakeUsableIsReportedAndNeverCalledRepaired) {
    // Opening with trunc creates the file, or empties it, leaving zero bytes.
    const auto zeroBytes = [](const std::filesystem::path& file) { std::ofstream(file, std::ios::binary | std::ios::trunc); };
    // Writes a valid SQLite file holding one table, Produto, in place of the database.
    const auto otherProgram = [](const std::filesystem::path& file) {
        std::filesystem::remove(file);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, "CREATE TABLE Produto (Codigo INTEGER, Nome TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    };
    struct Case {
        const char* what;
        bool dataSet;
        std::function<void(const std::filesystem::path&)> write;
    };
    const Case rows[] = {
        {"zero-byte file in the program folder", false, zeroBytes},
        {"zero-byte file in the store folder", true, zeroBytes},
        {"another program's file in the program folder", false, otherProgram},
        {"another program's file in the store folder", true, otherProgram},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string folder = row.dataSet ? kData : kProgram;
        const auto file = Host(folder + "\\Produto.MDB");
        row.write(file);
        std::ifstream in(file, std::ios::binary);
        // The file's bytes before the run, compared afterwards to show the failed repair changed
        // nothing.
        const std::string before(std::istreambuf_iterator<char>(in), {});
        if (row.dataSet) LogInAs(1); else AbrirBD();
        EXPECT_TRUE(Ended());
        ASSERT_EQ(boxes_.shown.size(), 2u) << "the repair offer, then the repair's error; never the repaired message";
        EXPECT_EQ(boxes_.shown[0].text, kDamaged);
        // The engine's message names the file as PRODUTO.MDB in upper case, under the folder as
        // given.
        EXPECT_NE(boxes_.shown[1].text.find("Unrecognized database format '" + folder + "\\PRODUTO.MDB'.\r\n"
                                            "Número: 3343\r\n\r\nTela     -> Geral\r\nRotina -> RepararBD"),
                  std::string::npos)
            << boxes_.shown[1].text;
        EXPECT_EQ(ErrorLog(), "");
        EXPECT_EQ(forms::App().MousePointer(), forms::pointer::Default);
        std::ifstream after(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before) << "the file is left as it was";
        ResetProgramState();
        forms::App().ResetForTests();
        boxes_.shown.clear();
    }
}

TEST_F(ConnectionsTest, DamageTheRepairDoesNotCoverEndsWithoutARepairOffer) {
    BuildPostal();
    // Damage to the postal file leads straight to the report: only one box is shown.
    dao::InjectFault(dao::jet::DatabaseNotRecognised, "OpenDatabase", "*\\dbkvt.mdb", -1);
    AbrirBD();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(boxes_.shown.size(), 1u) << "no repair offer for the postal-code file";
    EXPECT_NE(ErrorLog().find("Nro.: 3343 Tela -> Geral AbrirBD "), std::string::npos);
    ResetProgramState();
    forms::App().ResetForTests();
    boxes_.shown.clear();
    std::filesystem::remove("ERRO.TXT");

    // The upgrade raising the damaged-database error also gets no repair offer, and the error is
    // logged under AbrirBDLoja.
    ProgramHooks().runUpgrade = [] { dao::RaiseJet(dao::jet::DatabaseNotRecognised, "F:\\LOJA01\\Antigo.MDB"); };
    LogInAs(1);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(boxes_.shown.size(), 1u) << "no repair offer for a file of the upgrade";
    EXPECT_NE(ErrorLog().find("Nro.: 3343 Tela -> Geral AbrirBDLoja "), std::string::npos);
}

TEST_F(ConnectionsTest, LogInRunsTheUpgradeEveryTimeWithBothRecordsetsOpen) {
    {
        // User 7 is added to the store's Bd2.MDB, and the file is closed before any log-in opens
        // it.
        dao::Database bd2 = ProgramEngine().OpenDatabase("F:\\LOJA01\\Bd2.MDB", false, false, ";PWD=TORPAL");
        AddRow(bd2, "Usuario", {{"CodUsuario", dao::Value(7)}, {"Usuario", dao::Value("CAIXA")}});
        bd2.Close();
    }
    std::vector<std::string> seen;
    ProgramHooks().runUpgrade = [&] {
        ASSERT_TRUE(TabelaRelacao.IsOpen());
        ASSERT_TRUE(TabelaUsuario.IsOpen());
        EXPECT_EQ(TabelaUsuario->Index(), "IndCodUsuario");
        // Records the current user's name, or "(none)" when the seek on IndCodUsuario found no
        // row.
        seen.push_back(TabelaUsuario->NoMatch() ? "(none)" : (*TabelaUsuario)("Usuario").GetValue().ToText());
    };
    LogInAs(7);
    FecharBDLoja();
    // A user missing from Usuario still gets through the log-in: the upgrade runs again with no
    // current row.
    LogInAs(99);
    EXPECT_FALSE(Ended());
    EXPECT_EQ(seen, (std::vector<std::string>{"CAIXA", "(none)"}));
    EXPECT_EQ(CaminhoBanco, "F:\\LOJA01\\Bd2.MDB");
}

TEST_F(ConnectionsTest, LogInWithoutRightsTableIsReportedAndEnds) {
    // Without Relacao the log-in fails before the upgrade is reached, so the upgrade count stays
    // at 0.
    ProgramEngine().OpenDatabase("F:\\LOJA01\\Bd2.MDB", false, false, ";PWD=TORPAL").TableDefs().Delete("Relacao");
    int upgrades = 0;
    ProgramHooks().runUpgrade = [&] { ++upgrades; };
    LogInAs(1);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(upgrades, 0);
    EXPECT_NE(ErrorLog().find(" Tela -> Geral AbrirBDLoja "), std::string::npos) << ErrorLog();
}

// What a trap closes after its one report: the window's own first, while the store table and both
// sets are still open, then the store table, then the set the trap names.
TEST_F(ConnectionsTest, AReportedErrorClosesTheWindowsOwnFirstThenTheStoreTableThenItsSet) {
    struct Row {
        const char* what;
        bool tabelaLoja;
        void (*set)();
        bool storeTableOpen, programSetOpen, dataSetOpen;   // after the close
    };
    // The flag says whether the trap also closes the store table; set is the close routine for the
    // set the trap names; the last three values are what must be open afterwards.
    const Row rows[] = {
        {"the data-folder set", false, FecharBDLoja, true, true, false},
        {"the store table, then the data-folder set", true, FecharBDLoja, false, true, false},
        {"the store table, then the program-folder set", true, FecharBD, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AbrirBD();
        LogInAs(1);
        TabelaLoja.Set(BancoProdutoLoja->OpenRecordset("Loja", dao::dbOpenTable));
        std::string logWhileOwnCloses;
        std::vector<bool> openWhileOwnCloses;
        // The window's own close records the log and the open states at the moment it runs,
        // proving the report was already written and nothing had been closed yet.
        const TrapClose close{.own =
                                  [&] {
                                      logWhileOwnCloses = ErrorLog();
                                      openWhileOwnCloses = {TabelaLoja.IsOpen(), BancoProduto.IsOpen(),
                                                            BancoProdutoLoja.IsOpen()};
                                  },
                              .set = row.set,
                              .tabelaLoja = row.tabelaLoja};
        std::filesystem::remove("ERRO.TXT");
        // A made-up runtime error, reported under the window label "Query" and the routine
        // "BtnGravar".
        ReportAndClose(win::RuntimeError(3021, "No current record."), "Query", "BtnGravar", close);
        EXPECT_NE(logWhileOwnCloses.find("Tela -> Query BtnGravar"), std::string::npos) << logWhileOwnCloses;
        EXPECT_EQ(openWhileOwnCloses, (std::vector<bool>{true, true, true}));
        EXPECT_EQ(TabelaLoja.IsOpen(), row.storeTableOpen);
        EXPECT_EQ(BancoProduto.IsOpen(), row.programSetOpen);
        EXPECT_EQ(BancoProdutoLoja.IsOpen(), row.dataSetOpen);
        EXPECT_FALSE(Ended());
        // Closes whatever the trap left open, so the next pass starts with nothing open.
        CloseIfOpen(TabelaLoja);
        FecharBDLoja();
        FecharBD();
    }
}

TEST_F(ConnectionsTest, ClosingTwiceOrBeforeAnyOpenNeverRaises) {
    // Before any open, both closes return without raising.
    EXPECT_EQ(ErrorNumberOf([] { FecharBD(); }), 0);
    EXPECT_EQ(ErrorNumberOf([] { FecharBDLoja(); }), 0);
    AbrirBD();
    LogInAs(1);
    // A log-in-window recordset on the program set: FecharBD must close it too.
    TabelaUsuarioAcesso.Set(BancoBD2->OpenRecordset("Usuario", dao::dbOpenTable));
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(ErrorNumberOf([] { FecharBDLoja(); }), 0) << pass;
        EXPECT_EQ(ErrorNumberOf([] { FecharBD(); }), 0) << pass;
    }
    for (DatabaseHandle* db : {&BancoProduto, &BancoBD2, &BancoProdutoLoja, &BancoBD2Loja}) EXPECT_FALSE(db->IsOpen());
    EXPECT_FALSE(TabelaUsuarioAcesso.IsOpen());
    // After the close, using the handle raises error 91 and does not touch a dead database.
    EXPECT_EQ(ErrorNumberOf([] { BancoProdutoLoja->TableDefs(); }), 91) << "a closed handle is an unset object";
}

}  // namespace
}  // namespace report::testing
