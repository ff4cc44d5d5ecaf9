// A station whose program folder lists no user, over the sample chain: nobody logs in, the
// catalogue opens at once over the own store's data set (LOJA01, upgraded on the way), and every
// report of the catalogue runs as the user starts it, by clicks and keys on the focused widgets:
// Verificar, Executar (through the consolidation for the consolidated one) and the criterion
// builder's Executar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/grid/data_grid.h"
#include "platform/controls/report/com/report_control.h"
#include "platform/controls/report/report_preview.h"
#include "platform/controls/threed/threed.h"
#include "platform/forms/app.h"
#include "platform/forms/fileio.h"
#include "platform/forms/hosted.h"
#include "platform/forms/services.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/oledate.h"
#include "platform/win/paths.h"
#include "platform/win/testing/temp_machine_root.h"
#include "report/consolidation/consolidacao.h"
#include "report/consolidation/run.h"
#include "report/core/connections.h"
#include "report/core/state.h"
#include "report/core/windows.h"
#include "report/login/acesso.h"
#include "report/reports/fquery.h"
#include "report/reports/inicio.h"
#include "report/upgrade/upgrade.h"
#include "tools/sample-chain/tests/shared_chains.h"

namespace sample_chain {
namespace {

using report::reports::Inicio;

// Each test copies the shared plain chain into a machine root of its own and wires the program's
// subsystems together the way the program does. SetUp must run in the order shown: the copy first,
// then the library registration in that root, then the hooks, the clock and the emptied user
// table.
class NoUsersChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::CopyChain(testing::PlainChain(), root_.Root());
        // The control library is registered into this test's root; DllRegisterServer must return 0
        // (S_OK).
        library_ = win::Module::Load(win::WindowsPath(ZMTEXT_OCX_PATH));
        using Register = long (*)();
        ASSERT_TRUE(library_);
        ASSERT_EQ(reinterpret_cast<Register>(library_.Export("DllRegisterServer"))(), 0);
        // Message boxes are scripted: boxes_.answers supplies the replies and boxes_.shown records
        // each text.
        forms::InstallMessageBoxes(&boxes_);
        previous_ = std::filesystem::current_path();
        // A fresh working folder per test, so ERRO.TXT, which ErrorLog reads relative to it,
        // starts absent; TearDown restores previous_.
        std::filesystem::current_path(root_.MakeFolder("cwd"));
        report::SetProgramFolder("C:\\REPORT");
        report::upgrade::InstallUpgrade();
        report::ProgramHooks().runUpgrade = report::upgrade::AtualizarBD;
        report::reports::InstallReports();
        report::ProgramHooks().showCatalogue = [] { report::reports::InicioWindow().Show(); };
        report::consolidation::InstallConsolidation();
        report::ProgramHooks().showConsolidation = [] { report::consolidation::ConsolidationWindow().Show(); };
        // The clock is frozen at 10:47:05 on the day after Produto.MDB's file date. The chain
        // dates files one day back, so the log-in's clock question is not asked; for example, a
        // file dated 14 Mar gives 15 Mar.
        const double file = forms::FileDateTime("C:\\REPORT\\Produto.MDB");
        const win::CivilTime day = win::CivilFromOleDate(win::DatePart(file) + 1);
        clock_.Freeze({day.year, day.month, day.day, 10, 47, 5});
        win::InstallClock(&clock_);
        dao::Database bd2 = report::ProgramEngine().OpenDatabase("C:\\REPORT\\Bd2.MDB", false, false, ";PWD=TORPAL");
        // Emptying the program folder's user table is what makes this station have no users.
        bd2.Execute("DELETE FROM Usuario");
        bd2.Close();
    }

    void TearDown() override {
        // Open windows are dropped, then the log-in; pending events are run and unloaded windows
        // collected before the global state and hooks are reset. The clock and the working folder
        // are restored last.
        for (forms::Window* window : std::initializer_list<forms::Window*>{
                 &report::consolidation::ConsolidationWindow(), &report::reports::QueryWindow(),
                 &report::reports::InicioWindow()}) {
            if (window->IsLoaded()) window->Drop();
        }
        if (login_ && login_->IsLoaded()) login_->Drop();
        login_.reset();
        forms::DoEvents();
        forms::App().CollectUnloaded();
        report::consolidation::FecharConsolidacao();
        report::ResetWindowHooks();
        report::ProgramHooks().showCatalogue = nullptr;
        report::ProgramHooks().runUpgrade = nullptr;
        report::upgrade::ResetUpgradeState();
        report::ResetProgramState();
        report::SetProgramFolder({});
        forms::App().ResetForTests();
        forms::InstallMessageBoxes(nullptr);
        forms::InstallEventPump(nullptr);
        win::InstallClock(nullptr);
        std::filesystem::current_path(previous_);
    }

