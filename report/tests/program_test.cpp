// The program's windows together, over the sample chain, wired as the program's entry wires them:
// the log-in, its real upgrade of an older store, the catalogue, the consolidation. The user's
// keys and closes reach the focused widget through Qt at the yields of the long steps, as they do
// when a user presses keys while a step runs.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/grid/data_grid.h"
#include "platform/controls/report/com/report_control.h"
#include "platform/controls/threed/threed.h"
#include "platform/forms/datacontrol.h"
#include "platform/forms/hosted.h"
#include "platform/forms/services.h"
#include "platform/win/paths.h"
#include "platform/win/testing/temp_machine_root.h"
#include "report/consolidation/consolidacao.h"
#include "report/consolidation/tests/support/consolidation_fixture.h"
#include "report/core/connections.h"
#include "report/core/error_routine.h"
#include "report/core/hooks.h"
#include "report/core/state.h"
#include "report/core/windows.h"
#include "report/login/acesso.h"
#include "report/reports/fquery.h"
#include "report/reports/inicio.h"
#include "report/upgrade/upgrade.h"

namespace report {
namespace {

using consolidation::testing::ChainTest;

const char* const kStoreFiles[] = {"Produto.MDB", "Antigo.MDB", "Backup.MDB", "Modem.MDB", "Transfer.MDB"};

// Every table of the store's five databases: names, then rows (all their fields) as sorted text.
using StoreDigest = std::map<std::string, std::vector<std::string>>;

StoreDigest DigestOfStore(const std::string& folder) {
    dao::DBEngine engine;
    engine.SetBusyTimeout(0);
    StoreDigest digest;
    for (const char* file : kStoreFiles) {
        const std::string path = folder + "\\" + file;
        dao::Database db = engine.OpenDatabase(path, false, true, ";PWD=TORPAL");
        dao::TableDefs tables = db.TableDefs();
        for (int t = 0; t < tables.Count(); ++t) {
            const std::string name = tables(t).Name();
            std::vector<std::string>& rows = digest[std::string(file) + "/" + name];
            dao::Recordset rs = db.OpenRecordset("SELECT * FROM [" + name + "]", dao::dbOpenSnapshot);
            std::string fields;
            for (int f = 0; f < rs.Fields().Count(); ++f) fields += rs(f).Name() + "|";
            rows.push_back("fields: " + fields);
            for (; !rs.Eof(); rs.MoveNext()) {
                std::string row;
                for (int f = 0; f < rs.Fields().Count(); ++f) row += rs(f).GetValue().ToText() + "|";
                rows.push_back(row);
            }
            rs.Close();
            std::sort(rows.begin(), rows.end());
        }
        db.Close();
    }
    return digest;
}

class ProgramTest : public ChainTest {
protected:
    ProgramTest() {
        upgrade::InstallUpgrade();
        reports::InstallReports();
        consolidation::InstallConsolidation();
        Hooks& hooks = ProgramHooks();
        hooks.showLogin = [] { login::AcessoWindow().Show(); };
        hooks.runUpgrade = upgrade::AtualizarBD;
        hooks.showCatalogue = [this] {
            ++catalogueShown_;
            reports::InicioWindow().Show();
        };
        hooks.showConsolidation = [] { consolidation::ConsolidationWindow().Show(); };
        hooks.closeConsolidation = [] {
            if (consolidation::ConsolidationWindow().IsLoaded()) consolidation::ConsolidationWindow().Unload();
        };
        forms::InstallEventPump(&pump_);
        DateProgramDatabaseTheDayBefore();
        AbrirBD();
    }

    ~ProgramTest() override {
        // The catalogue's preview goes with it, as its unload closes it; the window object itself
        // outlives the test program's QApplication.
        if (reports::InicioWindow().IsLoaded()) reports::InicioWindow().Report1().Printer().ClosePreview();
        while (!forms::App().LoadedWindows().empty()) forms::App().LoadedWindows().back()->Drop();
        forms::DoEvents();
        forms::InstallEventPump(nullptr);
        FecharBDLoja();
        FecharBD();
        fresh_.reset();
        Hooks& hooks = ProgramHooks();
        hooks.showLogin = nullptr;
        hooks.runUpgrade = nullptr;
        ResetWindowHooks();
        upgrade::ResetUpgradeState();
    }

