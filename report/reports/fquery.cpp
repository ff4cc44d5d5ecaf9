/*
 * Builds and runs the criterion builder window. CreateControls lays out the controls from one
 * table and wires their events. Form_Load then fills the field lists from the report's tables.
 * AddCondition and GetValuesButton_Click look each field up in the store to check and compose
 * conditions. RunQueryButton_Click turns the composed conditions into the criterion and ends in
 * one of three ways, chosen by the mostrarSQL_ and copiarSQL_ flags that ShowSQLButton_Click and
 * CopySQLButton_Click set only around their call to it. tabelaCampo_ is opened and reset within
 * each use, and Form_Unload closes what the window still holds.
 */
#include "report/reports/fquery.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/controls/grid/data_grid.h"
#include "platform/controls/threed/threed.h"
#include "platform/dao/errors.h"
#include "platform/forms/app.h"
#include "platform/forms/colors.h"
#include "platform/forms/controls.h"
#include "platform/forms/datacontrol.h"
#include "platform/forms/errors.h"
#include "platform/forms/focus.h"
#include "platform/forms/hosted.h"
#include "platform/forms/keys.h"
#include "platform/forms/layout.h"
#include "platform/forms/services.h"
#include "platform/forms/strings.h"
#include "report/core/connections.h"
#include "report/core/error_routine.h"
#include "report/core/outside.h"
#include "report/core/fields.h"
#include "report/core/rights.h"
#include "report/core/state.h"
#include "report/reports/condition_text.h"
#include "report/reports/inicio.h"
#include "report/reports/report_state.h"