    static std::string ErrorLog() {
        // With no ERRO.TXT the stream fails and the result is empty, which the tests read as "no
        // error logged".
        std::ifstream log("ERRO.TXT", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }

    // All shown box texts joined by " | ", for failure messages.
    std::string Boxes() const {
        std::string texts;
        for (const auto& box : boxes_.shown) texts += box.text + " | ";
        return texts;
    }

    // The program's start: the log-in window, which opens the catalogue at once.
    Inicio& Start() {
        // The databases are opened before the log-in window is shown; processing events lets the
        // log-in open the catalogue on its own.
        report::AbrirBD();
        login_ = std::make_unique<report::login::Acesso>();
        login_->Show();
        QApplication::processEvents();
        Inicio& catalogue = report::reports::InicioWindow();
        EXPECT_TRUE(catalogue.IsLoaded());
        return catalogue;
    }

    static void Activate(forms::Window& window) {
        window.Widget()->activateWindow();
        QApplication::processEvents();
    }

    static void Click(controls::threed::Button3D& button) {
        // The click lands at the button's centre; DoEvents then runs the handlers it triggers.
        QTest::mouseClick(button.Widget(), Qt::LeftButton, {}, button.Widget()->rect().center());
        forms::DoEvents();
    }

    static void Press(Qt::Key key) {
        // Keys go to whichever widget has focus, as a user's keystrokes would.
        QTest::keyClick(QApplication::focusWidget(), key);
        QApplication::processEvents();
    }

    // A click on the catalogue's row `row`.
    static void ClickRow(Inicio& catalogue, int row) {
        auto* view = qobject_cast<QTableView*>(catalogue.TbRelatorios().Widget());
        ASSERT_NE(view, nullptr);
        // Clicks the centre of column 0 of the row. The assertion that follows makes sure the grid
        // has focus, so a later Return reaches it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        ASSERT_EQ(QApplication::focusWidget(), catalogue.TbRelatorios().Widget());
    }

    // The consolidation the consolidated report asks for: not everything, the first half of
    // January 2000 typed into the period's fields, Executar.
    void Consolidate() {
        // The first question is answered No, meaning not everything. Both dates are typed as
        // ddmmyyyy, each followed by Return to move focus. Yes confirms the run; the event pump is
        // installed only for the Executar click, and the window must close when the run is done.
        report::consolidation::Consolidacao& window = report::consolidation::ConsolidationWindow();
        ASSERT_TRUE(window.IsLoaded());
        ASSERT_NE(window.ZmData1(), nullptr);
        Activate(window);
        boxes_.answers = {forms::mb::No};
        Click(window.BtnConsolidar());
        ASSERT_EQ(QApplication::focusWidget(), window.ZmData1()->Widget());
        QTest::keyClicks(QApplication::focusWidget(), "01012000");
        Press(Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), "15012000");
        Press(Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), window.BtnExecutar().Widget());
        boxes_.answers = {forms::mb::Yes};
        forms::InstallEventPump(&pump_);
        Click(window.BtnExecutar());
        forms::InstallEventPump(nullptr);
        EXPECT_FALSE(window.IsLoaded());
    }

    // Null when no preview is open; each run must leave one.
    static controls::report::PreviewWindow* Preview() {
        return report::reports::InicioWindow().Report1().Printer().Preview();
    }

    win::testing::TempMachineRoot root_;
    win::Module library_;
    forms::ScriptedMessageBoxes boxes_;
    win::OffsetClock clock_;
    std::filesystem::path previous_;
    std::unique_ptr<report::login::Acesso> login_;
    forms::ScriptedEventPump pump_;
};

