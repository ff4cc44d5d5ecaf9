// The catalogue window over the sample chain: the catalogue of each level, the search, the row
// state, the criterion choice, the keys and the close back to the log-in.
#include "report/reports/inicio.h"

#include "platform/forms/hosted.h"
#include "platform/forms/keys.h"
#include "platform/win/registry.h"
#include "report/core/fields.h"
#include "report/core/rights.h"
#include "report/reports/tests/support/reports_fixture.h"

namespace report::reports::testing {
namespace {

// One window per user level, each opened fresh: ResetProgramState after every Drop, so one row's
// globals and open stores never reach the next Open. The current code is the first code listed, or
// empty when the level sees no report.
TEST_F(ReportsTest, EachLevelSeesItsCatalogue) {
    struct Row {
        int user;
        std::vector<std::string> codes;
    };
    const std::vector<Row> rows = {
        {kGerente, {"R001", "R002", "R003", "R004", "R005", "R006"}},   // every report, by code
        {kCaixa, {"R002", "R001"}},                                    // granted ones, by name
        {kJose, {}},
    };
    for (const Row& row : rows) {
        Inicio& window = Open(row.user);
        EXPECT_EQ(window.Caption(), "LOJA CENTRO - Relatórios Gerais");
        EXPECT_EQ(Codes(), row.codes) << row.user;
        // For kJose the list is empty, so CodAplicacaoAtual is expected to be "", not some
        // leftover code.
        EXPECT_EQ(window.CodAplicacaoAtual(), row.codes.empty() ? "" : row.codes.front());
        window.Drop();
        ResetProgramState();
    }
}

// The step prompt and progress line is written in Arial, whatever the label library's own default.
TEST_F(ReportsTest, TheMessageLineIsWrittenInArial) {
    Inicio& window = Open(kGerente);
    ASSERT_NE(window.LblMensagem(), nullptr);
    // The font is read back through the hosted label's "FontName" property and compared as UTF-8,
    // so what is checked is the value the label itself holds.
    EXPECT_EQ(window.LblMensagem()->Get("FontName").AsStr().ToUtf8(), "Arial");
}

TEST_F(ReportsTest, RowChangeTracksTheReportAndClearsTheCriterion) {
    Inicio& window = Open(kCaixa);
    Pick("R002");
    EXPECT_EQ(window.ConsultaAtual(), "Produtos002") << ErrorLog();   // the catalogue's Consulta of the joined query
    EXPECT_EQ(window.RelatorioAtual(), "Produtos.rpt");
    EXPECT_EQ(RelatorioConsolidado, "N");                // Consolidado Null
    // Stale criterion values are set by hand, so the next Pick shows that a row change empties
    // both.
    TextoCriterio = " Where (1=1)";
    NomeCriterio = "VELHO";
    Pick("R001");
    EXPECT_EQ(TextoCriterio, "");
    EXPECT_EQ(NomeCriterio, "");
    // The window is dropped and the state reset before reopening as kGerente, whose catalogue
    // holds the consolidated reports.
    window.Drop();
    ResetProgramState();

    Open(kGerente);
    // Each pair is a code and the RelatorioConsolidado value its row must leave, S or N.
    const std::vector<std::pair<std::string, std::string>> flags = {{"R003", "S"}, {"R005", "N"}, {"R001", "N"}};
    for (const auto& [code, flag] : flags) {
        Pick(code);
        EXPECT_EQ(RelatorioConsolidado, flag) << code;
    }
    // While the consolidation's answer is pending the criterion survives the row change.
    TextoCriterio = " Where (1=1)";
    // Resposta holds 6 here; with it, the row change to R002 must leave TextoCriterio exactly as
    // it was set.
    Resposta = forms::Value(6L);
    Pick("R002");
    EXPECT_EQ(TextoCriterio, " Where (1=1)");
}

TEST_F(ReportsTest, SearchFiltersTheCatalogueOrRestoresItWithAMessage) {
    Inicio& window = Open(kGerente);
    // Opening the search shows the panel, disables the catalogue grid and hides the five action
    // buttons listed below.
    window.BtnProcurar_Click();
    EXPECT_TRUE(window.PainelLocaliza().Visible());
    EXPECT_FALSE(window.TbRelatorios().Enabled());
    for (controls::threed::Button3D* hidden :
         {&window.BtnProcurar(), &window.BtnSelecionar(), &window.BtnVerificar(), &window.BtnImprimir(), &window.BtnSair()}) {
        EXPECT_FALSE(hidden->Visible()) << hidden->Name();
    }
    ASSERT_NE(window.ZmProcura(), nullptr);
    EXPECT_TRUE(window.ZmProcura()->ShowsInWindow());
    SetHostedText(window.ZmProcura(), "vendedor");
    int enter = forms::key::Return;
    // Return is routed as a key-down through the window's own key routing; the key code goes by
    // reference, so the call needs a variable, not a literal.
    window.RouteKey(true, enter, 0, nullptr);
    EXPECT_EQ(Codes(), (std::vector<std::string>{"R005", "R006"}));
    EXPECT_FALSE(window.PainelLocaliza().Visible());
    // After a search the field is emptied and taken out of the window again, so the next search
    // starts blank.
    EXPECT_EQ(HostedText(window.ZmProcura()), "");
    EXPECT_FALSE(window.ZmProcura()->ShowsInWindow());
    EXPECT_TRUE(boxes_.shown.empty());

    // Nothing found (a quote included): the message, then the whole catalogue again.
    window.BtnProcurar_Click();
    // The single quote must be searched as text: the result is the nothing-found message, with no
    // database error and nothing written to ERRO.TXT.
    SetHostedText(window.ZmProcura(), "d'x");
    window.BtnProcura_Click();
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "Não Encontrado Nenhum Relatório");
    EXPECT_EQ(boxes_.shown[0].style, 48);
    EXPECT_EQ(boxes_.shown[0].title, "Mensagem");
    // After the message, all six reports of kGerente are listed again and the grid is enabled once
    // more.
    EXPECT_EQ(Codes().size(), 6u);
    EXPECT_TRUE(window.TbRelatorios().Enabled());
    EXPECT_FALSE(forms::App().EndRequested());
}

// Every character a user can type in the search field searches for itself: the catalogue lists
// the one report whose name holds it, or shows "Não Encontrado Nenhum Relatório" and the whole
// catalogue; never an error, and never a wildcard that lists every report.
TEST_F(ReportsTest, EveryTypedCharacterSearchesForItself) {
    {
        dao::Database bd2 = OpenStore("F:\\LOJA01\\Bd2.MDB");
        // The doubled quote in the SQL literal stores one quote, so the name holds brackets, %, #,
        // *, ?, 'a' and "b" for the rows below to find.
        bd2.Execute("INSERT INTO Aplicacao (CodAplicacao, Nome, Consulta, Relatorio) VALUES "
                    "('R009', 'Margem [%] #1 * ? ''a'' \"b\"', 'Vendas001', 'Vendas.rpt')");
        bd2.Close();
    }
    // R009 comes last because the manager's catalogue is ordered by code.
    const std::vector<std::string> all = {"R001", "R002", "R003", "R004", "R005", "R006", "R009"};
    struct Row {
        std::string typed;
        std::vector<std::string> listed;   // all: nothing found, the message and the whole catalogue
    };
    // Each character that appears in R009's name lists only R009; a sequence that does not appear,
    // such as "[x" or "##", lists all after the message, and so does "_" and the quoted "' Or '".
    const std::vector<Row> rows = {
        {"[", {"R009"}},   {"]", {"R009"}},   {"#", {"R009"}},  {"*", {"R009"}},   {"?", {"R009"}},
        {"'", {"R009"}},   {"\"", {"R009"}},  {"[%]", {"R009"}}, {"#1", {"R009"}},  {"'a'", {"R009"}},
        {"[x", all},       {"x]", all},       {"##", all},      {"**", all},       {"?!", all},
        {"' Or '", all},   {"\"\"", all},     {"%", {"R009"}},  {"_", all},        {"vendedor", {"R005", "R006"}},
    };
    Inicio& window = Open(kGerente);
    ASSERT_NE(window.ZmProcura(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        boxes_.shown.clear();
        // Each row starts from the catalogue's own state: the window reactivated, the search
        // opened by a click and the field emptied, with the focus on it so the typed keys land
        // there.
        Activate(window);
        Click(&Inicio::BtnProcurar);
        ASSERT_TRUE(window.PainelLocaliza().Visible());
        SetHostedText(window.ZmProcura(), "");
        ASSERT_EQ(QApplication::focusWidget(), window.ZmProcura()->Widget());
        ASSERT_TRUE(Type(row.typed));
        EXPECT_EQ(HostedText(window.ZmProcura()), row.typed);
        ASSERT_TRUE(Press(Qt::Key_Return));
        EXPECT_FALSE(window.PainelLocaliza().Visible());
        // A row expects the message exactly when its list is the whole catalogue; for "[x", listed
        // equals all, so found is false and one box is expected.
        const bool found = row.listed != all;
        EXPECT_EQ(boxes_.shown.size(), found ? 0u : 1u);
        // The guard keeps the text check from reading an empty list when the count expectation
        // above has already failed.
        if (!found && !boxes_.shown.empty()) {
            EXPECT_EQ(boxes_.shown[0].text, "Não Encontrado Nenhum Relatório");
        }
        EXPECT_EQ(Codes(), row.listed);
        EXPECT_EQ(ErrorLog(), "");
        ASSERT_FALSE(forms::App().EndRequested());
    }
}

TEST_F(ReportsTest, ASearchFieldClassThatIsNotRegisteredIsReportedAndTheSearchStillRuns) {
    // Removing the class's registry tree makes creating the search field fail while the window
    // loads.
    win::registry::DeleteTree(win::RootKey::ClassesRoot, library::TextEdit);
    Inicio& window = Open(kGerente);
    // The failure is reported once, with 429 in the text and Form_Load ZmProcura as the routine,
    // and the window still loads without the field.
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_NE(boxes_.shown[0].text.find("429"), std::string::npos);
    EXPECT_TRUE(boxes_.shown[0].text.ends_with("Rotina -> Form_Load ZmProcura")) << boxes_.shown[0].text;
    EXPECT_EQ(window.ZmProcura(), nullptr);
    EXPECT_NE(window.LblMensagem(), nullptr);
    EXPECT_TRUE(window.IsLoaded());
    window.BtnProcurar_Click();
    EXPECT_TRUE(window.PainelLocaliza().Visible());
    // With no field the search still runs, restores all six reports and closes the panel.
    window.BtnProcura_Click();
    EXPECT_EQ(Codes().size(), 6u);
    EXPECT_FALSE(window.PainelLocaliza().Visible());
}

TEST_F(ReportsTest, CashierSearchStaysWithinTheirRights) {
    Open(kCaixa);
    // Text shaped like a SQL condition must still leave only the cashier's granted reports, R002
    // and R001.
    SetHostedText(window_->ZmProcura(), "' Or Nome like '");
    window_->BtnProcura_Click();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"R002", "R001"}));
    // An accented word matches: only R001's name holds "período".
    SetHostedText(window_->ZmProcura(), "período");
    window_->BtnProcura_Click();
    EXPECT_EQ(Codes(), (std::vector<std::string>{"R001"}));
}