    // A fresh copy of the chain in a machine root of its own, as before any log-in.
    void MoveToAFreshChain() {
        FecharBDLoja();
        FecharBD();
        upgrade::ResetUpgradeState();
        fresh_.emplace();
        std::filesystem::copy(TemplateRoot(), fresh_->Root(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        DateProgramDatabaseTheDayBefore();
        AbrirBD();
        catalogueShown_ = 0;
        pump_.actions.clear();
    }

    // The copy of the chain is dated now; a day's work leaves the program's Produto.MDB dated the
    // day before, which the log-in's clock check takes for a right clock.
    static void DateProgramDatabaseTheDayBefore() {
        const std::filesystem::path produto = win::HostPath("C:\\REPORT\\Produto.MDB");
        std::filesystem::last_write_time(produto, std::filesystem::last_write_time(produto) - std::chrono::hours(24));
    }

    // What an undisturbed log-in leaves in the store; then a fresh chain for the test's own log-in.
    StoreDigest UndisturbedUpgrade() {
        LogIn();
        store_ = PastaDados;
        EXPECT_EQ(catalogueShown_, 1);
        while (!forms::App().LoadedWindows().empty()) forms::App().LoadedWindows().back()->Drop();
        FecharBDLoja();
        const StoreDigest digest = DigestOfStore(store_);
        MoveToAFreshChain();
        EXPECT_NE(DigestOfStore(store_), digest) << "the fresh store is as before its upgrade";
        return digest;
    }

    // Presses `key` on the widget that has the focus (the window's own widget when none has).
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr) focus = login::AcessoWindow().Widget();
        if (focus == nullptr) focus = QApplication::activeWindow();
        if (focus != nullptr) QTest::keyClick(focus, key, modifiers);
    }

    // The log-in by keys: Enter on the first store of the list, the password, Enter. The upgrade
    // runs inside the last Enter.
    void LogIn() {
        login::Acesso& w = login::AcessoWindow();
        w.Show();
        w.Widget()->activateWindow();
        QApplication::processEvents();
        w.TbLoja().SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NE(w.ZmSenha(), nullptr);
        ASSERT_TRUE(w.ZmSenha()->HasFocus());
        QTest::keyClicks(QApplication::focusWidget(), "admin");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        forms::DoEvents();
    }

    // `action` at every `every`-th yield, `times` times.
    void AtYields(int every, int times, const std::function<void()>& action) {
        for (int i = 1; i <= every * times; ++i) pump_.actions.push_back(i % every == 0 ? action : [] {});
    }

    static std::string ErrorLog() {
        std::ifstream log("ERRO.TXT");
        return std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    }

    forms::ScriptedEventPump pump_;
    int catalogueShown_ = 0;
    std::optional<win::testing::TempMachineRoot> fresh_;
    std::string store_;   // the data folder of the first store of the list, which the log-in opens
};

TEST_F(ProgramTest, EightEntersDuringTheUpgradeGiveOneLogInAndTheStoreOfAnUndisturbedOne) {
    const StoreDigest undisturbed = UndisturbedUpgrade();
    AtYields(7, 8, [] { Press(Qt::Key_Return); });
    LogIn();
    EXPECT_EQ(catalogueShown_, 1);
    EXPECT_FALSE(login::AcessoWindow().IsLoaded());
    EXPECT_TRUE(reports::InicioWindow().IsLoaded());
    EXPECT_TRUE(BancoProdutoLoja.IsOpen());
    EXPECT_TRUE(pump_.actions.empty()) << "the Enters came during the upgrade";
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
    EXPECT_EQ(ErrorLog(), "");
    FecharBDLoja();
    EXPECT_EQ(DigestOfStore(store_), undisturbed);
}

TEST_F(ProgramTest, ClosingTheLogInDuringTheUpgradeEndsTheProgramOnceTheUpgradeIsDone) {
    const StoreDigest undisturbed = UndisturbedUpgrade();
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"the close box", [] { login::AcessoWindow().Widget()->close(); }},
        {"Alt+F4", [] { Press(Qt::Key_F4, Qt::AltModifier); }},
    };
    for (const Case& c : cases) {
        bool stayedDuringUpgrade = true;
        AtYields(9, 3, [&] {
            c.close();
            stayedDuringUpgrade = stayedDuringUpgrade && login::AcessoWindow().IsLoaded();
        });
        LogIn();
        forms::DoEvents();
        EXPECT_TRUE(stayedDuringUpgrade) << c.how;
        EXPECT_EQ(catalogueShown_, 0) << c.how;
        EXPECT_TRUE(forms::App().LoadedWindows().empty()) << c.how << ": the program ends with its last window";
        EXPECT_FALSE(BancoProdutoLoja.IsOpen()) << c.how;
        EXPECT_TRUE(boxes_.shown.empty()) << c.how;
        EXPECT_EQ(ErrorLog(), "") << c.how;
        EXPECT_EQ(DigestOfStore(store_), undisturbed) << c.how;
        MoveToAFreshChain();
    }
}