namespace report::reports {

namespace {

// The screen name under which every error of this file is reported.
constexpr const char* kTela = "Query";

}  // namespace

// Gives the focus where the window can take it; a hidden or disabled control keeps it where it is.
void FQuery::Focus(forms::Control* control) {
    // A null control is accepted and ignored, so ZmNome(), which can be null, may be passed as it
    // is.
    if (control && control->Visible() && control->Enabled()) control->SetFocus();
}

// Builds the text with "\r" line breaks: the header, the line, a blank line, then "Número: n" only
// when number is not 0, then "Erro: text". With number 0, as CriterionMayRun passes, the number
// line is left out.
std::string CriterionMessage(const std::string& line, long number, const std::string& text) {
    std::string message = "Ocorreu um Erro na montagem do Critério:\r" + line + "\r\r";
    if (number != 0) message += "Número: " + std::to_string(number) + "\r";
    return message + "Erro: " + text;
}

// "fQuery" is the window's name in the layout and for its services.
FQuery::FQuery() : forms::Window("fQuery") {}
FQuery::~FQuery() = default;

// These accessors dereference pointers that CreateControls fills, so they are for use only after
// it has run. ZmNome hands back the pointer itself because that control may not exist.
forms::ComboBox& FQuery::cField() const { return *cField_; }
forms::ComboBox& FQuery::cOperator() const { return *cOperator_; }
forms::ComboBox& FQuery::cValue() const { return *cValue_; }
forms::ComboBox& FQuery::cOrderByField() const { return *cOrderByField_; }
forms::TextBox& FQuery::cCriteria() const { return *cCriteria_; }
forms::TextBox& FQuery::txtCriterio() const { return *txtCriterio_; }
forms::HostedControl* FQuery::ZmNome() const { return zmNome_; }
controls::threed::Button3D& FQuery::ANDButton() const { return *andButton_; }
controls::threed::Button3D& FQuery::ORButton() const { return *orButton_; }
controls::threed::Button3D& FQuery::GetValuesButton() const { return *getValuesButton_; }
controls::threed::Button3D& FQuery::RunQueryButton() const { return *runQueryButton_; }
controls::threed::Button3D& FQuery::ShowSQLButton() const { return *showSQLButton_; }
controls::threed::Button3D& FQuery::CopySQLButton() const { return *copySQLButton_; }
controls::threed::Button3D& FQuery::ClearButton() const { return *clearButton_; }
controls::threed::Button3D& FQuery::CloseButton() const { return *closeButton_; }
controls::threed::Button3D& FQuery::BtnAlterar() const { return *btnAlterar_; }
controls::threed::Button3D& FQuery::BtnExcluir() const { return *btnExcluir_; }
controls::threed::Button3D& FQuery::BtnCancelar() const { return *btnCancelar_; }
controls::threed::Button3D& FQuery::BtnGravar() const { return *btnGravar_; }
forms::Label& FQuery::Label1() const { return *label1_; }
forms::Label& FQuery::Label2() const { return *label2_; }
controls::threed::Frame3D& FQuery::FrameSuperior() const { return *frameSuperior_; }
controls::grid::DataGrid& FQuery::Table1() const { return *table1_; }
forms::DataControl& FQuery::Data1() const { return *data1_; }

// The layout, in twips: the builder frame above, the saved criteria below (grid mode shows the
// grid, edit mode the name and text in its place), and their buttons in the lower frame.
void FQuery::CreateControls() {
    using forms::ComboBox;
    using forms::Intrinsic;
    using forms::Label;
    // Named so that the last flag of a layout row reads as hidden when it is false.
    constexpr bool kHidden = false;
    // The window sees each key before the focused control, which lets Form_KeyUp serve Esc,
    // PageDown and F12 from any control.
    SetKeyPreview(true);
    SetCaption("Critério de Seleção");
    SetSize(9720, 8040);
    std::vector<HostedProperty> nome = EmptyTextField();
    // The name box refuses input past kNomeSize characters, so a typed name always fits the
    // table's name field.
    nome.push_back({"MaxLength", com::Variant::I2(static_cast<std::int16_t>(kNomeSize))});
    // The grid and the edit-mode controls share the area below the frame. BtnCancelar sits on
    // BtnExcluir's spot and BtnGravar on BtnAlterar's, so each pair is shown in turn, never
    // together.
    const forms::ControlSpec layout[] = {
        // name             kind                                  container        left  top   width height caption
        {"FrameSuperior",    Intrinsic(frameSuperior_),             "",               120,   60, 9360, 3960},
        {"LblCampo",         Intrinsic<Label>(),                    "FrameSuperior",  120,  240, 3600,  240, "Nome dos Campos"},
        {"cField",           Intrinsic(cField_),                    "FrameSuperior",  120,  480, 3600,  330},
        {"LblCondicao",      Intrinsic<Label>(),                    "FrameSuperior", 3840,  240, 1200,  240, "Condição"},
        {"cOperator",        Intrinsic(cOperator_),                 "FrameSuperior", 3840,  480, 1200,  330},
        {"LblConteudo",      Intrinsic<Label>(),                    "FrameSuperior", 5160,  240, 4080,  240, "Conteúdo"},
        {"cValue",           Intrinsic(cValue_),                    "FrameSuperior", 5160,  480, 4080,  330},
        {"LblCriterio",      Intrinsic<Label>(),                    "FrameSuperior",  120, 1380, 3000,  240, "Critério"},
        {"cCriteria",        Intrinsic(cCriteria_),                 "FrameSuperior",  120, 1620, 7080, 1620},
        {"LblOrdem",         Intrinsic<Label>(),                    "FrameSuperior", 7320, 1380, 1920,  240, "Ordem do Relatório"},
        {"cOrderByField",    Intrinsic(cOrderByField_),             "FrameSuperior", 7320, 1620, 1920,  330},
        {"ANDButton",        Intrinsic(andButton_),                 "FrameSuperior",  120,  900, 1740,  420, "Critério '&E' :"},
        {"ORButton",         Intrinsic(orButton_),                  "FrameSuperior", 1980,  900, 1740,  420, "Critério '&Ou' :  "},
        {"GetValuesButton",  Intrinsic(getValuesButton_),           "FrameSuperior", 5160,  900, 1740,  420, "Possíveis &Valores"},
        {"RunQueryButton",   Intrinsic(runQueryButton_),            "FrameSuperior",  120, 3390, 1740,  420, "E&xecutar"},
        {"ShowSQLButton",    Intrinsic(showSQLButton_),             "FrameSuperior", 1980, 3390, 1740,  420, "&Mostra SQL"},
        {"CopySQLButton",    Intrinsic(copySQLButton_),             "FrameSuperior", 3840, 3390, 1740,  420, "&Catalogar"},
        {"ClearButton",      Intrinsic(clearButton_),               "FrameSuperior", 5700, 3390, 1740,  420, "&Limpar"},
        {"CloseButton",      Intrinsic(closeButton_),               "FrameSuperior", 7560, 3390, 1740,  420, "Sai&r"},
        {"Data1",            Intrinsic(data1_),                     "",                 0,    0,    0,    0, nullptr, kHidden},
        {"Table1",           Intrinsic(table1_),                    "",               120, 4140, 9360, 2940},
        {"Label2",           Intrinsic(label2_),                    "",               120, 4200, 3000,  240, "Nome", kHidden},
        {"ZmNome",           SavedLibrary(library::TextEdit, zmNome_), "",               120, 4440, 4800,  360, nullptr, kHidden, nome},
        {"Label1",           Intrinsic(label1_),                    "",               120, 4920, 3000,  240, "Critério", kHidden},
        {"txtCriterio",      Intrinsic(txtCriterio_),               "",               120, 5160, 9360, 1920, nullptr, kHidden},
        {"SSFrame2",         Intrinsic<controls::threed::Frame3D>(), "",              120, 7140, 9360,  600},
        {"BtnAlterar",       Intrinsic(btnAlterar_),                "SSFrame2",       120,  120, 1740,  420, "&Alterar"},
        {"BtnExcluir",       Intrinsic(btnExcluir_),                "SSFrame2",      1980,  120, 1740,  420, "&Excluir"},
        {"BtnCancelar",      Intrinsic(btnCancelar_),               "SSFrame2",      1980,  120, 1740,  420, "&Cancelar", kHidden},
        {"BtnGravar",        Intrinsic(btnGravar_),                 "SSFrame2",       120,  120, 1740,  420, "&Gravar", kHidden},
    };
    // After this call every pointer member of a created control is set, which the lines below rely
    // on. A control that cannot be made is reported under kTela.
    forms::CreateFromTable(*this, layout, ReportMissingControl(kTela));
    // The field and the operator come from their lists only: a typed name or operator would
    // become part of the statement.
    cField_->SetStyle(2);
    cOperator_->SetStyle(2);
    // Controls first, then events, tab order and focus colours: ConnectFocusColours walks the
    // created controls, so it must come after creation.
    ConnectEvents();
    ApplyTabOrder();
    ConnectFocusColours();
}

void FQuery::ConnectEvents() {
    // Each row pairs a button with its member handler. The loop below wraps each in a lambda that
    // holds this and the member pointer, so a new button needs only a row here.
    const std::pair<controls::threed::Button3D*, void (FQuery::*)()> clicks[] = {
        {andButton_, &FQuery::ANDButton_Click},         {orButton_, &FQuery::ORButton_Click},
        {getValuesButton_, &FQuery::GetValuesButton_Click}, {runQueryButton_, &FQuery::RunQueryButton_Click},
        {showSQLButton_, &FQuery::ShowSQLButton_Click}, {copySQLButton_, &FQuery::CopySQLButton_Click},
        {clearButton_, &FQuery::ClearButton_Click},     {closeButton_, &FQuery::CloseButton_Click},
        {btnAlterar_, &FQuery::BtnAlterar_Click},       {btnExcluir_, &FQuery::BtnExcluir_Click},
        {btnCancelar_, &FQuery::BtnCancelar_Click},     {btnGravar_, &FQuery::BtnGravar_Click},
    };
    for (const auto& [button, click] : clicks) button->Click = [this, click] { (this->*click)(); };
    cField_->Click = [this] { cField_Click(); };
    // The data control opens its database with the store password kSenhaLoja as the connection's
    // PWD.
    data1_->SetConnect(std::string(";PWD=") + kSenhaLoja);
    // The grid cannot edit rows; saved criteria change only through the lower half's handlers.
    data1_->SetReadOnly(true);
    // Caption and bound field for each grid column. widths is matched to it by index, so both
    // arrays must keep the same length, five.
    const std::pair<const char*, const char*> columns[] = {
        {"Data", "DataCriacao"}, {"Nome", "Nome"}, {"Criterio", "Criterio"}, {"Relatório", "Relatorio"}, {"Seq.", "Sequencia"},
    };
    const int widths[] = {1200, 2700, 3600, 900, 600};
    for (std::size_t i = 0; i < std::size(columns); ++i) {
        table1_->AddColumn(columns[i].first, columns[i].second);
        table1_->SetColumnWidth(static_cast<int>(i), widths[i]);
    }
    // The columns are added before binding, so the grid shows these five with their widths.
    table1_->SetDataSource(*data1_);
    table1_->DblClick = [this] { Table1_DblClick(); };
    table1_->KeyUp = [this](int& keyCode, int shift) { Table1_KeyUp(keyCode, shift); };
    // The name box gets its key handler only when it was created.
    if (zmNome_) zmNome_->KeyUp = [this](int& keyCode, int shift) { ZmNome_KeyUp(keyCode, shift); };
}

// The edit fields colour their back while they have the focus, the twelve buttons their caption.
void FQuery::ConnectFocusColours() {
    // Every 3D button among the window's controls is found by its type, so a button added to the
    // layout is highlighted with no change here.
    for (forms::Control* control : Controls()) {
        if (auto* button = dynamic_cast<controls::threed::Button3D*>(control)) forms::HighlightButtonOnFocus(*button);
    }
    // The edit controls are listed by hand; cOrderByField is not among them and keeps its colours.
    for (forms::Control* edit : {static_cast<forms::Control*>(cCriteria_), static_cast<forms::Control*>(cField_),
                                 static_cast<forms::Control*>(cOperator_), static_cast<forms::Control*>(cValue_),
                                 static_cast<forms::Control*>(txtCriterio_)}) {
        forms::HighlightEditOnFocus(*edit);
    }
    if (zmNome_) forms::HighlightEditOnFocus(*zmNome_);
}

void FQuery::Form_Load() {
    forms::Trapped(
        [this] {
            // The saved criteria open before the builder lists are filled, so an error there skips
            // the rest of the setup.
            OpenSavedCriteria();
            cCriteria().SetText("");
            cOperator().Clear();
            // The operator list is always kOperators in its order, with the first one selected.
            for (const char* op : kOperators) cOperator().AddItem(op);
            cOperator().SetListIndex(0);
            cValue().SetText("");
            cOrderByField().Clear();
            // The order list starts with an empty item ahead of the field names that ListFields
            // adds.
            cOrderByField().AddItem("");
            cField().Clear();
            // Goes from table 0 to Contador inclusive, capped below kMaxTabelasRelatorio. With
            // Contador 2 the tables 0, 1 and 2 are listed; a negative Contador lists none.
            for (int i = 0; i <= Contador && i < static_cast<int>(kMaxTabelasRelatorio); ++i) {
                ListFields(TabelasRelatorio[static_cast<std::size_t>(i)]);
            }
        },
        [this](const win::RuntimeError& error) {
            // A ListFields that failed midway can leave tabelaCampo_ open; it is dropped before
            // the report.
            if (tabelaCampo_) tabelaCampo_.reset();
            ReportError(error, kTela, "Form_Load");
        });
}

// Adds "[table].[field]" of every field of `table` (a table, or a query of the store) to the two
// field lists, in field order.
void FQuery::ListFields(const std::string& table) {
    // A table opens as a table-type recordset, whose fields are read from its definition. A
    // query's fields come from the recordset itself.
    tabelaCampo_ = BancoProdutoLoja->OpenRecordset(table);
    const dao::Fields fields =
        tabelaCampo_->Type() == dao::dbOpenTable ? BancoProdutoLoja->TableDefs().Item(table).Fields() : tabelaCampo_->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        // For table Produtos and field Preco this adds "[Produtos].[Preco]", the form AddCondition
        // and ParteCampo take apart again.
        const std::string name = "[" + table + "].[" + fields.Item(i).Name() + "]";
        cField().AddItem(name);
        cOrderByField().AddItem(name);
    }
    // Closed and reset so that the next table, and AddCondition, find tabelaCampo_ empty.
    tabelaCampo_->Close();
    tabelaCampo_.reset();
}

