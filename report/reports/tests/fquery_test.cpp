// The criterion builder driven as a user drives it from the catalogue window: conditions of each
// field kind, the hand-back and the narrowed report, the saved criteria and their messages.
#include "report/reports/fquery.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTableView>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/grid/data_grid.h"
#include "platform/controls/threed/threed.h"
#include "platform/dao/errors.h"
#include "platform/forms/controls.h"
#include "platform/forms/datetime.h"
#include "platform/forms/datacontrol.h"
#include "platform/forms/datetime.h"
#include "platform/forms/hosted.h"
#include "platform/forms/keys.h"
#include "platform/forms/services.h"
#include "platform/forms/strings.h"
#include "platform/win/clock.h"
#include "report/reports/condition_text.h"
#include "report/reports/tests/support/reports_fixture.h"
#include "platform/win/clock.h"
#include "platform/win/oledate.h"
#include "platform/win/paths.h"
#include "platform/win/testing/other_program.h"
#include "platform/win/testing/raises.h"
#include "platform/win/textformat.h"

namespace report::reports::testing {
namespace {

using win::testing::ErrorNumberOf;

class FQueryTest : public ReportsTest {
protected:
    ~FQueryTest() override {
        if (QueryWindow().IsLoaded()) QueryWindow().Drop();
        forms::InstallProgramStarter(nullptr);
    }

    // The catalogue window on `code` with the builder opened by "Cri&tério".
    FQuery& OpenBuilder(int user, const std::string& code) {
        Inicio& window = Open(user);
        window.SetQueryBuilder(QueryWindowHooks());
        Pick(code);
        window.BtnCriterio_Click();
        EXPECT_TRUE(QueryWindow().IsLoaded());
        return QueryWindow();
    }

    // One condition, as picked and typed.
    void Add(FQuery& q, const std::string& field, const char* op, const std::string& value, bool andButton = true) {
        q.cField().SetText(field);
        q.cField_Click();
        q.cOperator().SetText(op);
        q.cValue().SetText(value);
        if (andButton) {
            q.ANDButton_Click();
        } else {
            q.ORButton_Click();
        }
    }

    void Key(FQuery& q, int key) {
        int code = key;
        q.RouteKey(false, code, 0, nullptr);
    }

    std::string LastMessage() const { return boxes_.shown.empty() ? std::string() : boxes_.shown.back().text; }

    // The saved criteria of `report`, as "sequence name" lines in number order.
    std::vector<std::string> Saved(const std::string& report) const {
        std::vector<std::string> rows;
        dao::Recordset rs = OpenStore("F:\\LOJA01\\BD2.MDB")
                                .OpenRecordset("SELECT Sequencia, Nome FROM Criterio WHERE Relatorio = '" + report +
                                                   "' ORDER BY Sequencia",
                                               dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            rows.push_back(rs.Fields().Item(0).GetValue().ToText() + " " + rs.Fields().Item(1).GetValue().ToText());
        }
        return rows;
    }

    // The builder opened by the user for the first report of the catalogue (R001): Enter on the
    // catalogue grid, a click on "Cri&tério".
    FQuery& OpenBuilderByKeys() {
        Inicio& window = Open(kGerente);
        window.SetQueryBuilder(QueryWindowHooks());
        Activate(window);
        EXPECT_EQ(QApplication::focusWidget(), window.TbRelatorios().Widget());
        EXPECT_EQ(window.CodAplicacaoAtual(), "R001");
        Press(Qt::Key_Return);
        Click(&Inicio::BtnCriterio);
        EXPECT_TRUE(QueryWindow().IsLoaded());
        return QueryWindow();
    }

    // Whether a run wrote the run query `name` into the store.
    bool RunQueryWritten(const std::string& name) const {
        try {
            QuerySql(name);
            return true;
        } catch (const win::RuntimeError&) {
            return false;
        }
    }

    // A search typed into the catalogue window's field and Enter.
    void SearchByKeys(const std::string& text) {
        Activate(*window_);
        Click(&Inicio::BtnProcurar);
        SetHostedText(window_->ZmProcura(), "");
        ASSERT_EQ(QApplication::focusWidget(), window_->ZmProcura()->Widget());
        Type(text);
        Press(Qt::Key_Return);
    }

    // Steps a list's selection by Down from its top (Home) until it shows `text`.
    static void ChooseByKeys(forms::ComboBox& box, const std::string& text) {
        ASSERT_EQ(QApplication::focusWidget(), box.Widget());
        Press(Qt::Key_Home);
        for (int i = 0; i < box.ListCount() && box.Text() != text; ++i) Press(Qt::Key_Down);
        ASSERT_EQ(box.Text(), text);
    }

    // One condition composed by keys: the field list reached by a click on the value and two
    // Shift+Tab when it lacks the focus, the field and the operator chosen with Down, Tab to the
    // value, the value typed; then a click on the And or the Or button.
    static void ConditionByKeys(FQuery& q, const std::string& field, const std::string& op, const std::string& value,
                                bool andButton) {
        if (QApplication::focusWidget() != q.cField().Widget()) {
            QTest::mouseClick(q.cValue().Widget(), Qt::LeftButton);
            Press(Qt::Key_Backtab);
            Press(Qt::Key_Backtab);
        }
        ASSERT_EQ(QApplication::focusWidget(), q.cField().Widget());
        ChooseByKeys(q.cField(), field);
        Press(Qt::Key_Tab);
        ChooseByKeys(q.cOperator(), op);
        Press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), q.cValue().Widget());
        Type(value);
        QTest::mouseClick((andButton ? q.ANDButton() : q.ORButton()).Widget(), Qt::LeftButton);
        QApplication::processEvents();
    }