// The catalogue after a log-in, with report `code` chosen and its criteria listed (Enter on the
// report, as a user chooses it).
void ChooseReport(const std::string& code) {
    reports::Inicio& inicio = reports::InicioWindow();
    ASSERT_TRUE(inicio.IsLoaded());
    inicio.Widget()->activateWindow();
    forms::DoEvents();
    for (int row = 0; inicio.CodAplicacaoAtual() != code; ++row) {
        ASSERT_LT(row, 20) << code;
        inicio.TbRelatorios().SetRow(row);
        forms::DoEvents();
    }
    inicio.TbRelatorios().SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(inicio.TbCriterio().HasFocus());
}

TEST_F(ProgramTest, LeavingTheCatalogueClosesTheConsolidationWindowOpenOnItsData) {
    struct Case {
        const char* how;
        std::function<void(reports::Inicio&)> leave;
    };
    const Case cases[] = {
        {"Sair", [](reports::Inicio& w) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);   // back to the report choice
             QTest::mouseClick(w.BtnSair().Widget(), Qt::LeftButton);
         }},
        {"Esc", [](reports::Inicio&) {
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"the close box", [](reports::Inicio& w) { w.Widget()->close(); }},
    };
    for (const Case& c : cases) {
        LogIn();
        ChooseReport("R003");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);   // the run: a consolidated report
        consolidation::Consolidacao& consolidacao = consolidation::ConsolidationWindow();
        ASSERT_TRUE(consolidacao.IsLoaded()) << c.how;
        reports::Inicio& inicio = reports::InicioWindow();
        inicio.Widget()->activateWindow();
        inicio.TbCriterio().SetFocus();
        forms::DoEvents();
        c.leave(inicio);
        forms::DoEvents();
        EXPECT_FALSE(inicio.IsLoaded()) << c.how;
        EXPECT_FALSE(consolidacao.IsLoaded()) << c.how << ": it worked on the catalogue's data";
        EXPECT_TRUE(boxes_.shown.empty()) << c.how << ": " << boxes_.shown.front().text;
        EXPECT_EQ(ErrorLog(), "") << c.how;
        while (!forms::App().LoadedWindows().empty()) forms::App().LoadedWindows().back()->Drop();
        forms::App().ResetForTests();
        SairPrograma.clear();
        MoveToAFreshChain();
    }
}