// The values listed for the previous field no longer apply, so the list and the text are both
// cleared.
void FQuery::cField_Click() { cValue().Clear(); }

// true joins the condition with kAndJoin, false with kOrJoin.
void FQuery::ANDButton_Click() { AddCondition(true); }
void FQuery::ORButton_Click() { AddCondition(false); }

// One condition on the field of cField, appended to cCriteria: refused with the builder's message
// (focus to the value), or added (focus back to the field). A field the store no longer has is
// reported and adds nothing.
void FQuery::AddCondition(bool andButton) {
    forms::Trapped(
        [&] {
            const std::string field = cField().Text();
            // With no field chosen, nothing happens and no message is shown.
            if (field.empty()) return;
            const std::string op = cOperator().Text();
            const bool known = std::find(kOperators.begin(), kOperators.end(), op) != kOperators.end();
            // A field not in reference form or an operator outside kOperators ends the click
            // silently, so neither ever reaches the criterion text.
            if (!IsFieldReference(field) || !known) return;
            const std::string bracketed = ParteCampo(field, false);
            // Drops the first and last character of the bracketed table part, so "[Produtos]"
            // becomes "Produtos".
            const std::string table = bracketed.substr(1, bracketed.size() - 2);
            tabelaCampo_ = BancoProdutoLoja->OpenRecordset(table);
            const std::string name = ParteCampo(field, true);
            // The type is found the same way ListFields finds the fields: from the definition for
            // a table, from the recordset for a query.
            const dao::DataType type = tabelaCampo_->Type() == dao::dbOpenTable
                                           ? BancoProdutoLoja->TableDefs().Item(table).Fields().Item(name).Type()
                                           : tabelaCampo_->Fields().Item(name).Type();
            // The recordset is closed before any message, so a refused condition leaves nothing
            // open.
            tabelaCampo_->Close();
            tabelaCampo_.reset();
            const FieldKind kind = KindOfType(static_cast<int>(type));
            const std::string value = cValue().Text();
            // Whether a value is refused depends on the field's kind, the value and the join
            // chosen.
            if (const std::optional<std::string> refusal = ConditionRefusal(kind, value, andButton)) {
                forms::MsgBox(*refusal, forms::mb::Exclamation, "Mensagem");
                Focus(&cValue());
                return;
            }
            std::string text = cCriteria().Text();
            // The join goes only between conditions: the first condition is written without one.
            if (!text.empty()) text += andButton ? kAndJoin : kOrJoin;
            cCriteria().SetText(text + ConditionText(kind, field, op, value));
            Focus(&cField());
        },
        [&](const win::RuntimeError& error) {
            tabelaCampo_.reset();
            ReportError(error, kTela, andButton ? "ANDButton" : "ORButton");
        });
}