    // A criterion composed, catalogued and named by keys and clicks; then `refuse` arranges the
    // store's refusal and a click on "&Gravar" meets it.
    static void RefusedSaveByKeys(FQuery& q, const std::function<void()>& refuse) {
        ConditionByKeys(q, "[Venda].[Vendedor]", "=", "01", true);
        QTest::mouseClick(q.CopySQLButton().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(q.ZmNome(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), q.ZmNome()->Widget());
        Type("recusado");
        refuse();
        QTest::mouseClick(q.BtnGravar().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        dao::ClearFaults();
    }

    // How many errors ERRO.TXT holds (each begins a line with its number).
    std::size_t Reports() const {
        const std::string log = ErrorLog();
        std::size_t count = 0;
        for (std::size_t at = log.find("Nro.: "); at != std::string::npos; at = log.find("Nro.: ", at + 1)) ++count;
        return count;
    }

    // Back to a program that has not started, for the next row of a table.
    void StartAgain() {
        if (QueryWindow().IsLoaded()) QueryWindow().Drop();
        window_->Drop();
        window_.reset();
        FecharBDLoja();
        ResetReportState();
        ResetProgramState();
        forms::App().ResetForTests();
        boxes_.shown.clear();
        std::filesystem::remove("ERRO.TXT");
    }

    // The preview open on the run query, which holds the sales `where` selects, some of them.
    void ExpectPreviewOf(const std::string& where) const {
        ASSERT_NE(Preview(), nullptr);
        const long expected = CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Venda WHERE " + where);
        EXPECT_GT(expected, 0) << where;
        EXPECT_EQ(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Relato001"), expected) << TextoCriterio;
    }

    // Makes the grid row whose name is `nome` current.
    void PickSaved(FQuery& q, const std::string& nome) {
        for (int row = 0; row < q.Table1().RowCount(); ++row) {
            if (q.Table1().CellText(row, 1) != nome) continue;
            q.Table1().SetRow(row);
            return;
        }
        FAIL() << nome << " is not listed";
    }
};

TEST_F(FQueryTest, OpensWithTheReportsFieldsAndOperators) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    EXPECT_EQ(q.Caption(), "Critério de Seleção");
    ASSERT_GT(q.cField().ListCount(), 10);
    // The report's tables in the order of Selecionar's index: Itens Venda, then Venda.
    EXPECT_EQ(q.cField().List(0).rfind("[Itens Venda].[", 0), 0u) << q.cField().List(0);
    EXPECT_EQ(q.cField().List(q.cField().ListCount() - 1).rfind("[Venda].[", 0), 0u);
    EXPECT_EQ(q.cOrderByField().ListCount(), q.cField().ListCount() + 1);
    EXPECT_EQ(q.cOrderByField().List(0), "");
    std::vector<std::string> operators;
    for (int i = 0; i < q.cOperator().ListCount(); ++i) operators.push_back(q.cOperator().List(i));
    EXPECT_EQ(operators, (std::vector<std::string>{"=", "<>", ">", ">=", "<", "<=", "Like"}));
    EXPECT_EQ(q.cOperator().Text(), "=");
    EXPECT_EQ(q.cCriteria().Text(), "");
    // Grid mode: the report's three saved criteria, newest first.
    EXPECT_TRUE(q.Table1().Visible());
    EXPECT_FALSE(q.txtCriterio().Visible());
    ASSERT_EQ(q.Table1().RowCount(), 3);
    EXPECT_EQ(q.Table1().CellText(0, 1), "ACIMA DE 300");
    EXPECT_TRUE(q.Table1().HasFocus());
    // Focus colours: the fields their back, the buttons their caption.
    q.cField().SetFocus();
    EXPECT_EQ(q.cField().BackColor(), 0xC0C0FFu);
    q.CloseButton().SetFocus();
    EXPECT_EQ(q.cField().BackColor(), 0xFFFFFFu);
    EXPECT_EQ(q.CloseButton().ForeColor(), 0xC0u);
    q.cCriteria().SetFocus();
    EXPECT_EQ(q.CloseButton().ForeColor(), 0u);
    EXPECT_EQ(q.cCriteria().BackColor(), 0xC0C0FFu);
}

TEST_F(FQueryTest, ConditionsOfEachKindAndTheirMessages) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    Add(q, "[Venda].[Vendedor]", "=", "01");
    Add(q, "[Venda].[Maquina]", "Like", "caixa");
    Add(q, "[Venda].[Data Venda]", ">=", "2/3/2000");
    Add(q, "[Venda].[Data Venda]", "<", "02/03/2000 10:00", false);
    Add(q, "[Venda].[Total Venda]", ">", "12,5");
    EXPECT_EQ(q.cCriteria().Text(),
              "[Venda].[Vendedor] = '01'\r\nAnd [Venda].[Maquina] Like '*CAIXA*'\r\nAnd [Venda].[Data Venda] >= "
              "CDate(Format(\"2/3/2000\",\"D/M/YYYY\"))\r\n Or [Venda].[Data Venda] < CDate(\"02/03/2000 10:00\")\r\nAnd "
              "[Venda].[Total Venda] > 12.5");
    EXPECT_TRUE(boxes_.shown.empty());
    EXPECT_TRUE(q.cField().HasFocus());

    q.ClearButton_Click();
    Add(q, "[Venda].[Total Venda]", "=", " ");
    EXPECT_EQ(LastMessage(), "Conteúdo inválido !");
    EXPECT_EQ(boxes_.shown.back().title, "Mensagem");
    EXPECT_EQ(boxes_.shown.back().style, forms::mb::Exclamation);
    EXPECT_TRUE(q.cValue().HasFocus());
    EXPECT_EQ(q.cCriteria().Text(), "");
    std::size_t shown = boxes_.shown.size();
    Add(q, "[Venda].[Total Venda]", "=", "", false);   // the Or button adds it
    EXPECT_EQ(boxes_.shown.size(), shown);
    EXPECT_EQ(q.cCriteria().Text(), "[Venda].[Total Venda] = ");
    q.ClearButton_Click();
    shown = boxes_.shown.size();
    Add(q, "[Venda].[Data Venda]", "=", "31/02/2000");
    Add(q, "[Venda].[Data Venda]", "=", "ontem", false);
    ASSERT_EQ(boxes_.shown.size(), shown + 1);
    EXPECT_EQ(boxes_.shown[shown].text, "Data Inválida !");
    EXPECT_EQ(q.cCriteria().Text(), "[Venda].[Data Venda] = CDate(Format(\"ontem\",\"D/M/YYYY\"))");
    q.ClearButton_Click();
    // Nothing without a field.
    q.cField().SetListIndex(-1);
    q.cValue().SetText("5");
    q.ANDButton_Click();
    EXPECT_EQ(q.cCriteria().Text(), "");
}

// Values typed into the builder as a user types them: each one the builder takes runs the report
// narrowed to the sales it means (dates with dots, a text condition before a date with a time,
// a currency amount grouped by '.'), each other one is refused with the builder's message.
TEST_F(FQueryTest, TypedValuesRunTheReportTheyMeanOrAreRefused) {
    struct Condition {
        const char* field;
        const char* op;
        const char* value;
        bool andButton;
    };
    struct Row {
        std::vector<Condition> conditions;
        const char* message;   // the builder's refusal of the last condition; nullptr = taken
        const char* where;     // the sales the user means, written by hand
    };
    const char* data = "[Venda].[Data Venda]";
    const char* total = "[Venda].[Total Venda]";
    const std::vector<Row> rows = {
        {{{data, "=", "02.03.2000", true}}, nullptr, "[Data Venda] = #3/2/2000#"},
        {{{data, ">=", "15.03.2000", true}}, nullptr, "[Data Venda] >= #3/15/2000#"},
        {{{"[Venda].[Vendedor]", "=", "01", true}, {data, "<", "02.03.2000 10:00", true}},
         nullptr, "Vendedor = '01' And [Data Venda] < #3/2/2000 10:00#"},
        {{{"[Venda].[Vendedor]", "=", "02", true}, {data, ">", "2/3/2000 10:00", false}},
         nullptr, "Vendedor = '02' Or [Data Venda] > #3/2/2000 10:00#"},
        {{{total, ">", "1.500", true}}, nullptr, "[Total Venda] > 1500"},
        {{{total, "<=", "1.500,50", true}}, nullptr, "[Total Venda] <= 1500.5"},
        {{{total, ">", "1.5", true}}, "Conteúdo inválido !", nullptr},
        {{{total, ">", "abc", false}}, "Conteúdo inválido !", nullptr},
        {{{data, "=", "15.13.2000", true}}, "Data Inválida !", nullptr},
    };
    for (const Row& row : rows) {
        const std::string label = row.conditions.back().value;
        SCOPED_TRACE(label);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        for (const Condition& c : row.conditions) ConditionByKeys(q, c.field, c.op, c.value, c.andButton);
        if (row.message) {
            ASSERT_EQ(boxes_.shown.size(), 1u);
            EXPECT_EQ(boxes_.shown[0].text, row.message);
            EXPECT_EQ(boxes_.shown[0].title, "Mensagem");
            EXPECT_EQ(QApplication::focusWidget(), q.cValue().Widget());
            EXPECT_EQ(q.cCriteria().Text(), "");
            q.Drop();
        } else {
            EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
            QTest::mouseClick(q.RunQueryButton().Widget(), Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_FALSE(q.IsLoaded());
            EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
            EXPECT_EQ(ErrorLog(), "");
            EXPECT_FALSE(forms::App().EndRequested());
            ASSERT_NE(Preview(), nullptr);
            const long expected =
                CountOf("F:\\LOJA01\\Produto.MDB", std::string("SELECT Count(*) FROM Venda WHERE ") + row.where);
            EXPECT_GT(expected, 0) << row.where;
            EXPECT_EQ(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Relato001"), expected) << TextoCriterio;
        }
        boxes_.shown.clear();
        window_->Drop();
        window_.reset();
        FecharBDLoja();
        ResetReportState();
        ResetProgramState();
    }
}

TEST_F(FQueryTest, PossibleValuesListTheFieldsValuesUntilAnotherFieldIsChosen) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    q.cField().SetText("[Venda].[Vendedor]");
    q.GetValuesButton_Click();
    ASSERT_EQ(q.cValue().ListCount(), 5);
    EXPECT_EQ(q.cValue().Text(), q.cValue().List(0));
    EXPECT_TRUE(q.cValue().HasFocus());
    q.GetValuesButton_Click();   // the list is not emptied first
    EXPECT_EQ(q.cValue().ListCount(), 10);
    q.cField().SetText("[Venda].[Total Venda]");
    q.cField_Click();
    EXPECT_EQ(q.cValue().ListCount(), 0);
    // A currency value comes as "12,5" and goes into the condition as 12.5.
    q.GetValuesButton_Click();
    ASSERT_GT(q.cValue().ListCount(), 0);
    const std::string value = q.cValue().List(0);
    q.ANDButton_Click();
    EXPECT_EQ(q.cCriteria().Text(), "[Venda].[Total Venda] = " + NumberLiteral(value));
}

// The hand-back: E&xecutar unloads the builder, and the catalogue window, active again, runs the
// report narrowed by the criterion, dates read day-first.
TEST_F(FQueryTest, ExecutarHandsBackTheCriterionAndTheReportRunsNarrowed) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    Add(q, "[Venda].[Data Venda]", "=", "2/3/2000");
    Add(q, "[Venda].[Vendedor]", "=", "01", false);
    q.RunQueryButton_Click();
    EXPECT_FALSE(q.IsLoaded());
    EXPECT_EQ(TextoCriterio, " Where ([Venda].[Data Venda]=CDate(Format(\"2/3/2000\",\"D/M/YYYY\")) Or [Venda].[Vendedor]='01')");
    EXPECT_EQ(RetornoCriterio, "S");
    window_->RouteActivate();
    EXPECT_EQ(RetornoCriterio, "N");
    ASSERT_NE(Preview(), nullptr);
    EXPECT_NE(QuerySql("Relato001").find(TextoCriterio), std::string::npos);
    const long expected = CountOf("F:\\LOJA01\\Produto.MDB",
                                  "SELECT Count(*) FROM Venda WHERE [Data Venda] = #3/2/2000# Or Vendedor = '01'");
    EXPECT_GT(expected, 0);
    EXPECT_EQ(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Relato001"), expected);
}

// The builder opened for R001 hands its criterion back after a search left only R006 in the
// catalogue: R001 runs with it (the catalogue listed whole again), never R006. When the catalogue
// no longer holds R001 at all, the hand-back is refused with a message and nothing runs.
TEST_F(FQueryTest, TheHandBackRunsTheBuildersReportWhateverTheSearchLeftListed) {
    struct Row {
        const char* what;
        bool r001Deleted;
    };
    for (const Row& row : {Row{"listed again", false}, Row{"deleted meanwhile", true}}) {
        SCOPED_TRACE(row.what);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        QTest::mouseClick(q.cCriteria().Widget(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), q.cCriteria().Widget());
        Type("[Venda].[Total Venda] > 300");
        SearchByKeys("Vendas por Vendedor");
        ASSERT_EQ(Codes(), std::vector<std::string>{"R006"});
        if (row.r001Deleted) OpenStore("F:\\LOJA01\\Bd2.MDB").Execute("DELETE FROM Aplicacao WHERE CodAplicacao = 'R001'");
        Activate(q);
        QTest::mouseClick(q.RunQueryButton().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(q.IsLoaded());
        EXPECT_EQ(RetornoCriterio, "N");
        EXPECT_EQ(ErrorLog(), "");
        EXPECT_FALSE(RunQueryWritten("Relato006")) << "R006 ran";
        if (row.r001Deleted) {
            ASSERT_EQ(boxes_.shown.size(), 1u);
            EXPECT_EQ(boxes_.shown[0].text, "O Relatório do Critério Não Está na Lista !");
            EXPECT_EQ(Preview(), nullptr);
            EXPECT_EQ(TextoCriterio, "");
        } else {
            EXPECT_EQ(boxes_.shown.size(), 0u);
            EXPECT_EQ(window_->CodAplicacaoAtual(), "R001");
            EXPECT_EQ(Codes().size(), 6u);
            ASSERT_NE(Preview(), nullptr);
            EXPECT_NE(QuerySql("Relato001").find("[Venda].[Total Venda]>300"), std::string::npos);
        }
        window_->Drop();
        window_.reset();
        FecharBDLoja();
        ResetReportState();
        ResetProgramState();
    }
}

// Each criterion the chain saved for R001, taken in the builder by keys (Down to its row, Enter),
// runs the report narrowed to the sales it names, without a message.
TEST_F(FQueryTest, EverySavedCriterionOfTheChainNarrowsItsReport) {
    struct Row {
        const char* nome;
        const char* sales;   // the same sales, as a condition on table Venda
    };
    const std::vector<Row> rows = {
        {"CONCLUIDAS", "Concluido = 'S'"},
        {"VENDAS DE ABRIL", "[Data Venda] >= #4/1/2000# And [Data Venda] < #5/1/2000#"},
        {"ACIMA DE 300", "[Total Venda] > 300"},
    };
    const long whole = CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Vendas001");
    for (const Row& saved : rows) {
        SCOPED_TRACE(saved.nome);
        boxes_.shown.clear();
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        ASSERT_EQ(QApplication::focusWidget(), q.Table1().Widget());
        int row = 0;
        while (row < q.Table1().RowCount() && q.Table1().CellText(row, 1) != saved.nome) ++row;
        ASSERT_LT(row, q.Table1().RowCount());
        for (int i = 0; i < row; ++i) Press(Qt::Key_Down);
        ASSERT_EQ(q.Table1().Row(), row);
        Press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(q.IsLoaded());
        EXPECT_EQ(NomeCriterio, saved.nome);
        EXPECT_EQ(boxes_.shown.size(), 0u) << (boxes_.shown.empty() ? "" : boxes_.shown[0].text);
        ASSERT_NE(Preview(), nullptr);
        const long narrowed = CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Relato001");
        EXPECT_EQ(narrowed, CountOf("F:\\LOJA01\\Produto.MDB", std::string("SELECT Count(*) FROM Venda WHERE ") + saved.sales));
        EXPECT_GT(narrowed, 0);
        EXPECT_LT(narrowed, whole);
        window_->Drop();
        window_.reset();
        FecharBDLoja();
        ResetReportState();
        ResetProgramState();
    }
}

TEST_F(FQueryTest, AnEmptyCriterionReturnsTheWholeReport) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    q.RunQueryButton_Click();
    EXPECT_EQ(TextoCriterio, "");
    EXPECT_EQ(RetornoCriterio, "S");
    EXPECT_FALSE(q.IsLoaded());
}

TEST_F(FQueryTest, MostraSqlShowsTheTextAndKeepsTheWindow) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    Add(q, "[Venda].[Vendedor]", "Like", "0");
    q.ShowSQLButton_Click();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, " Where ([Venda].[Vendedor] Like '*0*')");
    EXPECT_EQ(boxes_.shown[0].title, "SQL Query");
    EXPECT_EQ(boxes_.shown[0].style, forms::mb::OkOnly);
    EXPECT_TRUE(q.IsLoaded());
    EXPECT_EQ(RetornoCriterio, "N");
    EXPECT_EQ(TextoCriterio, " Where ([Venda].[Vendedor] Like '*0*')");
}

