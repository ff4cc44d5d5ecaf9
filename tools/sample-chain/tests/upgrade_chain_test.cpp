// A log-in upgrade of every store of the sample chain: nothing reported, every repaired index, the
// write-off relation and rows and the Null defaults in place, and the next log-in stops at the gate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/app.h"
#include "platform/forms/services.h"
#include "platform/win/paths.h"
#include "platform/win/testing/temp_machine_root.h"
#include "report/core/connections.h"
#include "report/core/state.h"
#include "report/upgrade/progress.h"
#include "report/upgrade/upgrade.h"
#include "tools/sample-chain/chain.h"
#include "tools/sample-chain/tests/shared_chains.h"

namespace sample_chain {
namespace {

// The suite shares one machine root holding a copy of the plain sample chain, while each test owns
// its message boxes and progress window. Every store's run is then observed through boxes_,
// window_ and the ERRO.TXT of the working folder.
class UpgradeChainTest : public ::testing::Test {
protected:
    // The chain is copied once per suite, after the root exists, since CopyChain writes into
    // root_->Root(); every test of the suite therefore sees the stores as earlier tests left them.
    static void SetUpTestSuite() {
        const std::filesystem::path chain = testing::PlainChain();
        root_ = std::make_unique<win::testing::TempMachineRoot>();
        testing::CopyChain(chain, root_->Root());
    }
    static void TearDownTestSuite() { root_.reset(); }

    void SetUp() override {
        forms::InstallMessageBoxes(&boxes_);
        report::ProgramHooks().upgradeWindow = &window_;
        // The working folder is switched before ERRO.TXT is removed, so the log cleared here is
        // the same relative file ErrorLog reads later.
        std::filesystem::current_path(root_->MakeFolder("cwd"));
        std::filesystem::remove("ERRO.TXT");
        report::SetProgramFolder("C:\\REPORT");
        report::upgrade::InstallUpgrade();
        report::ProgramHooks().runUpgrade = report::upgrade::AtualizarBD;
    }
    // The hooks set in SetUp point at boxes_ and window_, which die with the fixture, so they are
    // detached here before the application is reset.
    void TearDown() override {
        report::upgrade::ResetUpgradeState();
        report::upgrade::InstalledUpgradeSteps() = {};
        report::ResetProgramState();
        report::SetProgramFolder({});
        report::ProgramHooks().upgradeWindow = nullptr;
        forms::InstallMessageBoxes(nullptr);
        forms::App().ResetForTests();
    }

    // When the file does not exist the stream reads nothing and the result is "", so a missing log
    // and an empty log both count as nothing reported.
    static std::string ErrorLog() {
        std::ifstream log("ERRO.TXT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }

    // The query must name its single result column n, as in "SELECT Count(*) AS n FROM Produto",
    // and runs on the store database currently held by BancoProdutoLoja; the snapshot is closed
    // before the count is returned.
    static long Count(const std::string& sql) {
        dao::Recordset rs = report::BancoProdutoLoja->OpenRecordset(sql, dao::dbOpenSnapshot);
        const long n = rs("n").GetValue().ToLong();
        rs.Close();
        return n;
    }

    static std::unique_ptr<win::testing::TempMachineRoot> root_;
    forms::ScriptedMessageBoxes boxes_;
    report::upgrade::RecordingUpgradeWindow window_;
};

std::unique_ptr<win::testing::TempMachineRoot> UpgradeChainTest::root_;

// Each iteration resets the upgrade state, closes the database, removes the log and clears the
// shown boxes at its end, so one store's results cannot leak into the next store's checks.
TEST_F(UpgradeChainTest, EveryStoreUpgradesCleanlyAndThenStopsAtTheGate) {
    for (const Store& store : Stores()) {
        report::PastaDados = store.folder;
        report::BancoProdutoLoja.Set(report::ProgramEngine().OpenDatabase(
            store.folder + "\\Produto.MDB", false, false, report::ConnectLoja(store.folder, "\\Produto.MDB")));
        report::upgrade::AtualizarBD();
        EXPECT_EQ(ErrorLog(), "") << store.code;
        EXPECT_TRUE(boxes_.shown.empty()) << store.code << ": " << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
        const dao::Database& p = *report::BancoProdutoLoja;
        // The whole attribute value is compared, so any extra or missing flag on the repaired
        // relation fails the check.
        EXPECT_EQ(p.Relations().Item("ItensTransEntBaixa").Attributes(), 4352) << store.code;
        for (const auto& [table, index] : {std::pair{"Venda", "IndConcluidoMaquina"}, {"TransSai", "IndConcluidoMaquina"},
                                           {"ItensTransEntBaixa", "IndTransEntBaixa"}, {"Transportadora", "IndCodTrans"},
                                           {"Itens TransEnt", "IndCodigoEAN"}, {"Produto", "IndCodigoEAN"}}) {
            // A missing name makes Item throw, so this is the presence check for each repaired
            // index.
            EXPECT_NO_THROW(p.TableDefs().Item(table).Indexes().Item(index)) << store.code << " " << table;
        }
        // No Null left in these columns shows the upgrade wrote the defaults into every existing
        // row.
        EXPECT_EQ(Count("SELECT Count(*) AS n FROM Produto WHERE ProdutoFornecedor Is Null"), 0) << store.code;
        EXPECT_EQ(Count("SELECT Count(*) AS n FROM [Itens TransEnt] WHERE QtdePorVolume Is Null"), 0) << store.code;
        // The next log-in stops at the gate: nothing shown, nothing written.
        window_.ClearList();
        report::upgrade::AtualizarBD();
        EXPECT_TRUE(window_.lines.empty()) << store.code;
        report::upgrade::ResetUpgradeState();
        report::CloseIfOpen(report::BancoProdutoLoja);
        std::filesystem::remove("ERRO.TXT");
        boxes_.shown.clear();
    }
}

#ifdef ZMTEXT_OCX_PATH
// The shared chain is built into an empty folder, as scripts/run builds one into a new machine root:
// copied into a root without a WINDOWS folder, a store's control file deploys into
// C:\WINDOWS\SYSTEM at the first log-in, without "Path not found".
TEST_F(UpgradeChainTest, AControlFileDeploysIntoAChainBuiltInAFreshRoot) {
    // The WINDOWS folder is removed after the root is made, so the deployment must create
    // C:\WINDOWS\SYSTEM itself.
    win::testing::TempMachineRoot fresh;
    std::filesystem::remove_all(fresh.DriveC() / "WINDOWS");
    testing::CopyChain(testing::PlainChain(), fresh.Root());
    const Store& store = Stores().front();
    std::filesystem::copy_file(ZMTEXT_OCX_PATH, win::HostPath(store.folder + "\\ZMTEXT32.OCX"));
    report::PastaDados = store.folder;
    report::upgrade::RegistraArquivo();
    EXPECT_TRUE(boxes_.shown.empty()) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
    // Exactly these two lines, in this order, so any further progress line also fails the test.
    EXPECT_EQ(window_.lines, (std::vector<std::string>{"Registrando Arquivos ......", "Registrando ZMTEXT32.OCX...OK"}));
    EXPECT_TRUE(std::filesystem::is_regular_file(fresh.DriveC() / "WINDOWS" / "SYSTEM" / "ZMTEXT32.OCX"));
    EXPECT_EQ(ErrorLog(), "");
}
#endif

}  // namespace
}  // namespace sample_chain