// A run's yields let the user's Enters through to the catalogue: none starts another run over it.
TEST_F(ProgramTest, EntersDuringAReportRunLeaveOneRun) {
    LogIn();
    ChooseReport("R002");
    AtYields(1, 6, [] { Press(Qt::Key_Return); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    forms::DoEvents();
    reports::Inicio& inicio = reports::InicioWindow();
    EXPECT_EQ(inicio.EmVisualizacao(), "S");
    EXPECT_TRUE(inicio.BtnFim().Visible());
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
    EXPECT_EQ(ErrorLog(), "");
}

// A station whose table Usuario is empty asks no password: the catalogue opens at once on the own
// store's data set (LOJA01, as a log-in into it opens it), every report listed, and Sair ends the
// program.
TEST_F(ProgramTest, AStationWithoutUsersOpensTheCatalogueAtOnce) {
    {
        dao::Database bd2 = OpenStore("C:\\REPORT\\Bd2.MDB");
        bd2.Execute("DELETE FROM Usuario");
        bd2.Close();
    }
    FecharBD();
    AbrirBD();
    login::AcessoWindow().Show();
    forms::DoEvents();
    reports::Inicio& inicio = reports::InicioWindow();
    EXPECT_EQ(catalogueShown_, 1);
    ASSERT_TRUE(inicio.IsLoaded());
    EXPECT_FALSE(login::AcessoWindow().IsLoaded());
    EXPECT_EQ(PastaDados, "F:\\LOJA01");
    EXPECT_TRUE(NobodyLoggedIn);
    EXPECT_EQ(inicio.DataRelatorios().Recordset().RecordCount(), 6);
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
    EXPECT_EQ(ErrorLog(), "");
    inicio.Widget()->activateWindow();
    QTest::mouseClick(inicio.BtnSair().Widget(), Qt::LeftButton);
    forms::DoEvents();
    EXPECT_TRUE(forms::App().EndRequested());
    EXPECT_EQ(catalogueShown_, 1) << "Sair does not open the catalogue again";
    EXPECT_TRUE(forms::App().LoadedWindows().empty());
}


// --- What no trap catches ---------------------------------------------------------------------

// The program's last guard at every event, installed as the program's entry installs it.
class ErrorGuardInstalled {
public:
    ErrorGuardInstalled() { InstallErrorGuard(); }
    ~ErrorGuardInstalled() { forms::InstallUntrappedErrorReport(nullptr); }
    ErrorGuardInstalled(const ErrorGuardInstalled&) = delete;
    ErrorGuardInstalled& operator=(const ErrorGuardInstalled&) = delete;
};

// How a row's control is worked: a click of the mouse, or its first row clicked and then Enter,
// or its first row double-clicked (a grid).
enum class Gesture { Click, RowThenEnter, RowDoubleClick };

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class ErrorGuardTest : public ProgramTest {
protected:
    // Every window dropped, the program's end forgotten, the program-folder set opened again: the
    // program as it starts, over the chain a first log-in has upgraded.
    void StartOver() {
        if (reports::InicioWindow().IsLoaded()) reports::InicioWindow().Report1().Printer().ClosePreview();
        while (!forms::App().LoadedWindows().empty()) forms::App().LoadedWindows().back()->Drop();
        forms::DoEvents();
        forms::App().ResetForTests();
        FecharBDLoja();
        FecharBD();
        // A day's work leaves the program's Produto.MDB dated the day before, whatever the last
        // log-in wrote.
        std::filesystem::last_write_time(win::HostPath("C:\\REPORT\\Produto.MDB"),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        AbrirBD();
        catalogueShown_ = 0;
        boxes_.shown.clear();
    }

    // The log-in by keys with `password` on the first store of the list.
    void LogInWith(const std::string& password) {
        login::Acesso& w = login::AcessoWindow();
        w.Show();
        w.Widget()->activateWindow();
        QApplication::processEvents();
        w.TbLoja().SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_NE(w.ZmSenha(), nullptr);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromStdString(password));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        forms::DoEvents();
    }

    static void ClickButtonOf(forms::Window& window, const std::string& name) {
        forms::Control* control = window.FindControl(name);
        ASSERT_NE(control, nullptr) << name;
        window.Widget()->activateWindow();
        QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, control->Widget()->rect().center());
        forms::DoEvents();
    }

    // Works `name` of `window` as the user does.
    static void Work(forms::Window& window, const std::string& name, Gesture gesture) {
        forms::Control* control = window.FindControl(name);
        ASSERT_NE(control, nullptr) << name;
        ASSERT_TRUE(control->Widget()->isVisible()) << name << " is not shown";
        window.Widget()->activateWindow();
        QApplication::processEvents();
        if (gesture == Gesture::Click) {
            QTest::mouseClick(control->Widget(), Qt::LeftButton, {}, control->Widget()->rect().center());
        } else {
            auto* view = qobject_cast<QAbstractItemView*>(control->Widget());
            ASSERT_NE(view, nullptr) << name;
            const QPoint row = view->model()->rowCount() > 0 ? view->visualRect(view->model()->index(0, 0)).center()
                                                             : view->viewport()->rect().center();
            if (gesture == Gesture::RowDoubleClick) {
                QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, row);
            } else {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view, Qt::Key_Return);
            }
        }
        forms::DoEvents();
    }
};

// The windows in the states where each of their buttons and grids is shown.
enum class Place { LogIn, Password, Catalogue, Search, Criteria, Preview, Builder, Consolidation };