// The composed conditions stay editable, but a second statement, a comment or another file never
// runs: the criterion message, and the builder stays.
TEST_F(FQueryTest, AnEditedCriterionThatIsMoreThanOneConditionIsRefused) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[Venda].[Vendedor] = '01'; DELETE FROM Venda", "Mais de uma instrução no critério"},
        {"[Venda].[Vendedor] = '01' -- x", "Comentário no critério"},
        {"[Venda].[Vendedor] IN (SELECT Vendedor FROM Venda IN 'C:\\OUTRA\\X.MDB')", "Arquivo externo no critério"},
    };
    for (const auto& [typed, reason] : cases) {
        q.cCriteria().SetText(typed);
        q.RunQueryButton_Click();
        EXPECT_EQ(LastMessage(), "Ocorreu um Erro na montagem do Critério:\rCritério Inválido !!!\r\rErro: " + reason);
        EXPECT_TRUE(q.IsLoaded());
        EXPECT_EQ(RetornoCriterio, "N");
        EXPECT_EQ(TextoCriterio, "");
    }
    // The catalogue window refuses such a text too, before anything runs.
    q.CloseButton_Click();
    TextoCriterio = " Where ([Venda].[Vendedor]='01'); DELETE FROM Venda";
    window_->BtnImprimir_Click();
    EXPECT_EQ(LastMessage(), "Ocorreu um Erro na montagem do Critério:\rCritério Inválido !!!\r\rErro: Mais de uma instrução no critério");
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_GT(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Venda"), 0);
}