TEST_F(ReportsTest, CriterionChoiceListsTheReportsSavedCriteriaAndEscReturns) {
    Inicio& window = Open(kGerente);
    Pick("R001");
    window.BtnSelecionar_Click();
    EXPECT_EQ(window.FrameSelecionar().Caption(), "Selecione o Critério");
    EXPECT_TRUE(window.TbCriterio().Visible());
    EXPECT_FALSE(window.TbRelatorios().Visible());
    for (controls::threed::Button3D* shown : {&window.BtnCriterio(), &window.BtnCancelar(), &window.BtnImprimir()}) {
        EXPECT_TRUE(shown->Visible()) << shown->Name();
    }
    // The criteria grid's column is captioned with the picked report's name.
    EXPECT_EQ(window.TbCriterio().Column(0).caption, "Vendas por Período");
    // Newest first.
    ASSERT_EQ(window.TbCriterio().RowCount(), 3);
    // Opening the list selects its first row, and so sets NomeCriterio and TextoCriterio from it.
    EXPECT_EQ(window.TbCriterio().CellText(0, 0), "ACIMA DE 300");
    EXPECT_EQ(NomeCriterio, "ACIMA DE 300");
    EXPECT_EQ(TextoCriterio, " Where ([Venda].[Total Venda] > 300)");
    // Moving the row updates NomeCriterio at once.
    window.TbCriterio().SetRow(1);
    EXPECT_EQ(NomeCriterio, "CONCLUIDAS");
    int esc = forms::key::Escape;
    // In the criterion list Esc goes back to the report selection, and the run button is hidden
    // again.
    window.RouteKey(false, esc, 0, nullptr);
    EXPECT_EQ(window.FrameSelecionar().Caption(), "Selecione o Relatório");
    EXPECT_TRUE(window.TbRelatorios().Visible());
    EXPECT_FALSE(Visible(&Inicio::BtnImprimir));
}