// The field's distinct values, blanks and Nulls left out, added to cValue's list; the first
// becomes its text. A failing query leaves the text empty.
void FQuery::GetValuesButton_Click() {
    forms::Trapped(
        [&] {
            const std::string field = cField().Text();
            // For "[T].[F]" the statement is "select Distinct [T].[F] from [T]", read as a
            // snapshot.
            dao::Recordset rs = BancoProdutoLoja->OpenRecordset("select Distinct " + field + " from " + ParteCampo(field, false),
                                                                dao::dbOpenSnapshot);
            for (; !rs.Eof(); rs.MoveNext()) {
                const dao::Value value = rs.Fields().Item(0).GetValue();
                // Values that are Null or only blanks are skipped and never offered.
                if (value.IsNull() || forms::Trim(value.ToText()).empty()) continue;
                cValue().AddItem(value.ToText());
            }
            rs.Close();
            // With nothing listed, the text is set to empty instead of List(0).
            cValue().SetText(cValue().ListCount() > 0 ? cValue().List(0) : std::string());
            Focus(&cValue());
        },
        [this](const win::RuntimeError&) { cValue().SetText(""); });
}

// Shows the criterion message when `criterion` may not run; true when it may.
bool FQuery::CriterionMayRun(const std::string& criterion) {
    // CriterionFault returns nothing for a criterion that may run. Its text otherwise goes into
    // the message with number 0.
    const std::optional<std::string> fault = CriterionFault(criterion);
    if (!fault) return true;
    forms::MsgBox(CriterionMessage("Critério Inválido !!!", 0, *fault), forms::mb::Exclamation, "Mensagem");
    return false;
}