TEST_F(FQueryTest, RightsGuardRunningAndCataloguing) {
    FQuery& q = OpenBuilder(kCaixa, "R001");
    Add(q, "[Venda].[Vendedor]", "=", "01");
    PickSaved(q, "CONCLUIDAS");
    q.BtnAlterar_Click();   // CAIXA may not change criteria
    EXPECT_NE(LastMessage().find("Alteração Não Autorizada !"), std::string::npos);
    EXPECT_TRUE(q.Table1().Visible());
    q.BtnExcluir_Click();
    EXPECT_NE(LastMessage().find("Exclusão Não Autorizada !"), std::string::npos);
    EXPECT_EQ(Saved("R001").size(), 3u);
    q.RunQueryButton_Click();   // but may run and catalogue
    EXPECT_EQ(RetornoCriterio, "S");
}

TEST_F(FQueryTest, CatalogarThenGravarSavesANumberedUpperCasedCriterion) {
    // The row carries the day it was saved on.
    win::OffsetClock clock;
    clock.Freeze({2026, 12, 9, 10, 0, 0});
    win::InstallClock(&clock);
    const std::shared_ptr<void> restoreClock(nullptr, [](void*) { win::InstallClock(nullptr); });
    FQuery& q = OpenBuilder(kGerente, "R001");
    Add(q, "[Venda].[Vendedor]", "=", "01");
    q.CopySQLButton_Click();
    EXPECT_FALSE(q.Table1().Visible());
    EXPECT_TRUE(q.txtCriterio().Visible());
    EXPECT_FALSE(q.FrameSuperior().Enabled());
    EXPECT_EQ(q.txtCriterio().Text(), " Where ([Venda].[Vendedor]='01')");
    EXPECT_EQ(forms::HostedText(q.ZmNome()), "");
    EXPECT_FALSE(q.AlterandoCriterio());
    // Consistir: a name of blanks, then no text.
    forms::SetHostedText(q.ZmNome(), " ");
    q.BtnGravar_Click();
    EXPECT_EQ(LastMessage(), "Informe o nome do Critério!");
    EXPECT_FALSE(q.Consistente());
    forms::SetHostedText(q.ZmNome(), "só o vendedor um");
    const std::string text = q.txtCriterio().Text();
    q.txtCriterio().SetText(" ");
    q.BtnGravar_Click();
    EXPECT_EQ(LastMessage(), "Não há Critério de Seleção !");
    EXPECT_TRUE(q.txtCriterio().Visible());
    q.txtCriterio().SetText(text + "; DROP TABLE Venda");
    q.BtnGravar_Click();
    EXPECT_NE(LastMessage().find("Mais de uma instrução no critério"), std::string::npos);
    q.txtCriterio().SetText(text);
    q.BtnGravar_Click();
    EXPECT_TRUE(q.Consistente());
    EXPECT_EQ(Saved("R001"), (std::vector<std::string>{"1 VENDAS DE ABRIL", "2 CONCLUIDAS", "3 ACIMA DE 300", "4 SÓ O VENDEDOR UM"}));
    EXPECT_TRUE(q.Table1().Visible());
    EXPECT_TRUE(q.FrameSuperior().Enabled());
    EXPECT_TRUE(q.cCriteria().HasFocus());
    ASSERT_EQ(q.Table1().RowCount(), 4);
    EXPECT_EQ(q.Table1().CellText(0, 1), "SÓ O VENDEDOR UM");
    EXPECT_EQ(q.Table1().CellText(0, 0), win::FormatDate(forms::Today(), "dd/mm/yyyy"));   // saved today
}

// The name can be no longer than the table's field: a long one is cut, never a failed save.
TEST_F(FQueryTest, ALongNameIsCutToTheFieldsSize) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    Add(q, "[Venda].[Vendedor]", "=", "01");
    q.CopySQLButton_Click();
    forms::SetHostedText(q.ZmNome(), std::string(60, 'n'));
    q.BtnGravar_Click();
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(Saved("R001").back(), "4 " + std::string(50, 'N'));
}

// The numbering looks at the report's largest number only: the first of a report is 1, and a
// report past 999 goes on counting.
TEST_F(FQueryTest, NumberingFollowsTheReportsLargestNumber) {
    {
        dao::Database bd2 = OpenStore("F:\\LOJA01\\BD2.MDB");
        bd2.Execute("INSERT INTO Criterio (Relatorio, Sequencia, Nome, CRITERIO) VALUES ('R001', 1000, 'MIL', ' Where (1=1)')");
        bd2.Execute("INSERT INTO Criterio (Relatorio, Sequencia, Nome, CRITERIO) VALUES ('R0019', 5, 'OUTRO', ' Where (1=1)')");
    }
    FQuery& q = OpenBuilder(kGerente, "R001");
    for (const char* name : {"a", "b"}) {
        q.CopySQLButton_Click();
        forms::SetHostedText(q.ZmNome(), name);
        q.txtCriterio().SetText(" Where ([Venda].[Vendedor]='01')");
        q.BtnGravar_Click();
    }
    const std::vector<std::string> saved = Saved("R001");
    ASSERT_EQ(saved.size(), 6u);
    EXPECT_EQ(saved[4], "1001 A");
    EXPECT_EQ(saved[5], "1002 B");
    q.CloseButton_Click();
    window_->BtnCancelar_Click();
    Pick("R006");
    FQuery& other = (window_->BtnCriterio_Click(), QueryWindow());
    other.CopySQLButton_Click();
    forms::SetHostedText(other.ZmNome(), "primeiro");
    other.txtCriterio().SetText(" Where ([Venda].[Vendedor]='02')");
    other.BtnGravar_Click();
    EXPECT_EQ(Saved("R006"), (std::vector<std::string>{"1 PRIMEIRO"}));
}

