// The catalogue window typed at as a user types: real keys and clicks on the focused widget of
// the window stack (the catalogue over a log-in window), each key heard once by the window.
#include <QApplication>
#include <QPrinterInfo>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/controls/report/report_printer.h"
#include "platform/win/cp1252.h"

#include "platform/forms/hosted.h"
#include "platform/forms/tests/support/typing.h"
#include "report/reports/inicio.h"
#include "report/reports/tests/support/reports_fixture.h"

namespace report::reports::testing {
namespace {

// Starts the current report as the user does: a click on Verificar, or Enter on the catalogue
// (its saved criteria) and Enter on the first criterion (the run).
enum class Start { Verificar, Executar };

// Values the engine refuses to write, as another program's writes can leave them in the file.
std::function<void()> SetSales(const char* assignment) {
    return [assignment] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(win::HostPath("F:\\LOJA01\\Produto.MDB").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, (std::string("UPDATE Venda SET ") + assignment).c_str(), nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
}

// Scripted boxes that look at the program's state as each box shows.
class WatchingBoxes : public forms::ScriptedMessageBoxes {
public:
    std::function<void()> onShow;
    int Show(const std::string& text, int style, const std::string& title) override {
        if (onShow) onShow();
        return ScriptedMessageBoxes::Show(text, style, title);
    }
};

// The catalogue window with a count of its key handlers' calls.
class CountedInicio : public Inicio {
public:
    using Inicio::Inicio;
    int downs = 0;
    int ups = 0;

protected:
    void Form_KeyDown(int& keyCode, int shift) override {
        ++downs;
        Inicio::Form_KeyDown(keyCode, shift);
    }
    void Form_KeyUp(int& keyCode, int shift) override {
        ++ups;
        Inicio::Form_KeyUp(keyCode, shift);
    }
};

// The window the catalogue returns to: any close keys sent to the active window close it.
class LoginStandIn : public forms::Window {
public:
    LoginStandIn() : Window("Acesso") {}

protected:
    void CreateControls() override { Add<forms::TextBox>("ZmSenha").Move(150, 150, 1800, 360); }
};

class InicioKeysTest : public ReportsTest {
protected:
    InicioKeysTest() {
        ProgramHooks().showLogin = [this] {
            ++loginShown_;
            login_.Show();
        };
    }
    ~InicioKeysTest() override {
        if (login_.IsLoaded()) login_.Drop();
    }

    std::unique_ptr<Inicio> MakeWindow(controls::report::ReportPrinter::Hooks hooks) override {
        // The machine without a printer that most desktops are: the control finds none.
        if (noPrinter_) hooks.printer = [] { return controls::report::PrinterFor(QPrinterInfo()); };
        hooks.printDialog = [](QPrinter&, QWidget*) { return false; };
        return std::make_unique<CountedInicio>(std::move(hooks));
    }

    CountedInicio& Counted() { return static_cast<CountedInicio&>(*window_); }

    CountedInicio& OpenActive(int user) {
        Open(user);
        window_->Widget()->activateWindow();
        forms::DoEvents();
        return Counted();
    }

    // Clicks the first row of a grid, as a user does.
    static void ClickFirstRow(controls::grid::DataGrid& grid) {
        auto* view = qobject_cast<QTableView*>(grid.Widget());
        ASSERT_NE(view, nullptr);
        const QPoint row = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, row);
        ASSERT_EQ(QApplication::focusWidget(), grid.Widget());
    }

    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { forms::testing::PressOnFocus(key, modifiers); }

    // A click of the mouse on one of the catalogue window's buttons.
    static void ClickButton(controls::threed::Button3D& button) {
        QTest::mouseClick(button.Widget(), Qt::LeftButton, {}, button.Widget()->rect().center());
        forms::DoEvents();
    }

    // The report file of R001 in the program folder.
    static std::filesystem::path SalesReportFile() { return win::HostPath("C:\\REPORT\\Vendas.rpt"); }

    // The window, the program and the store after a failure outside the program: the message, and
    // everything else as it was.
    void ExpectOnlyTheMessage(const std::string& fragment) {
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_NE(boxes_.shown[0].text.find(fragment), std::string::npos) << boxes_.shown[0].text;
        EXPECT_EQ(boxes_.shown[0].style, forms::mb::Exclamation);
        EXPECT_EQ(boxes_.shown[0].title, "Mensagem");
        EXPECT_FALSE(forms::App().EndRequested());
        EXPECT_TRUE(window_->IsLoaded());
        EXPECT_TRUE(BancoProdutoLoja.IsOpen());
        EXPECT_TRUE(BancoBD2Loja.IsOpen());
        EXPECT_EQ(ErrorLog(), "");
    }

    static void StartReport(Inicio& window, Start start) {
        if (start == Start::Verificar) {
            ClickButton(window.BtnVerificar());
            return;
        }
        Press(Qt::Key_Return);   // the saved criteria
        ASSERT_TRUE(window.TbCriterio().Visible());
        Press(Qt::Key_Return);   // the run
    }

    LoginStandIn login_;
    bool noPrinter_ = false;
};

TEST_F(InicioKeysTest, EachKeyReachesTheWindowOnceInEachState) {
    enum class State { Selection, Criterion, Closed };
    struct Row {
        State from;
        Qt::Key key;
        int downs;
        int ups;
        State to;
    };
    const Row rows[] = {
        {State::Selection, Qt::Key_Escape, 1, 0, State::Closed},   // its release goes to the log-in
        {State::Selection, Qt::Key_Return, 1, 1, State::Criterion},
        {State::Selection, Qt::Key_F12, 1, 1, State::Selection},
        {State::Selection, Qt::Key_PageDown, 1, 1, State::Selection},
        {State::Selection, Qt::Key_Down, 1, 1, State::Selection},
        {State::Selection, Qt::Key_Up, 1, 1, State::Selection},
        {State::Criterion, Qt::Key_Escape, 1, 1, State::Selection},
        {State::Criterion, Qt::Key_F12, 1, 1, State::Criterion},
        {State::Criterion, Qt::Key_PageDown, 1, 1, State::Criterion},
        {State::Criterion, Qt::Key_Down, 1, 1, State::Criterion},
        {State::Criterion, Qt::Key_Up, 1, 1, State::Criterion},
    };
    for (const Row& row : rows) {
        const std::string name = std::to_string(row.key) + (row.from == State::Selection ? " in selection" : " in criterion");
        CountedInicio& window = OpenActive(kGerente);
        ClickFirstRow(window.TbRelatorios());
        if (row.from == State::Criterion) Press(Qt::Key_Return);
        ASSERT_EQ(window.TbCriterio().Visible(), row.from == State::Criterion) << name;
        window.downs = window.ups = 0;
        Press(row.key);
        forms::DoEvents();
        EXPECT_EQ(window.downs, row.downs) << name;
        EXPECT_EQ(window.ups, row.ups) << name;
        EXPECT_EQ(window.IsLoaded(), row.to != State::Closed) << name;
        if (row.to != State::Closed) {
            EXPECT_EQ(window.TbCriterio().Visible(), row.to == State::Criterion) << name;
            EXPECT_EQ(loginShown_, 0) << name;
        }
        EXPECT_FALSE(forms::App().EndRequested()) << name;
        if (window.IsLoaded()) window.Drop();
        ResetProgramState();
        loginShown_ = 0;
        if (login_.IsLoaded()) login_.Drop();
    }
}

// Esc in the report selection closes the catalogue and shows the log-in window, which stays.
TEST_F(InicioKeysTest, EscInSelectionShowsTheLoginAndLeavesItOpen) {
    CountedInicio& window = OpenActive(kGerente);
    ClickFirstRow(window.TbRelatorios());
    Press(Qt::Key_Escape);
    forms::DoEvents();
    EXPECT_FALSE(window.IsLoaded());
    EXPECT_EQ(window.downs, 1);
    EXPECT_EQ(loginShown_, 1);
    EXPECT_TRUE(login_.IsLoaded());
    EXPECT_TRUE(login_.Visible());
    EXPECT_EQ(SairPrograma, "NAO");
    EXPECT_FALSE(forms::App().EndRequested());
}

// The search field opens empty, with the caret where the user types: what is typed is searched.
TEST_F(InicioKeysTest, TheSearchFieldOpensEmptyAndSearchesWhatIsTyped) {
    Inicio& window = OpenActive(kGerente);
    ASSERT_NE(window.ZmProcura(), nullptr);
    EXPECT_EQ(forms::HostedText(window.ZmProcura()), "");
    QWidget* procurar = window.BtnProcurar().Widget();
    QTest::mouseClick(procurar, Qt::LeftButton, {}, procurar->rect().center());
    ASSERT_EQ(QApplication::focusWidget(), window.ZmProcura()->Widget());
    EXPECT_EQ(forms::HostedText(window.ZmProcura()), "");
    QTest::keyClicks(QApplication::focusWidget(), "Vendas");
    EXPECT_EQ(forms::HostedText(window.ZmProcura()), "Vendas");
    Press(Qt::Key_Return);
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
    EXPECT_EQ(Codes(), (std::vector<std::string>{"R001", "R003", "R004", "R006"}));
    EXPECT_FALSE(window.PainelLocaliza().Visible());
}

// Ctrl+P and Ctrl+F1 in the preview on a machine without a printer: the control's message, as
// the preview's own print button gives it, and the preview goes on.
TEST_F(InicioKeysTest, PrintKeysWithoutAPrinterSayItAndThePreviewGoesOn) {
    noPrinter_ = true;
    for (const Qt::Key key : {Qt::Key_P, Qt::Key_F1}) {
        SCOPED_TRACE(key);
        CountedInicio& window = OpenActive(kGerente);
        ClickFirstRow(window.TbRelatorios());
        ClickButton(window.BtnVerificar());
        ASSERT_NE(Preview(), nullptr);
        ASSERT_TRUE(window.BtnFim().Visible());
        Activate(window);   // the user goes back to the catalogue, in its preview state
        ASSERT_TRUE(window.Widget()->isAncestorOf(QApplication::focusWidget()));
        Press(key, Qt::ControlModifier);
        ExpectOnlyTheMessage("Nenhuma impressora está instalada");
        EXPECT_NE(Preview(), nullptr);
        EXPECT_TRUE(window.BtnFim().Visible());
        EXPECT_EQ(window.EmVisualizacao(), "S");
        EXPECT_EQ(printed_, 0);
        window.Drop();
        boxes_.shown.clear();
    }
}

// A bad value in the report's data, met on the first page or while a later page is read, by
// Verificar or by Executar: one handling whatever the page. The common error routine (its box and
// its line in ERRO.TXT under "Relato" and the routine that started the report), the preview gone,
// the window back in the report selection, the databases open, the program going on; the same
// report then previews once its data is mended.
TEST_F(InicioKeysTest, ABadValueInTheDataIsReportedWhateverThePageAndTheProgramGoesOn) {
    struct Row {
        const char* what;
        Start start;
        const char* spoil;
        long number;
        const char* rotina;
    };
    const Row rows[] = {
        {"a date outside the calendar on the first page", Start::Verificar, "[Data Venda] = -700000", 20524,
         "BtnVerificar"},
        {"a date outside the calendar on the first page", Start::Executar, "[Data Venda] = -700000", 20524,
         "BtnImprimir"},
        {"a date outside the calendar on a later page", Start::Verificar,
         "[Data Venda] = -700000 WHERE [Número Venda] = 100", 20524, "BtnVerificar"},
        {"a date outside the calendar on a later page", Start::Executar,
         "[Data Venda] = -700000 WHERE [Número Venda] = 100", 20524, "BtnImprimir"},
        {"a currency beyond its range", Start::Verificar, "[Total Venda] = 1e300", 20521, "BtnVerificar"},
        {"a currency beyond its range on a later page", Start::Executar,
         "[Total Venda] = 1e300 WHERE [Número Venda] = 100", 20521, "BtnImprimir"},
    };
    ASSERT_GT(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Venda WHERE [Número Venda] > 100"), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + (row.start == Start::Verificar ? " by Verificar" : " by Executar"));
        std::filesystem::remove("ERRO.TXT");
        SetSales("[Data Venda] = 40000, [Total Venda] = 400")();
        CountedInicio& window = OpenActive(kGerente);
        ClickFirstRow(window.TbRelatorios());
        SetSales(row.spoil)();
        StartReport(window, row.start);
        // A later page is read after the preview showed the first one.
        for (int wait = 0; wait < 500 && boxes_.shown.empty(); ++wait) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_TRUE(boxes_.shown[0].text.starts_with("Ocorreu um Erro de Sistema !")) << boxes_.shown[0].text;
        EXPECT_NE(boxes_.shown[0].text.find("Número: " + std::to_string(row.number)), std::string::npos)
            << boxes_.shown[0].text;
        EXPECT_TRUE(boxes_.shown[0].text.ends_with(std::string("Tela     -> Relato\r\nRotina -> ") + row.rotina))
            << boxes_.shown[0].text;
        const std::string log = ErrorLog();
        EXPECT_NE(log.find("Nro.: " + std::to_string(row.number) + " Tela -> Relato " + row.rotina + " "),
                  std::string::npos)
            << log;
        EXPECT_FALSE(forms::App().EndRequested());
        ASSERT_TRUE(window.IsLoaded());
        EXPECT_TRUE(BancoProdutoLoja.IsOpen());
        EXPECT_TRUE(BancoBD2Loja.IsOpen());
        EXPECT_EQ(Preview(), nullptr);
        EXPECT_FALSE(window.BtnFim().Visible());
        EXPECT_TRUE(window.BtnVerificar().Visible());
        EXPECT_TRUE(window.TbRelatorios().Visible());
        EXPECT_EQ(window.EmVisualizacao(), "N");
        // The program goes on: the data mended, the same report previews.
        SetSales("[Data Venda] = 40000, [Total Venda] = 400")();
        boxes_.shown.clear();
        ClickButton(window.BtnVerificar());
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        EXPECT_NE(Preview(), nullptr);
        // Its later pages read, so that no read of the store is left for the next row's writes.
        for (int wait = 0; wait < 500 && window.Report1().Printer().Paging(); ++wait) QTest::qWait(10);
        EXPECT_EQ(ErrorLog(), log);
        window.Drop();
        boxes_.shown.clear();
    }
}

// A report file that is missing or cannot be read, at Verificar or at a run: the common error routine (its box, then its line in ERRO.TXT under
// "Relato" and the routine), the data-folder databases closed, and the end of the program, in
// this order, with nothing further on the way out.
TEST_F(InicioKeysTest, AReportFileThatCannotBeReadIsReportedAndEndsTheProgram) {
    const std::filesystem::path kept = root_.Root() / "Vendas.rpt";
    const auto removeFile = [&] { std::filesystem::rename(SalesReportFile(), kept); };
    const auto restoreFile = [&] {
        std::filesystem::remove(SalesReportFile());
        std::filesystem::rename(kept, SalesReportFile());
    };
    const auto spoilFile = [&] {
        std::filesystem::copy_file(SalesReportFile(), kept);
        std::ofstream(SalesReportFile(), std::ios::binary | std::ios::app) << "\r\nesta linha não é uma chave\r\n";
    };
    struct Row {
        const char* what;
        Start start;
        std::function<void()> spoil;
        std::function<void()> mend;
        long number;
        const char* rotina;
    };
    const Row rows[] = {
        {"no report file", Start::Verificar, removeFile, restoreFile, 20501, "BtnVerificar"},
        {"no report file", Start::Executar, removeFile, restoreFile, 20501, "BtnImprimir"},
        {"a line that is no key", Start::Verificar, spoilFile, restoreFile, 20503, "BtnVerificar"},
        {"a line that is no key", Start::Executar, spoilFile, restoreFile, 20503, "BtnImprimir"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + (row.start == Start::Verificar ? " by Verificar" : " by Executar"));
        std::filesystem::remove("ERRO.TXT");
        CountedInicio& window = OpenActive(kGerente);
        ClickFirstRow(window.TbRelatorios());
        row.spoil();
        // What the program has done by the time the error box shows.
        bool openAtTheBox = false;
        bool endAtTheBox = true;
        WatchingBoxes watching;
        watching.onShow = [&] {
            openAtTheBox = BancoProdutoLoja.IsOpen() && BancoBD2Loja.IsOpen();
            endAtTheBox = forms::App().EndRequested();
        };
        forms::InstallMessageBoxes(&watching);
        StartReport(window, row.start);
        forms::InstallMessageBoxes(&boxes_);
        boxes_.shown = watching.shown;
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_TRUE(boxes_.shown[0].text.starts_with("Ocorreu um Erro de Sistema !")) << boxes_.shown[0].text;
        EXPECT_NE(boxes_.shown[0].text.find("Número: " + std::to_string(row.number)), std::string::npos);
        EXPECT_TRUE(boxes_.shown[0].text.ends_with(std::string("Tela     -> Relato\r\nRotina -> ") + row.rotina))
            << boxes_.shown[0].text;
        EXPECT_TRUE(openAtTheBox);
        EXPECT_FALSE(endAtTheBox);
        const std::string log = ErrorLog();
        EXPECT_NE(log.find("Nro.: " + std::to_string(row.number) + " Tela -> Relato " + row.rotina + " "),
                  std::string::npos)
            << log;
        EXPECT_FALSE(BancoProdutoLoja.IsOpen());
        EXPECT_FALSE(BancoBD2Loja.IsOpen());
        EXPECT_TRUE(forms::App().EndRequested());
        EXPECT_EQ(Preview(), nullptr);
        // The way out: the end drops the window inside its own handler; what the event loop then
        // still delivers raises nothing and reports nothing.
        EXPECT_FALSE(window.IsLoaded());
        forms::DoEvents();
        QApplication::processEvents();
        EXPECT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(ErrorLog(), log);
        row.mend();
        boxes_.shown.clear();
        forms::App().ResetForTests();
        ResetProgramState();
        if (login_.IsLoaded()) login_.Drop();
    }
}

// A report file saved by a Windows editor as "ANSI": its accented field names still match.
TEST_F(InicioKeysTest, AReportFileSavedAsAnsiPreviews) {
    std::string text;
    {
        std::ifstream in(SalesReportFile(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string ansi = win::Utf8ToCp1252(text);
    ASSERT_NE(ansi, text);
    std::ofstream(SalesReportFile(), std::ios::binary | std::ios::trunc) << ansi;
    CountedInicio& window = OpenActive(kGerente);
    ClickFirstRow(window.TbRelatorios());
    ClickButton(window.BtnVerificar());
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->windowTitle().toStdString(), "Vendas por Período");
    std::vector<std::string> headings = Texts(controls::report::TextRole::ColumnHeading);
    headings.resize(std::min<std::size_t>(headings.size(), 3));
    EXPECT_EQ(headings, (std::vector<std::string>{"Número", "Data", "Total"}));
}

}  // namespace
}  // namespace report::reports::testing