void FQuery::RunQueryButton_Click() {
    forms::Trapped(
        [this] {
            // Without the right to run, the click does nothing.
            if (!VerificaAutorizacao("EXECUTAR", "I", "S")) return;
            // Cleared first, so a refused criterion leaves TextoCriterio empty, not the previous
            // one.
            TextoCriterio.clear();
            const std::string criterion = CriterionFromConditions(cCriteria().Text());
            if (!CriterionMayRun(criterion)) return;
            TextoCriterio = criterion;
            // Show SQL displays SQLBase followed by the criterion; Catalogar copies the criterion
            // into the lower half and moves to the name. Otherwise the criterion is handed back
            // and the window unloads.
            if (mostrarSQL_) {
                forms::MsgBox(SQLBase + TextoCriterio, forms::mb::OkOnly, "SQL Query");
            } else if (copiarSQL_) {
                txtCriterio().SetText(TextoCriterio);
                Focus(ZmNome());
            } else {
                RetornoCriterio = std::string("S");
                Unload();
            }
        },
        [](const win::RuntimeError& error) {
            // An error saying the window is already unloaded is not reported; any other is.
            if (error.Number() != win::err::ObjectUnloaded) ReportError(error, kTela, "RunQueryButton");
        });
}

void FQuery::ShowSQLButton_Click() {
    // The flag is set only for this one run. RunQueryButton_Click traps its own runtime errors, so
    // the line after it resets the flag.
    mostrarSQL_ = true;
    RunQueryButton_Click();
    mostrarSQL_ = false;
}