TEST_F(FQueryTest, AlterarRewritesNameAndTextKeepingNumberAndDate) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    PickSaved(q, "CONCLUIDAS");
    q.BtnAlterar_Click();
    EXPECT_TRUE(q.AlterandoCriterio());
    EXPECT_EQ(forms::HostedText(q.ZmNome()), "CONCLUIDAS");
    EXPECT_EQ(q.txtCriterio().Text(), " Where ([Venda].[Concluido]='S')");
    // Cancelar leaves the edit without saving.
    Key(q, forms::key::Escape);
    EXPECT_TRUE(q.Table1().Visible());
    PickSaved(q, "CONCLUIDAS");
    q.BtnAlterar_Click();
    forms::SetHostedText(q.ZmNome(), "pendentes");
    q.txtCriterio().SetText(" Where ([Venda].[Concluido]='N')");
    Key(q, forms::key::PageDown);
    EXPECT_FALSE(q.AlterandoCriterio());
    EXPECT_EQ(Saved("R001"), (std::vector<std::string>{"1 VENDAS DE ABRIL", "2 PENDENTES", "3 ACIMA DE 300"}));
    EXPECT_EQ(CountOf("F:\\LOJA01\\BD2.MDB",
                      "SELECT Count(*) FROM Criterio WHERE Sequencia = 2 AND DataCriacao = #6/1/2000# AND "
                      "CRITERIO = ' Where ([Venda].[Concluido]=''N'')'"),
              1);
}

TEST_F(FQueryTest, ExcluirAsksFirstAndTheNoCurrentRowMessages) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    PickSaved(q, "VENDAS DE ABRIL");
    boxes_.answers = {forms::mb::No};
    q.BtnExcluir_Click();
    EXPECT_EQ(boxes_.shown.back().text, "Deseja Excluir este Registro");
    EXPECT_EQ(boxes_.shown.back().style, forms::mb::YesNo + forms::mb::Question);
    EXPECT_EQ(Saved("R001").size(), 3u);
    boxes_.answers = {forms::mb::Yes};
    int deleteKey = forms::key::Delete;
    q.Table1().KeyUp(deleteKey, 0);
    EXPECT_EQ(Saved("R001"), (std::vector<std::string>{"2 CONCLUIDAS", "3 ACIMA DE 300"}));
    EXPECT_EQ(q.Table1().RowCount(), 2);
    // Rows, but none chosen.
    q.Table1().SetRow(-1);
    q.BtnAlterar_Click();
    EXPECT_EQ(LastMessage(), "Click em um Critério da Tabela");
    q.BtnExcluir_Click();
    EXPECT_EQ(LastMessage(), "Click em um Critério da Tabela");
    EXPECT_EQ(Saved("R001").size(), 2u);
    q.Table1_DblClick();   // silently nothing
    EXPECT_TRUE(q.IsLoaded());
    // A row deleted behind the grid: nothing is asked and nothing else is deleted.
    q.Table1().SetRow(0);
    OpenStore("F:\\LOJA01\\BD2.MDB").Execute("DELETE FROM Criterio WHERE Relatorio = 'R001' AND Sequencia = 3");
    const std::size_t shown = boxes_.shown.size();
    boxes_.answers = {forms::mb::Yes};
    q.BtnExcluir_Click();
    EXPECT_EQ(boxes_.shown.size(), shown);
    EXPECT_EQ(Saved("R001"), (std::vector<std::string>{"2 CONCLUIDAS"}));
}

// The field comes from the list only; a field or table the store lost since the window opened is
// reported and adds nothing, and its values list stays empty.
TEST_F(FQueryTest, FieldsOutsideTheListOrLostFromTheStore) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    EXPECT_EQ(ErrorNumberOf([&] { q.cField().SetText("[Venda].[Vendedor] = '01' Or 1"); }), 383);
    q.cField().SetText("[Itens Venda].[Cor]");
    OpenStore("F:\\LOJA01\\Produto.MDB").Execute("DROP TABLE [Itens Venda]");
    q.cValue().SetText("01");
    q.ANDButton_Click();
    EXPECT_EQ(q.cCriteria().Text(), "");
    EXPECT_NE(ErrorLog().find("Tela -> Query ANDButton"), std::string::npos) << ErrorLog();
    q.GetValuesButton_Click();
    EXPECT_EQ(q.cValue().Text(), "");
    EXPECT_EQ(q.cValue().ListCount(), 0);
}

// Executar opens the base statement with the criterion; a failure is reported and the data-folder
// set is closed.
// A save the store refuses: the one report under Query BtnGravar, in the box and in ERRO.TXT, then
// the criteria table and the data-folder set closed, and nothing saved.
TEST_F(FQueryTest, ASaveTheStoreRefusesIsReportedOnceAndClosesTheDataSet) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    Add(q, "[Venda].[Vendedor]", "=", "01");
    QTest::mouseClick(q.CopySQLButton().Widget(), Qt::LeftButton);
    forms::SetHostedText(q.ZmNome(), "recusado");
    const std::size_t before = boxes_.shown.size();
    dao::InjectFault(3260, "Update", "F:\\LOJA01\\BD2.MDB");
    QTest::mouseClick(q.BtnGravar().Widget(), Qt::LeftButton);
    QApplication::processEvents();
    dao::ClearFaults();
    ASSERT_EQ(boxes_.shown.size(), before + 1);
    EXPECT_TRUE(LastMessage().starts_with("Ocorreu um Erro de Sistema !")) << LastMessage();
    EXPECT_TRUE(LastMessage().ends_with("Tela     -> Query\r\nRotina -> BtnGravar")) << LastMessage();
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("Nro.: 3260 Tela -> Query BtnGravar"), std::string::npos) << log;
    EXPECT_EQ(log.find("Tela ->", log.find("Tela ->") + 1), std::string::npos) << "one report: " << log;
    EXPECT_FALSE(BancoProdutoLoja.IsOpen());
    EXPECT_FALSE(BancoBD2Loja.IsOpen());
    EXPECT_EQ(Saved("R001"), (std::vector<std::string>{"1 VENDAS DE ABRIL", "2 CONCLUIDAS", "3 ACIMA DE 300"}));
}

TEST_F(FQueryTest, ExecutarOpensTheStatementOrReportsAndCloses) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    SQLBase = "SELECT * FROM Venda";
    TextoCriterio = " Where ([Venda].[Vendedor]='01')";
    q.Executar();
    EXPECT_EQ(ErrorLog(), "");
    TextoCriterio = " Where ([Venda].[Nada]=1)";
    q.Executar();
    EXPECT_NE(ErrorLog().find("Tela -> Relato99 Executar"), std::string::npos) << ErrorLog();
    EXPECT_FALSE(BancoBD2Loja.IsOpen());
}

TEST_F(FQueryTest, AReportWithoutCriteriaSaysSo) {
    FQuery& q = OpenBuilder(kGerente, "R006");
    EXPECT_EQ(q.Table1().RowCount(), 0);
    q.BtnAlterar_Click();
    EXPECT_EQ(LastMessage(), "Não Existem Critérios Cadastrados !");
    EXPECT_EQ(boxes_.shown.back().title, "Mensagem");
    q.BtnExcluir_Click();
    EXPECT_EQ(LastMessage(), "Não Existem Critérios Cadastrados !");
}