TEST_F(ReportsTest, NewCriterionFillsTheTablesOfTheReportAndIgnoresMoreThanEleven) {
    {
        dao::Database bd2 = OpenStore("F:\\LOJA01\\Bd2.MDB");
        // Twelve Selecionar rows for R006, T10 to T21, one more than the eleven tables the report
        // can hold.
        for (int i = 0; i < 12; ++i) bd2.Execute("INSERT INTO Selecionar VALUES ('R006', 'T" + std::to_string(10 + i) + "')");
        bd2.Close();
    }
    int shown = 0;
    Inicio& window = Open(kGerente);
    // The first hook counts how often the builder is shown; the second answers false.
    window.SetQueryBuilder({[&] { ++shown; }, [] { return false; }, [] {}, {}});
    Pick("R001");
    window.BtnCriterio_Click();
    EXPECT_EQ(shown, 1);
    // Contador is the last index filled: R001 has two tables, so 1.
    EXPECT_EQ(Contador, 1);
    EXPECT_EQ(TabelasRelatorio[0], "Itens Venda");   // the index order
    EXPECT_EQ(TabelasRelatorio[1], "Venda");
    EXPECT_EQ(CodRelatorio, "R001");
    EXPECT_EQ(RetornoCriterio, "N");

    Pick("R006");
    window.BtnCriterio_Click();
    EXPECT_EQ(shown, 2);
    // Of the twelve rows only T10 to T20 are kept, indices 0 to 10, so Contador is 10 and T21 is
    // dropped.
    EXPECT_EQ(Contador, 10);
    EXPECT_EQ(TabelasRelatorio[0], "T10");
    EXPECT_EQ(TabelasRelatorio[10], "T20");
    EXPECT_FALSE(forms::App().EndRequested());

    // No Selecionar row: the message, and no builder.
    Pick("R005");
    // R005 has no Selecionar row: the message shows, the builder is not shown and the frame stays
    // in the report selection.
    window.BtnCriterio_Click();
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "Não Existe Nenhum Tipo de Seleção");
    EXPECT_EQ(window.FrameSelecionar().Caption(), "Selecione o Relatório");
}