// Every button and grid of the four windows, worked by real events with the data-folder set
// closed, as every trap of the catalogue leaves it: whatever a handler meets, its error is
// reported once (the box and one line in ERRO.TXT) and the program goes on.
TEST_F(ErrorGuardTest, NoHandlerEndsTheProgramWithTheDataSetClosed) {
    const ErrorGuardInstalled guard;
    LogIn();   // the chain's upgrade, once
    // A run's own trap (the report's run, the consolidation's) ends the program after its report,
    // on purpose; nothing else does.
    constexpr bool kEndsByItsTrap = true;
    struct Row {
        Place place;
        const char* control;
        Gesture gesture;
        bool endsByItsTrap = false;
    };
    const Row rows[] = {
        {Place::LogIn, "TbLoja", Gesture::RowThenEnter},
        {Place::LogIn, "TbLoja", Gesture::RowDoubleClick},
        {Place::Password, "BtnProcura", Gesture::Click},
        {Place::Catalogue, "BtnSelecionar", Gesture::Click},
        {Place::Catalogue, "BtnProcurar", Gesture::Click},
        {Place::Catalogue, "BtnVerificar", Gesture::Click, kEndsByItsTrap},
        {Place::Catalogue, "BtnSair", Gesture::Click},
        {Place::Catalogue, "TbRelatorios", Gesture::RowThenEnter},
        {Place::Search, "BtnProcura", Gesture::Click},
        {Place::Search, "BtnEsc", Gesture::Click},
        {Place::Criteria, "BtnCriterio", Gesture::Click},
        {Place::Criteria, "BtnImprimir", Gesture::Click, kEndsByItsTrap},
        {Place::Criteria, "BtnCancelar", Gesture::Click},
        {Place::Criteria, "TbCriterio", Gesture::RowThenEnter, kEndsByItsTrap},
        {Place::Preview, "BtnFim", Gesture::Click},
        {Place::Builder, "ANDButton", Gesture::Click},
        {Place::Builder, "ORButton", Gesture::Click},
        {Place::Builder, "GetValuesButton", Gesture::Click},
        {Place::Builder, "RunQueryButton", Gesture::Click},
        {Place::Builder, "ShowSQLButton", Gesture::Click},
        {Place::Builder, "CopySQLButton", Gesture::Click},
        {Place::Builder, "ClearButton", Gesture::Click},
        {Place::Builder, "CloseButton", Gesture::Click},
        {Place::Builder, "BtnAlterar", Gesture::Click},
        {Place::Builder, "BtnExcluir", Gesture::Click},
        {Place::Builder, "Table1", Gesture::RowThenEnter},
        {Place::Builder, "Table1", Gesture::RowDoubleClick},
        {Place::Consolidation, "BtnConsolidar", Gesture::Click, kEndsByItsTrap},
        {Place::Consolidation, "BtnCancelar", Gesture::Click},
        {Place::Consolidation, "Table1", Gesture::RowThenEnter},
    };
    for (const Row& row : rows) {
        const std::string name = std::string(row.control) + " in place " + std::to_string(static_cast<int>(row.place));
        StartOver();
        forms::Window* window = &login::AcessoWindow();
        if (row.place == Place::LogIn || row.place == Place::Password) {
            window->Show();
            if (row.place == Place::Password) Work(*window, "TbLoja", Gesture::RowThenEnter);
        } else {
            LogInWith("admin");
            window = &reports::InicioWindow();
            ASSERT_TRUE(window->IsLoaded()) << name;
        }
        if (row.place == Place::Search) ClickButtonOf(*window, "BtnProcurar");
        if (row.place == Place::Criteria || row.place == Place::Builder) ChooseReport("R001");
        if (row.place == Place::Builder) {
            ClickButtonOf(*window, "BtnCriterio");
            window = &reports::QueryWindow();
        }
        if (row.place == Place::Preview || row.place == Place::Consolidation) {
            ChooseReport(row.place == Place::Preview ? "R002" : "R003");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            forms::DoEvents();
            if (row.place == Place::Consolidation) window = &consolidation::ConsolidationWindow();
        }
        ASSERT_TRUE(window->IsLoaded()) << name;
        ASSERT_FALSE(forms::App().EndRequested()) << name;
        FecharBDLoja();
        boxes_.shown.clear();
        const std::size_t linesBefore = CountOf(ErrorLog(), " Nro.: ");
        Work(*window, row.control, row.gesture);
        EXPECT_EQ(forms::App().EndRequested(), row.endsByItsTrap) << name << "\n" << ErrorLog();
        std::size_t reported = 0;
        for (const auto& box : boxes_.shown) {
            EXPECT_EQ(box.text.find("Run-time error"), std::string::npos) << name << ": " << box.text;
            if (box.text.starts_with("Ocorreu um Erro de Sistema")) ++reported;
        }
        EXPECT_EQ(CountOf(ErrorLog(), " Nro.: ") - linesBefore, reported) << name << "\n" << ErrorLog();
    }
}