// F12 on the builder's grid by a real key: the calculator starts; with none installed the user
// reads so, and the builder, its criterion and the program go on without an error report.
TEST_F(FQueryTest, F12WithoutACalculatorSaysSoAndTheBuilderGoesOn) {
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "missing");
        forms::RecordingProgramStarter starter;
        starter.installed = installed;
        forms::InstallProgramStarter(&starter);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        ASSERT_EQ(QApplication::focusWidget(), q.Table1().Widget());
        Press(Qt::Key_F12);
        EXPECT_EQ(starter.started.size(), installed ? 1u : 0u);
        if (installed) {
            EXPECT_TRUE(boxes_.shown.empty());
        } else {
            ASSERT_EQ(boxes_.shown.size(), 1u);
            EXPECT_EQ(boxes_.shown[0].text, "A Calculadora Não Pôde Ser Aberta !\r\rNúmero: 53\rErro: File not found");
            EXPECT_EQ(boxes_.shown[0].style, forms::mb::Exclamation);
            EXPECT_EQ(boxes_.shown[0].title, "Mensagem");
        }
        EXPECT_TRUE(q.IsLoaded());
        EXPECT_TRUE(q.Table1().Visible());
        EXPECT_FALSE(forms::App().EndRequested());
        EXPECT_TRUE(BancoProdutoLoja.IsOpen());
        EXPECT_EQ(ErrorLog(), "");
        forms::InstallProgramStarter(nullptr);
        q.Unload();
        window_->Drop();
        boxes_.shown.clear();
    }
}

TEST_F(FQueryTest, KeysOfTheWindow) {
    forms::RecordingProgramStarter starter;
    forms::InstallProgramStarter(&starter);
    FQuery& q = OpenBuilder(kGerente, "R001");
    Key(q, forms::key::F12);
    ASSERT_EQ(starter.started.size(), 1u);
    EXPECT_EQ(starter.started[0], (std::pair<std::string, int>{"calc.exe", 1}));
    Key(q, forms::key::PageDown);   // grid mode: nothing to save
    EXPECT_TRUE(boxes_.shown.empty());
    q.CopySQLButton_Click();
    int enter = forms::key::Return;
    q.ZmNome()->KeyUp(enter, 0);
    EXPECT_TRUE(q.txtCriterio().HasFocus());
    Key(q, forms::key::Escape);   // edit mode: back to the grid
    EXPECT_TRUE(q.IsLoaded());
    EXPECT_TRUE(q.Table1().Visible());
    Key(q, forms::key::Escape);   // grid mode: the window closes
    EXPECT_FALSE(q.IsLoaded());
    EXPECT_EQ(RetornoCriterio, "N");
}

// Closing the catalogue window closes the builder first, before the store's databases go.
TEST_F(FQueryTest, ClosingTheCatalogueClosesTheBuilder) {
    FQuery& q = OpenBuilder(kGerente, "R001");
    Add(q, "[Venda].[Vendedor]", "=", "01");
    window_->BtnSair_Click();
    EXPECT_FALSE(q.IsLoaded());
    EXPECT_FALSE(window_->IsLoaded());
    EXPECT_EQ(ErrorLog(), "");
    EXPECT_EQ(RetornoCriterio, "N");
}