TEST_F(ReportsTest, HandBackRunsTheReportTheBuilderWasOpenedFor) {
    Inicio& window = Open(kGerente);
    window.SetQueryBuilder({[] {}, [] { return false; }, [] {}, {}});
    Pick("R001");
    window.BtnCriterio_Click();
    // The builder was opened for R001; picking R002 afterwards must not change which report runs.
    Pick("R002");   // the user moved on while the builder was open
    TextoCriterio = " Where ([Venda].[Total Venda] > 300)";
    // RetornoCriterio "S" plays the builder handing back; the window's activation then runs the
    // report and resets it to "N".
    RetornoCriterio = "S";
    window.RouteActivate();
    EXPECT_EQ(RetornoCriterio, "N");
    EXPECT_EQ(window.CodAplicacaoAtual(), "R001");
    // The handed-back criterion is written into Relato001's SQL before the preview opens.
    EXPECT_NE(QuerySql("Relato001").find("[Total Venda] > 300"), std::string::npos);
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(window.EmVisualizacao(), "S");
}

TEST_F(ReportsTest, ClosingReturnsToTheLoginWithTheProgramFolderOpen) {
    bool builderLoaded = true;
    Inicio& window = Open(kGerente);
    // The two later hooks track whether the builder is loaded, so the close can be seen to unload
    // it.
    window.SetQueryBuilder({[] {}, [&] { return builderLoaded; }, [&] { builderLoaded = false; }, {}});
    window.BtnVerificar_Click();
    ASSERT_NE(Preview(), nullptr);
    window.BtnSair().Press();
    // The close finishes only once pending events have run, hence DoEvents before the checks.
    forms::DoEvents();
    EXPECT_FALSE(window.IsLoaded());
    EXPECT_EQ(SairPrograma, "S");
    EXPECT_FALSE(builderLoaded);
    EXPECT_EQ(Preview(), nullptr);
    // Only the store's databases are closed; BancoProduto and BancoBD2 of the program folder stay
    // open for the log-in.
    EXPECT_FALSE(BancoProdutoLoja.IsOpen());
    EXPECT_FALSE(BancoBD2Loja.IsOpen());
    EXPECT_TRUE(BancoProduto.IsOpen());
    EXPECT_TRUE(BancoBD2.IsOpen());
    EXPECT_EQ(loginShown_, 1);
}