// Like the other buttons that check a right, reports an error in the check (a closed data set)
// and ends, instead of ending the program.
void FQuery::CopySQLButton_Click() {
    forms::Trapped(
        [this] {
            if (!VerificaAutorizacao("CRITERIO", "I", "S")) return;
            // The lower half is prepared before the run copies the criterion into txtCriterio.
            ExibirGrade(false);
            LimpaCriterio();
            copiarSQL_ = true;
            RunQueryButton_Click();
            copiarSQL_ = false;
            // A copied criterion is saved as a new row, not as a rewrite of a saved one.
            alterandoCriterio_ = false;
        },
        [this](const win::RuntimeError& error) {
            // Resetting the flag here keeps a later Executar from copying instead of handing back.
            copiarSQL_ = false;
            ReportError(error, kTela, "CopySQLButton");
        });
}

// Only the composed conditions are cleared; the field, operator and value choices stay.
void FQuery::ClearButton_Click() { cCriteria().SetText(""); }

void FQuery::CloseButton_Click() { Unload(); }

// The window sees the keys first: Esc cancels an edit or closes the window, PageDown saves, F12
// starts the calculator.
void FQuery::Form_KeyUp(int& keyCode, int) {
    if (keyCode == forms::key::Escape) {
        // A visible Cancelar marks edit mode, so Esc leaves the edit there and closes the window
        // only in grid mode.
        if (BtnCancelar().Visible()) {
            BtnCancelar_Click();
        } else {
            Unload();
        }
    } else if (keyCode == forms::key::PageDown) {
        // PageDown saves only in edit mode, where Gravar is shown.
        if (BtnGravar().Visible()) BtnGravar_Click();
    } else if (keyCode == forms::key::F12) {
        StartCalculator();
    }
}

void FQuery::Form_Unload(int&) {
    // The steps run in order. Each error is handled and Resume::Next moves on, so a failure
    // closing one recordset still lets the later steps release the others.
    const std::vector<forms::Step> steps = {
        {"", [this](forms::StepFlow&) {
             // The grid's recordset is closed only when the data control holds one.
             if (Data1().HasRecordset()) Data1().Recordset().Close();
         }},
        {"", [this](forms::StepFlow&) { CloseIfOpen(tabelaCriterio_); }},
        {"", [this](forms::StepFlow&) {
             tabelaCriterio_.Reset();
             tabelaExecutar_.reset();
         }},
    };
    forms::RunSteps(steps, [](const win::RuntimeError& error, std::string_view) {
        // A trap's general path closed the grid's recordset already: nothing is left to close.
        if (error.Number() != dao::jet::ObjectClosed) ReportError(error, kTela, "Form_Unload");
        return forms::Resume::Next();
    });
}

FQuery& QueryWindow() {
    // Created on first use and kept for the program's life, so every caller shares this one
    // window.
    static FQuery window;
    return window;
}

QueryBuilderHooks QueryWindowHooks() {
    QueryBuilderHooks hooks;
    hooks.show = [] { QueryWindow().Show(); };
    hooks.isLoaded = [] { return QueryWindow().IsLoaded(); };
    hooks.unload = [] { QueryWindow().Unload(); };
    hooks.focusGrid = [] {
        // Focuses the grid only when the window is loaded, so the hook never loads the window just
        // to move the focus.
        if (QueryWindow().IsLoaded()) FQuery::Focus(&QueryWindow().Table1());
    };
    return hooks;
}

// Gives the start window the hooks it uses to show, check, unload and focus this window.
void InstallQueryBuilder() { InicioWindow().SetQueryBuilder(QueryWindowHooks()); }

}  // namespace report::reports