// From the catalogue window: build a criterion, preview the narrowed report, save the criterion,
// and take it again after the program has started anew.
TEST_F(FQueryTest, BuildPreviewSaveAndTakeAgainAfterARestart) {
    FQuery& q = OpenBuilder(kCaixa, "R001");
    Add(q, "[Venda].[Vendedor]", "=", "03");
    q.ShowSQLButton_Click();
    q.CopySQLButton_Click();
    forms::SetHostedText(q.ZmNome(), "vendedor três");
    q.BtnGravar_Click();
    q.RunQueryButton_Click();
    window_->RouteActivate();
    ASSERT_NE(Preview(), nullptr);
    const long three = CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Venda WHERE Vendedor = '03'");
    EXPECT_EQ(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Relato001"), three);
    window_->BtnFim_Click();
    // A new start: every window and connection goes, the store opens again.
    window_->Drop();
    window_.reset();
    FecharBDLoja();
    ResetReportState();
    FQuery& again = OpenBuilder(kCaixa, "R001");
    PickSaved(again, "VENDEDOR TRÊS");
    again.Table1_DblClick();
    EXPECT_FALSE(again.IsLoaded());
    EXPECT_EQ(NomeCriterio, "VENDEDOR TRÊS");
    EXPECT_EQ(TextoCriterio, " Where ([Venda].[Vendedor]='03')");
    window_->RouteActivate();
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Relato001"), three);
    // The catalogue window's own criterion choice lists it too.
    window_->BtnFim_Click();
    window_->BtnSelecionar_Click();
    EXPECT_EQ(window_->TbCriterio().RowCount(), 4);
    EXPECT_EQ(window_->TbCriterio().CellText(0, 0), "VENDEDOR TRÊS");
}

// A save the store refuses (another station holds the criteria locked, or gave a criterion the
// same number first) closes the criteria and the data-folder set after its one report. Cancelar,
// Esc or the window's close then go on without a second report and without ending the program:
// Cancelar and Esc show the grid again, refreshed from the file.
TEST_F(FQueryTest, LeavingTheEditAfterARefusedSaveShowsTheGridAgain) {
    enum class Leave { Esc, Cancelar, Close };
    struct Row {
        const char* what;
        long number;
        bool otherStation;   // a real lock held by another process; else the engine's fault
        Leave leave;
    };
    // The other station: a connection of its own to the data folder's BD2.MDB, holding the write
    // lock once asked. Made before this process opens the file.
    const std::filesystem::path bd2 = win::HostPath("F:\\LOJA01\\BD2.MDB");
    sqlite3* station = nullptr;
    win::testing::OtherProgram other({[&station, bd2] {
        return sqlite3_open(bd2.c_str(), &station) == SQLITE_OK &&
               sqlite3_exec(station, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }});
    const std::vector<Row> rows = {
        {"locked by another station, Esc", 3260, true, Leave::Esc},
        {"the same number given by another station, Cancelar", 3022, false, Leave::Cancelar},
        {"locked, Esc", 3260, false, Leave::Esc},
        {"the same number, the window closed", 3022, false, Leave::Close},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        RefusedSaveByKeys(q, [&] {
            if (row.otherStation) {
                ASSERT_TRUE(other.Next());
            } else {
                dao::InjectFault(row.number, "Update", "F:\\LOJA01\\BD2.MDB");
            }
        });
        if (row.otherStation) {
            EXPECT_TRUE(other.End());
        }
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_TRUE(boxes_.shown[0].text.starts_with("Ocorreu um Erro de Sistema !")) << boxes_.shown[0].text;
        EXPECT_NE(ErrorLog().find("Nro.: " + std::to_string(row.number) + " Tela -> Query BtnGravar"), std::string::npos)
            << ErrorLog();
        EXPECT_FALSE(BancoBD2Loja.IsOpen());
        switch (row.leave) {
            case Leave::Esc: Press(Qt::Key_Escape); break;
            case Leave::Cancelar:
                QTest::mouseClick(q.BtnCancelar().Widget(), Qt::LeftButton);
                QApplication::processEvents();
                break;
            case Leave::Close:
                q.Widget()->close();
                QApplication::processEvents();
                break;
        }
        EXPECT_FALSE(forms::App().EndRequested());
        EXPECT_EQ(boxes_.shown.size(), 1u) << boxes_.shown.back().text;
        EXPECT_EQ(Reports(), 1u) << ErrorLog();
        if (row.leave == Leave::Close) {
            EXPECT_FALSE(q.IsLoaded());
        } else {
            ASSERT_TRUE(q.IsLoaded());
            EXPECT_TRUE(q.Table1().Visible());
            EXPECT_FALSE(q.BtnGravar().Visible());
            EXPECT_TRUE(q.FrameSuperior().Enabled());
            EXPECT_EQ(QApplication::focusWidget(), q.Table1().Widget());
            ASSERT_EQ(q.Table1().RowCount(), 3);
            EXPECT_EQ(q.Table1().CellText(0, 1), "ACIMA DE 300");
        }
        EXPECT_EQ(Saved("R001"), (std::vector<std::string>{"1 VENDAS DE ABRIL", "2 CONCLUIDAS", "3 ACIMA DE 300"}));
        StartAgain();
    }
}

// The other program still holds the criteria file exclusively when the user leaves the edit
// after the refused save: the refresh's failure is reported, the grid is shown all the same with
// the focus on it, and the program goes on.
TEST_F(FQueryTest, LeavingTheEditWhileAnotherProgramHoldsTheFileExclusivelyShowsTheGrid) {
    const std::filesystem::path bd2 = win::HostPath("F:\\LOJA01\\BD2.MDB");
    sqlite3* station = nullptr;
    const auto exclusive = [&station] { return sqlite3_exec(station, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK; };
    const auto release = [&station] { return sqlite3_exec(station, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; };
    win::testing::OtherProgram other({[&station, bd2] { return sqlite3_open(bd2.c_str(), &station) == SQLITE_OK; },
                                      exclusive, release, exclusive, release});
    ASSERT_TRUE(other.Next());   // the other program's connection, before this one opens the file
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancelar");
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        RefusedSaveByKeys(q, [&] { ASSERT_TRUE(other.Next()); });
        ASSERT_EQ(boxes_.shown.size(), 1u);
        if (esc) {
            Press(Qt::Key_Escape);
        } else {
            QTest::mouseClick(q.BtnCancelar().Widget(), Qt::LeftButton);
            QApplication::processEvents();
        }
        EXPECT_FALSE(forms::App().EndRequested());
        ASSERT_EQ(boxes_.shown.size(), 2u);
        EXPECT_TRUE(boxes_.shown[1].text.starts_with("Ocorreu um Erro de Sistema !")) << boxes_.shown[1].text;
        EXPECT_TRUE(boxes_.shown[1].text.ends_with("Rotina -> BtnCancelar")) << boxes_.shown[1].text;
        EXPECT_EQ(Reports(), 2u) << ErrorLog();
        ASSERT_TRUE(q.IsLoaded());
        EXPECT_TRUE(q.Table1().Visible());
        EXPECT_FALSE(q.BtnGravar().Visible());
        EXPECT_TRUE(q.FrameSuperior().Enabled());
        EXPECT_EQ(QApplication::focusWidget(), q.Table1().Widget());
        ASSERT_TRUE(other.Next());   // the lock let go
        StartAgain();
    }
}

// Once a refused save has closed the data-folder set, each button that checks a right, a double
// click and Enter on the grid report the error under their own routine and end; the builder
// stays, nothing is handed back, and the program goes on.
TEST_F(FQueryTest, AfterTheDataSetClosedEachButtonReportsItsErrorAndTheProgramGoesOn) {
    struct Row {
        const char* rotina;
        std::function<void(FQuery&)> act;
    };
    const auto click = [](controls::threed::Button3D& (FQuery::*button)() const) {
        return [button](FQuery& q) {
            QTest::mouseClick((q.*button)().Widget(), Qt::LeftButton);
            QApplication::processEvents();
        };
    };
    const auto onFirstRow = [](FQuery& q) {
        QTableView& view = q.Table1().View();
        return view.visualRect(view.model()->index(0, 1)).center();
    };
    const std::vector<Row> rows = {
        {"RunQueryButton", click(&FQuery::RunQueryButton)},
        {"RunQueryButton", click(&FQuery::ShowSQLButton)},
        {"CopySQLButton", click(&FQuery::CopySQLButton)},
        {"BtnAlterar", click(&FQuery::BtnAlterar)},
        {"BtnExcluir", click(&FQuery::BtnExcluir)},
        {"Table1 DblClick",
         [&](FQuery& q) {
             QTest::mouseClick(q.Table1().View().viewport(), Qt::LeftButton, {}, onFirstRow(q));
             QTest::mouseDClick(q.Table1().View().viewport(), Qt::LeftButton, {}, onFirstRow(q));
         }},
        {"Table1 KeyUp",
         [&](FQuery& q) {
             QTest::mouseClick(q.Table1().View().viewport(), Qt::LeftButton, {}, onFirstRow(q));
             Press(Qt::Key_Return);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rotina);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        RefusedSaveByKeys(q, [] { dao::InjectFault(3260, "Update", "F:\\LOJA01\\BD2.MDB"); });
        Press(Qt::Key_Escape);
        ASSERT_TRUE(q.Table1().Visible());
        boxes_.shown.clear();
        row.act(q);
        QApplication::processEvents();
        EXPECT_FALSE(forms::App().EndRequested());
        EXPECT_TRUE(q.IsLoaded());
        EXPECT_EQ(RetornoCriterio, "N");
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_TRUE(boxes_.shown[0].text.ends_with(std::string("Rotina -> ") + row.rotina)) << boxes_.shown[0].text;
        EXPECT_NE(ErrorLog().find(std::string("Nro.: 91 Tela -> Query ") + row.rotina), std::string::npos) << ErrorLog();
        EXPECT_EQ(Reports(), 2u) << ErrorLog();
        EXPECT_EQ(Saved("R001").size(), 3u);
        StartAgain();
    }
}

// The Or button adds what the And button refuses, as the user typed it: a blank value on a number
// field, and a text that is no date on a date field (inside CDate(Format(...)), its double quotes
// doubled so that the criterion keeps it as one string). E&xecutar hands it back, and the report's
// run refuses it with the criterion message; the program goes on.
TEST_F(FQueryTest, TheOrButtonAddsWhatTheAndButtonRefusesAndTheRunRefusesIt) {
    struct Row {
        const char* field;
        const char* value;
        const char* refusal;     // the And button's message
        const char* condition;   // what the Or button adds
        const char* criterion;   // the criterion handed back
    };
    const std::vector<Row> rows = {
        {"[Venda].[Total Venda]", "", "Conteúdo inválido !", "[Venda].[Total Venda] = ",
         " Where ([Venda].[Total Venda]=)"},
        {"[Venda].[Data Venda]", "ontem", "Data Inválida !",
         "[Venda].[Data Venda] = CDate(Format(\"ontem\",\"D/M/YYYY\"))",
         " Where ([Venda].[Data Venda]=CDate(Format(\"ontem\",\"D/M/YYYY\")))"},
        {"[Venda].[Data Venda]", "o \"dia\" 2", "Data Inválida !",
         "[Venda].[Data Venda] = CDate(Format(\"o \"\"dia\"\" 2\",\"D/M/YYYY\"))",
         " Where ([Venda].[Data Venda]=CDate(Format(\"o \"\"dia\"\" 2\",\"D/M/YYYY\")))"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        ConditionByKeys(q, row.field, "=", row.value, true);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].text, row.refusal);
        EXPECT_EQ(q.cCriteria().Text(), "");
        boxes_.shown.clear();
        QTest::mouseClick(q.ORButton().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        EXPECT_EQ(q.cCriteria().Text(), row.condition);
        QTest::mouseClick(q.RunQueryButton().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(q.IsLoaded());
        EXPECT_EQ(TextoCriterio, row.criterion);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_TRUE(boxes_.shown[0].text.starts_with("Ocorreu um Erro na montagem do Critério:\r")) << boxes_.shown[0].text;
        EXPECT_EQ(Preview(), nullptr);
        EXPECT_EQ(ErrorLog(), "");
        EXPECT_FALSE(forms::App().EndRequested());
        EXPECT_TRUE(BancoProdutoLoja.IsOpen());
        StartAgain();
    }
}

// The Or button's non-date after a condition that the first rows meet: the run query opens and
// its first row reads, and the text the criterion cannot convert is met in a later row, on the
// first page or while a later page is read. Either way the criterion's message, no report in
// ERRO.TXT, the preview gone, the data set open, and the program goes on.
TEST_F(FQueryTest, ACriterionThatFailsInALaterRowTakesTheCriterionMessage) {
    struct Row {
        const char* what;
        const char* op;
        const char* number;   // the sales before the failing row meet this condition
    };
    const std::vector<Row> rows = {
        {"the second row", "=", "1"},
        {"a row of a later page", "<=", "90"},
    };
    ASSERT_GT(CountOf("F:\\LOJA01\\Produto.MDB", "SELECT Count(*) FROM Venda WHERE [Número Venda] > 90"), 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        ConditionByKeys(q, "[Venda].[Número Venda]", row.op, row.number, true);
        ConditionByKeys(q, "[Venda].[Data Venda]", "=", "ontem", false);
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        QTest::mouseClick(q.RunQueryButton().Widget(), Qt::LeftButton);
        for (int wait = 0; wait < 500 && boxes_.shown.empty(); ++wait) {
            QApplication::processEvents();
            QTest::qWait(10);
        }
        EXPECT_FALSE(q.IsLoaded());
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_TRUE(boxes_.shown[0].text.starts_with("Ocorreu um Erro na montagem do Critério:\rTipos de dados misturados !!!"))
            << boxes_.shown[0].text;
        EXPECT_EQ(boxes_.shown[0].title, "Mensagem");
        EXPECT_EQ(ErrorLog(), "");
        EXPECT_FALSE(forms::App().EndRequested());
        EXPECT_TRUE(BancoProdutoLoja.IsOpen());
        EXPECT_TRUE(BancoBD2Loja.IsOpen());
        EXPECT_EQ(Preview(), nullptr);
        ASSERT_TRUE(window_->IsLoaded());
        EXPECT_FALSE(window_->BtnFim().Visible());
        EXPECT_TRUE(window_->BtnVerificar().Visible());
        StartAgain();
    }
}

// A date typed in the short-date form, with or without a time, reaches the criterion as typed; a
// date typed with dots or dashes is written so that the run reads the day the builder read.
// Either way the report is narrowed to the sales the user means.
TEST_F(FQueryTest, ADateInTheShortDateFormGoesInAsTyped) {
    struct Row {
        const char* typed;
        const char* condition;
        const char* sales;   // the same sales written by hand
    };
    const std::vector<Row> rows = {
        {"02/03/2000 10:00", "[Venda].[Data Venda] >= CDate(\"02/03/2000 10:00\")", "[Data Venda] >= #3/2/2000 10:00#"},
        {"2/3/2000 9:30:15", "[Venda].[Data Venda] >= CDate(\"2/3/2000 9:30:15\")", "[Data Venda] >= #3/2/2000 9:30:15#"},
        {"02/03/2000", "[Venda].[Data Venda] >= CDate(Format(\"02/03/2000\",\"D/M/YYYY\"))", "[Data Venda] >= #3/2/2000#"},
        {"02/03/00", "[Venda].[Data Venda] >= CDate(Format(\"02/03/00\",\"D/M/YYYY\"))", "[Data Venda] >= #3/2/2000#"},
        {"02.03.2000 10:00", "[Venda].[Data Venda] >= CDate(\"02/03/2000 10:00:00\")", "[Data Venda] >= #3/2/2000 10:00#"},
        {"2-3-2000", "[Venda].[Data Venda] >= CDate(Format(\"2/3/2000\",\"D/M/YYYY\"))", "[Data Venda] >= #3/2/2000#"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        ConditionByKeys(q, "[Venda].[Data Venda]", ">=", row.typed, true);
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        EXPECT_EQ(q.cCriteria().Text(), row.condition);
        QTest::mouseClick(q.RunQueryButton().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        ExpectPreviewOf(row.sales);
        StartAgain();
    }
}

// A date typed without its year is read in the year of the day the report runs: a criterion
// composed and saved late in one year, taken again and run in the next, narrows the report to the
// sales of the running year, whatever separators were typed.
TEST_F(FQueryTest, ADateWithoutAYearIsReadOnTheDayTheReportRuns) {
    struct Row {
        const char* typed;
        const char* op;
        const char* condition;   // what the builder adds
        const char* sales;       // the sales meant when the report runs in 2000, written by hand
    };
    const std::vector<Row> rows = {
        {"2/3", "=", "[Venda].[Data Venda] = CDate(Format(\"2/3\",\"D/M/YYYY\"))", "[Data Venda] = #3/2/2000#"},
        {"02.03", "=", "[Venda].[Data Venda] = CDate(Format(\"2/3\",\"D/M/YYYY\"))", "[Data Venda] = #3/2/2000#"},
        {"2-3 10:00", "<", "[Venda].[Data Venda] < CDate(\"2/3 10:00:00\")", "[Data Venda] < #3/2/2000 10:00#"},
    };
    win::OffsetClock clock;
    win::InstallClock(&clock);
    const std::shared_ptr<void> restoreClock(nullptr, [](void*) { win::InstallClock(nullptr); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        clock.Freeze({1999, 12, 20, 10, 0, 0});
        FQuery& q = OpenBuilderByKeys();
        Activate(q);
        ConditionByKeys(q, "[Venda].[Data Venda]", row.op, row.typed, true);
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        EXPECT_EQ(q.cCriteria().Text(), row.condition);
        QTest::mouseClick(q.CopySQLButton().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_NE(q.ZmNome(), nullptr);
        ASSERT_EQ(QApplication::focusWidget(), q.ZmNome()->Widget());
        const std::string nome = "sem ano " + std::to_string(&row - rows.data());
        Type(nome);
        QTest::mouseClick(q.BtnGravar().Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        StartAgain();
        // The next year: the saved criterion taken by Enter on its row.
        clock.Freeze({2000, 6, 15, 10, 0, 0});
        FQuery& again = OpenBuilderByKeys();
        Activate(again);
        ASSERT_EQ(QApplication::focusWidget(), again.Table1().Widget());
        int saved = 0;
        while (saved < again.Table1().RowCount() && again.Table1().CellText(saved, 1) != forms::UCase(nome)) ++saved;
        ASSERT_LT(saved, again.Table1().RowCount());
        Press(Qt::Key_Home);
        for (int i = 0; i < saved; ++i) Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(again.IsLoaded());
        EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
        ExpectPreviewOf(row.sales);
        StartAgain();
    }
}

}  // namespace
}  // namespace report::reports::testing