TEST_F(ReportsTest, EscInSelectionClosesTheWindowMarkedAsAReturn) {
    Inicio& window = Open(kGerente);
    // The window must be active for the routed Esc to close it.
    window.Widget()->activateWindow();
    forms::DoEvents();
    int esc = forms::key::Escape;
    window.RouteKey(true, esc, 0, nullptr);
    forms::DoEvents();
    // "NAO" marks the close as a return to the log-in, where Sair leaves "S".
    EXPECT_EQ(SairPrograma, "NAO");
    EXPECT_FALSE(window.IsLoaded());
    EXPECT_EQ(loginShown_, 1);
}

TEST_F(ReportsTest, HidingAFocusedGridKeepsItsRow) {
    Inicio& window = Open(kGerente);
    window.Widget()->activateWindow();
    forms::DoEvents();
    // Hiding a grid that has the focus must not move its row: row 0, R001 and its first criterion
    // stay.
    window.BtnEsc_Click();   // the catalogue grid has the focus
    window.BtnSelecionar_Click();
    EXPECT_EQ(window.CodAplicacaoAtual(), "R001");
    EXPECT_EQ(window.TbRelatorios().Row(), 0);
    EXPECT_EQ(NomeCriterio, "ACIMA DE 300");
    window.BtnCancelar_Click();   // the criteria grid had the focus
    EXPECT_EQ(window.TbCriterio().Row(), 0);
    EXPECT_EQ(NomeCriterio, "ACIMA DE 300");
    EXPECT_EQ(window.CodAplicacaoAtual(), "R001");
}

TEST_F(ReportsTest, FocusColoursFollowTheFocus) {
    Inicio& window = Open(kGerente);
    window.BtnProcurar_Click();
    ASSERT_NE(window.ZmProcura(), nullptr);
    window.ZmProcura()->GotFocus();
    // Focus turns the field's back colour to 0xC0C0FF and losing it returns it to white; the
    // grid's highlight and the button's fore colour switch to 0xC0 the same way.
    EXPECT_EQ(window.ZmProcura()->Get("BackColor").AsI4(), 0xC0C0FF);
    window.ZmProcura()->LostFocus();
    EXPECT_EQ(window.ZmProcura()->Get("BackColor").AsI4(), 0xFFFFFF);
    window.TbRelatorios().GotFocus();
    EXPECT_EQ(window.TbRelatorios().HighlightColor(), 0xC0u);
    window.TbRelatorios().LostFocus();
    EXPECT_EQ(window.TbRelatorios().HighlightColor(), 0x8000000Du);
    window.BtnSair().GotFocus();
    EXPECT_EQ(window.BtnSair().ForeColor(), 0xC0u);
}

}  // namespace
}  // namespace report::reports::testing