// A user the chosen store's Usuario does not list (or a store whose Usuario is empty) has no
// current row there: the catalogue's load reports it under "Relato" / "Form_Load", closes the
// data-folder set and goes back to the log-in, having granted nothing; the program goes on.
TEST_F(ErrorGuardTest, AUserMissingFromTheStoreGoesBackToTheLogIn) {
    LogIn();   // the chain's upgrade, once
    const std::string store = PastaDados;
    StartOver();
    const std::filesystem::path bd2File = win::HostPath(store + "\\Bd2.MDB");
    const std::filesystem::path kept = bd2File.string() + ".kept";
    std::filesystem::copy_file(bd2File, kept);
    struct Row {
        const char* password;
        const char* removed;   // the rows of the store's Usuario deleted
    };
    const Row rows[] = {
        {"1234", "CodUsuario = 2"},    // CAIXA
        {"admin", "CodUsuario = 1"},   // GERENTE
        {"1234", "True"},              // an empty Usuario
    };
    for (const Row& row : rows) {
        StartOver();
        std::filesystem::copy_file(kept, bd2File, std::filesystem::copy_options::overwrite_existing);
        {
            dao::Database bd2 = OpenStore(store + "\\Bd2.MDB");
            bd2.Execute(std::string("DELETE FROM Usuario WHERE ") + row.removed);
            bd2.Close();
        }
        const std::string logBefore = ErrorLog();
        LogInWith(row.password);
        forms::DoEvents();
        EXPECT_FALSE(forms::App().EndRequested()) << row.removed;
        ASSERT_EQ(boxes_.shown.size(), 1u) << row.removed;
        EXPECT_NE(boxes_.shown[0].text.find("Número: 3021"), std::string::npos) << boxes_.shown[0].text;
        const std::string added = ErrorLog().substr(logBefore.size());
        EXPECT_EQ(CountOf(added, " Nro.: "), 1u) << added;
        EXPECT_NE(added.find("Nro.: 3021 Tela -> Relato Form_Load"), std::string::npos) << added;
        EXPECT_FALSE(reports::InicioWindow().IsLoaded()) << row.removed;
        EXPECT_TRUE(login::AcessoWindow().IsLoaded()) << row.removed;
        EXPECT_FALSE(BancoProdutoLoja.IsOpen()) << row.removed;
    }
}

// Critério on a report without selection tables, on both roads: the message, and the window
// stays in the criterion choice with the focus on what is shown.
TEST_F(ErrorGuardTest, CriterioWithoutSelectionTablesLeavesTheWindowAsItWas) {
    struct Row {
        bool withUsers;
        const char* report;
    };
    const Row rows[] = {{true, "R003"}, {true, "R004"}, {true, "R005"}, {false, "R003"}, {false, "R004"}, {false, "R005"}};
    LogIn();   // the chain's upgrade, once
    for (const Row& row : rows) {
        const std::string name = std::string(row.report) + (row.withUsers ? " after a log-in" : " without users");
        StartOver();
        if (row.withUsers) {
            LogInWith("admin");
        } else {
            {
                dao::Database bd2 = OpenStore("C:\\REPORT\\Bd2.MDB");
                bd2.Execute("DELETE FROM Usuario");
                bd2.Close();
            }
            FecharBD();
            AbrirBD();
            login::AcessoWindow().Show();
            forms::DoEvents();
        }
        reports::Inicio& inicio = reports::InicioWindow();
        ASSERT_TRUE(inicio.IsLoaded()) << name;
        ChooseReport(row.report);
        boxes_.shown.clear();
        ClickButtonOf(inicio, "BtnCriterio");
        EXPECT_FALSE(forms::App().EndRequested()) << name;
        ASSERT_EQ(boxes_.shown.size(), 1u) << name;
        EXPECT_EQ(boxes_.shown[0].text, "Não Existe Nenhum Tipo de Seleção") << name;
        EXPECT_TRUE(inicio.TbCriterio().Visible()) << name;
        EXPECT_TRUE(inicio.BtnCriterio().Visible()) << name;
        EXPECT_FALSE(inicio.TbRelatorios().Visible()) << name;
        EXPECT_TRUE(inicio.TbCriterio().HasFocus()) << name;
        EXPECT_FALSE(reports::QueryWindow().IsLoaded()) << name;
        EXPECT_EQ(ErrorLog(), "") << name;
    }
}

}  // namespace
}  // namespace report