TEST_F(NoUsersChainTest, EveryReportRunsOverTheOwnStoreAndTheProgramGoesOn) {
    Inicio& catalogue = Start();
    ASSERT_TRUE(catalogue.IsLoaded());
    // With nobody logged in, the own store's folder becomes the data folder.
    EXPECT_EQ(report::PastaDados, "F:\\LOJA01");
    EXPECT_TRUE(report::NobodyLoggedIn);
    EXPECT_EQ(Boxes(), "");
    EXPECT_EQ(ErrorLog(), "");
    {
        // The store was upgraded on the way: it carries the program's version stamp.
        dao::Database loja01 = report::ProgramEngine().OpenDatabase("F:\\LOJA01\\Produto.MDB", false, true, ";PWD=TORPAL");
        dao::Recordset settings = loja01.OpenRecordset("UltimaVenda", dao::dbOpenTable);
        // The upgrade writes the program's version stamp, 1 Oct 2002, into UltimaVenda.Versao.
        EXPECT_EQ(settings("Versao").GetValue().ToDouble(), win::DateSerial(2002, 10, 1));
        settings.Close();
        loja01.Close();
    }
    auto* view = qobject_cast<QTableView*>(catalogue.TbRelatorios().Widget());
    ASSERT_EQ(view->model()->rowCount(), 6);

    enum class Way { Verificar, Executar, Builder };
    struct Row {
        int row;
        const char* code;
        Way way;
        int boxes;   // the questions the run asks (the consolidation's two)
    };
    // R003's Executar goes through the consolidation and so shows its two questions; R003, R004
    // and R005 have no builder run.
    const Row rows[] = {
        {0, "R001", Way::Verificar, 0}, {0, "R001", Way::Executar, 0}, {0, "R001", Way::Builder, 0},
        {1, "R002", Way::Verificar, 0}, {1, "R002", Way::Executar, 0}, {1, "R002", Way::Builder, 0},
        {2, "R003", Way::Verificar, 0}, {2, "R003", Way::Executar, 2},
        {3, "R004", Way::Verificar, 0}, {3, "R004", Way::Executar, 0},
        {4, "R005", Way::Verificar, 0}, {4, "R005", Way::Executar, 0},
        {5, "R006", Way::Verificar, 0}, {5, "R006", Way::Executar, 0}, {5, "R006", Way::Builder, 0},
    };
    for (const Row& row : rows) {
        const char* way = row.way == Way::Verificar ? " Verificar" : row.way == Way::Executar ? " Executar" : " builder";
        SCOPED_TRACE(std::string(row.code) + way);
        // Cleared so each run counts only the boxes it showed itself.
        boxes_.shown.clear();
        Activate(catalogue);
        ASSERT_NO_FATAL_FAILURE(ClickRow(catalogue, row.row));
        ASSERT_EQ(catalogue.CodAplicacaoAtual(), row.code);
        if (row.way == Way::Verificar) {
            Click(catalogue.BtnVerificar());
        } else {
            // Return on the selected row loads the saved criteria, after which the print button
            // must be visible.
            Press(Qt::Key_Return);   // the saved criteria
            ASSERT_TRUE(catalogue.BtnImprimir().Visible());
            if (row.way == Way::Executar) {
                Click(catalogue.BtnImprimir());
                if (row.boxes != 0) {
                    ASSERT_NO_FATAL_FAILURE(Consolidate());
                }
            } else {
                Click(catalogue.BtnCriterio());
                report::reports::FQuery& builder = report::reports::QueryWindow();
                ASSERT_TRUE(builder.IsLoaded()) << Boxes();
                Activate(builder);
                Click(builder.RunQueryButton());
                EXPECT_FALSE(builder.IsLoaded());
                Activate(catalogue);
            }
        }
        EXPECT_NE(Preview(), nullptr) << Boxes() << ErrorLog();
        EXPECT_EQ(static_cast<int>(boxes_.shown.size()), row.boxes) << Boxes();
        EXPECT_EQ(ErrorLog(), "");
        // The run must not have asked the program to end: the program goes on to the next row.
        ASSERT_FALSE(forms::App().EndRequested());
        ASSERT_TRUE(catalogue.IsLoaded());
        EXPECT_TRUE(report::BancoProdutoLoja.IsOpen());
        ASSERT_TRUE(catalogue.BtnFim().Visible());
        // Fim and ClosePreview return the catalogue to its list, so the next row starts without a
        // preview.
        Click(catalogue.BtnFim());
        catalogue.Report1().Printer().ClosePreview();
    }
}

}  // namespace
}  // namespace sample_chain
