#include "report/login/acesso.h"

#include <optional>
#include <vector>

#include "platform/controls/grid/data_grid.h"
#include "platform/controls/threed/threed.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/busy.h"
#include "platform/forms/controls.h"
#include "platform/forms/datacontrol.h"
#include "platform/forms/datetime.h"
#include "platform/forms/errors.h"
#include "platform/forms/fileio.h"
#include "platform/forms/focus.h"
#include "platform/forms/hosted.h"
#include "platform/forms/keys.h"
#include "platform/forms/layout.h"
#include "platform/forms/services.h"
#include "platform/forms/strings.h"
#include "platform/forms/value.h"
#include "platform/win/clock.h"
#include "platform/win/error.h"
#include "platform/win/oledate.h"
#include "platform/win/paths.h"
#include "platform/win/textformat.h"
#include "report/core/connections.h"
#include "report/core/error_routine.h"
#include "report/core/fields.h"
#include "report/core/hooks.h"
#include "report/core/startup.h"
#include "report/core/state.h"
#include "report/core/windows.h"
#include "report/login/login_rules.h"

namespace report::login {

namespace {

constexpr const char* kTela = "Acesso";

// The close of a handler's trap here: the program-folder databases, after the report under Acesso.
const TrapClose kCloseProgramSet{.set = FecharBD};

// "( <program> - <its date> )": what the window shows until the own store is known.
std::string ProgramCaption() {
    const std::string date = win::FormatDate(forms::FileDateTime(forms::App().ProgramFile()), "General Date");
    return "( " + forms::App().EXEName() + " - " + date + " )";
}

void Focus(forms::Control* control) {
    if (control && control->ShowsInWindow()) control->SetFocus();
}

}  // namespace

Acesso::Acesso() : Window("Acesso") {
    SetKeyPreview(true);
}

Acesso::~Acesso() {
    if (ProgramHooks().upgradeWindow == this) ProgramHooks().upgradeWindow = nullptr;
}

// The layout, in twips: the store list in its frame, the message of the moment beside it, the
// password panel below it, the message line, the clock fields, and the upgrade's progress panel
// over the list and the message.
void Acesso::CreateControls() {
    using forms::Intrinsic;
    constexpr bool kHidden = false;
    SetSize(8520, 5820);
    const char* const kAtualizando = "Atualizando Banco de Dados... Aguarde  ";
    const forms::ControlSpec layout[] = {
        // name                    kind                                                container         left  top   width height caption
        {"FrameLoja",               Intrinsic(frameLoja_),                               "",                120,  120, 4560, 3240},
        {"TbLoja",                  Intrinsic(tbLoja_),                                  "FrameLoja",       120,  240, 4320, 2880},
        {"LabelLoja",               SavedLibrary(library::Label, labelLoja_),            "",                120, 3420, 4560,  360, ""},
        {"FrameLinha",              Intrinsic(frameLinha_),                              "",               4800,  480, 3480, 1920},
        {"LblMensagemdoMomento",    SavedLibrary(library::Label, lblMensagemdoMomento_), "",               4800,  120, 3480,  330, "Mensagem do Momento"},
        // The message is a sentence, laid out over the lines of its box.
        {"LblMensagemMotivacional", SavedLibrary(library::Label, lblMensagemMotivacional_), "FrameLinha",      120,  120, 3240, 1680, "", true,
         {{"WordWrap", com::Variant::Bool(true)}}},
        {"PainelLocaliza",          Intrinsic(painelLocaliza_),                          "",               4800, 2520, 3480, 1260},
        {"ZmLabel",                 Intrinsic(zmLabel_),                                 "PainelLocaliza",  120,  120, 3240,  300, " Digite Sua Senha : "},
        {"BtnProcura",              Intrinsic(btnProcura_),                              "PainelLocaliza", 2280,  540, 1080,  420, "&Enter"},
        {"ZmSenha",                 SavedLibrary(library::TextEdit, zmSenha_),           "PainelLocaliza",  120,  540, 2040,  360, nullptr, true, PasswordField()},
        {"SSPanel1",                Intrinsic(ssPanel1_),                                "",                120, 3900, 8160,  480, nullptr, kHidden},
        {"PainelMensagem",          SavedLibrary(library::Label, painelMensagem_),       "SSPanel1",        120,   60, 7920,  360, kAtualizando},
        {"LblDataHora",             Intrinsic(lblDataHora_),                             "",                120, 4500, 2400,  300, "Digite a nova Data/Hora : ", kHidden},
        {"ZmDataComputador",        SavedLibrary(library::DateEdit, zmDataComputador_),  "",               2580, 4470, 1560,  360, nullptr, kHidden, DayFirstDateField()},
        {"ZmHoraComputador",        SavedLibrary(library::TimeEdit, zmHoraComputador_),  "",               4260, 4470, 1200,  360, nullptr, kHidden},
        {"LblData",                 SavedLibrary(library::Label, lblData_),              "",                120, 4920, 8160,  360, "", kHidden},
        {"PainelAtualiza",          Intrinsic(painelAtualiza_),                          "",                120,  120, 8160, 3660, nullptr, kHidden},
        {"sivbLB1",                 SavedLibrary(library::Label, sivbLB1_),              "PainelAtualiza",  120,   60, 7920,  360, kAtualizando},
        {"ListTabela",              Intrinsic(listTabela_),                              "PainelAtualiza",  120,  540, 7920, 3000},
        {"Data1",                   Intrinsic(data1_),                                   "",                  0,    0,    0,    0, nullptr, kHidden},
    };
    forms::CreateFromTable(*this, layout, ReportMissingControl(kTela));
    tbLoja_->SetDataSource(*data1_);
    tbLoja_->AddColumn("Sigla", "CodLoja");
    tbLoja_->AddColumn("Loja", "Nome");
    ConnectHandlers();
}

void Acesso::ConnectHandlers() {
    btnProcura_->Click = [this] { BtnProcura_Click(); };
    tbLoja_->DblClick = [this] { TbLoja_Choose(); };
    tbLoja_->KeyDown = [this](int& keyCode, int) {
        if (keyCode == forms::key::Return) TbLoja_Choose();
    };
    tbLoja_->RowColChange = [this](int, int) { TbLoja_RowColChange(); };
    if (zmSenha_) {
        zmSenha_->KeyDown = [this](int& keyCode, int) {
            if (keyCode == forms::key::Return) BtnProcura_Click();
        };
    }
    if (zmDataComputador_) {
        zmDataComputador_->KeyUp = [this](int& keyCode, int) {
            if (keyCode == forms::key::Return || keyCode == forms::key::Down) Focus(zmHoraComputador_);
        };
        zmDataComputador_->On("Change", [this](std::span<com::Variant>) { ZmDataComputador_Change(); });
    }
    if (zmHoraComputador_) {
        zmHoraComputador_->KeyUp = [this](int& keyCode, int) {
            if (keyCode == forms::key::Return) BtnProcura_Click();
            if (keyCode == forms::key::Up) Focus(zmDataComputador_);
        };
        zmHoraComputador_->On("Change", [this](std::span<com::Variant>) { ZmHoraComputador_Change(); });
    }
    for (forms::HostedControl* field : {zmSenha_, zmDataComputador_, zmHoraComputador_}) {
        if (!field) continue;
        forms::HighlightEditOnFocus(*field);
    }
}

bool Acesso::StoresListed() { return data1_->HasRecordset() && !data1_->Recordset().Eof(); }

void Acesso::ShowPasswordPanel(bool shown) { painelLocaliza_->SetVisible(shown); }

void Acesso::ShowMessagePanel(const std::string& message) {
    ssPanel1_->SetVisible(true);
    forms::SetHostedText(painelMensagem_, message);
}

namespace {

// Opens TabelaLoja on the program folder's table Loja, standing on the own store (LojaOrigem "*")
// when the station lists one: true then.
bool SeekOwnStore() {
    TabelaLoja.Set(BancoProduto->OpenRecordset("Loja", dao::dbOpenTable));
    TabelaLoja->SetIndex("IndLojaOrigem");
    TabelaLoja->Seek("=", {dao::Value::Text("*")});
    return !TabelaLoja->NoMatch();
}

// The own store's LocalLojas; nothing when the station lists no own store or its folder is Null.
std::optional<std::string> OwnStoreLocalLojas() {
    std::optional<std::string> local;
    if (SeekOwnStore()) {
        const dao::Value value = TabelaLoja.Get()("LocalLojas").GetValue();
        if (!value.IsNull()) local = value.ToText();
    }
    CloseIfOpen(TabelaLoja);
    return local;
}

}  // namespace

void Acesso::Form_Load() {
    bool noUsers = false;
    forms::Trapped(
        [&] {
            SetCaption(ProgramCaption());
            TabelaRelacaoAcesso.Set(BancoBD2->OpenRecordset("Relacao", dao::dbOpenTable));
            TabelaUsuarioAcesso.Set(BancoBD2->OpenRecordset("Usuario", dao::dbOpenTable));
            if (TabelaUsuarioAcesso->Eof()) {
                noUsers = true;
                OpenWithoutLogIn(SairPrograma != "S" ? std::optional(OwnStoreFolder(OwnStoreLocalLojas(), ProgramFolder()))
                                                     : std::nullopt);
                return;
            }
            Contador = 1;
            SQLBase = kSQLBaseLojas;
            PointDataControl(ProgramFolder() + "\\Produto.MDB", SQLBase);
            tbLoja_->Refresh();
            const bool listed = StoresListed();
            if (labelLoja_) labelLoja_->SetVisible(listed);
            frameLoja_->SetVisible(listed);
            ShowPasswordPanel(!listed);
            if (!listed) PastaDados = ProgramFolder();
            NomeLoja = SeekOwnStore() ? OwnStoreName(forms::FromDao(TabelaLoja.Get()("Nome").GetValue()))
                                      : std::string(kOwnStoreMissingName);
            CloseIfOpen(TabelaLoja);
            SetCaption(forms::Trim(NomeLoja) + " - " + ProgramFolder());
            ReadMessageOfTheMoment();
        },
        [](const win::RuntimeError& error) { ReportAndClose(error, kTela, "Form_Load", kCloseProgramSet); });
    if (!noUsers) ProgramHooks().upgradeWindow = this;
}

// No users: no password is asked and the catalogue opens at once, over the data set a log-in into
// the own store opens, upgraded as that log-in upgrades it (the program folder's data set when the
// station lists no own store). An own store whose folder is on neither road is said as the store
// choice says it, and the program ends: there is no other store to choose. `store` is nothing when
// the catalogue was left by Sair: the window closes, and the program ends here rather than opening
// the catalogue again. It runs inside the load's trap, which reports what fails on this road.
void Acesso::OpenWithoutLogIn(const std::optional<StoreChoice>& store) {
    if (store && store->road == StoreRoad::NotFound) {
        forms::MsgBox(kStoreNotFound, forms::mb::Exclamation, "Mensagem");
        SairPrograma = "S";
    } else if (store) {
        PastaDados = store->pastaDados;
        NobodyLoggedIn = true;
        ProgramHooks().upgradeWindow = this;
        AbrirBDLoja();
        if (forms::App().EndRequested()) return;
        ShowCatalogueWindow();
    }
    Unload();
}

// The message is a nicety: a file that cannot be searched for or read is reported once, as an
// error of the load whose description names the file, and the load goes on without a message, so
// the log-in never depends on it.
void Acesso::ReadMessageOfTheMoment() {
    const MomentKey key = KeyOfTheMoment(forms::Now());
    MinutoMensagem = key.minuto;
    SegundoMensagem = key.segundo;
    const std::string file = ProgramFolder() + "\\MOTIVA.TXT";
    forms::Trapped(
        [&] {
            if (forms::UCase(forms::Dir(file)) != "MOTIVA.TXT") {
                frameLinha_->SetVisible(false);
                if (lblMensagemdoMomento_) lblMensagemdoMomento_->SetVisible(false);
                return;
            }
            if (const auto message = MessageOfTheMoment(ReadMotivaLines(file), key)) {
                forms::SetHostedText(lblMensagemMotivacional_, *message);
            }
        },
        [&](const win::RuntimeError& error) {
            ReportError(win::RuntimeError(error.Number(), error.Description() + ": " + file, error.Source()), kTela,
                        "Form_Load");
        });
}

void Acesso::Form_KeyUp(int& keyCode, int) {
    forms::Trapped(
        [this, keyCode] {
            if (painelAtualiza_->Visible() || keyCode != forms::key::Escape) return;
            if (StoresListed() && painelLocaliza_->Visible()) {
                ShowPasswordPanel(false);
                Focus(tbLoja_);
            } else if (SairPrograma == "NAO") {
                SairPrograma = "S";
            } else {
                Unload();
            }
        },
        [](const win::RuntimeError& error) { ReportAndClose(error, kTela, "FormKeyUp", kCloseProgramSet); });
}

void Acesso::Form_Unload(int&) {
    forms::Trapped(
        [this] {
            if (ProgramHooks().upgradeWindow == this) ProgramHooks().upgradeWindow = nullptr;
            FecharBD();
            if (SairPrograma == "S") forms::App().End();
        },
        [](const win::RuntimeError& error) { ReportAndClose(error, kTela, "Form_Unload", kCloseProgramSet); });
}

void Acesso::BtnProcura_Click() {
    forms::Trapped([this] { LogIn(); }, [](const win::RuntimeError& error) { ReportAndClose(error, kTela, "BtnProcura", kCloseProgramSet); });
}

void Acesso::ShowClockFields() {
    const double now = forms::Now();
    forms::SetHostedText(zmDataComputador_, win::FormatDate(win::DatePart(now), "dd/mm/yyyy"));
    forms::SetHostedText(zmHoraComputador_, win::FormatDate(win::TimePart(now), "hh:mm:ss"));
    forms::SetHostedText(lblData_, DateLine(now));
    for (forms::HostedControl* field : {zmDataComputador_, zmHoraComputador_, lblData_}) {
        if (field) field->SetVisible(true);
    }
    lblDataHora_->SetVisible(true);
    Focus(zmDataComputador_);
}

void Acesso::LogIn() {
    const double fileDate = forms::FileDateTime(ProgramFolder() + "\\Produto.MDB");
    if (ClockLooksWrong(fileDate, forms::Today()) &&
        forms::MsgBox(ClockQuestion(forms::Now()), kClockQuestionStyle, "Mensagem") == forms::mb::No) {
        ShowClockFields();
        return;
    }
    TabelaUsuarioAcesso->SetIndex("IndSenha");
    TabelaUsuarioAcesso->Seek("=", {dao::Value::Text(forms::UCase(forms::HostedText(zmSenha_)))});
    if (TabelaUsuarioAcesso->NoMatch()) {
        WrongPassword();
        return;
    }
    forms::App().SetMousePointer(forms::pointer::Hourglass);
    ShowMessagePanel("Aguarde um Instante...");
    ssPanel1_->Refresh();
    Contador = 0;
    NomeUsuario = TabelaUsuarioAcesso.Get()("Usuario").GetValue().ToText();
    CodUsuarioAtual = TabelaUsuarioAcesso.Get()("CodUsuario").GetValue().ToLong();
    SairPrograma = "N";
    NobodyLoggedIn = false;
    // The upgrade yields while it writes its progress here: the window stays as it is meanwhile,
    // its keys and clicks held back, so that no second log-in starts over the running upgrade.
    bool closeAsked = false;
    {
        const forms::BusyScope upgrading(*this);
        AbrirBDLoja();
        closeAsked = upgrading.CloseAsked();
    }
    forms::App().SetMousePointer(forms::pointer::Default);
    if (forms::App().EndRequested()) return;
    if (closeAsked) {
        // The user closed the window during the upgrade, which is done: the window closes now, and
        // with it the program, instead of going on to the catalogue.
        FecharBDLoja();
        return;
    }
    ShowCatalogueWindow();
    Unload();
}

void Acesso::WrongPassword() {
    ShowMessagePanel("Senha Inválida !");
    if (Contador == 2) {
        forms::SetHostedText(painelMensagem_, "Tente Pela Ultima Vez !");
    } else if (Contador == 3) {
        SairPrograma = "S";
        Unload();
        return;
    }
    ++Contador;
    forms::SetHostedText(zmSenha_, "");
    Focus(zmSenha_);
}

void Acesso::TbLoja_Choose() {
    forms::Trapped(
        [this] {
            const std::string local = data1_->Recordset()("LocalLojas").GetValue().ToText();
            const StoreChoice choice = ChooseStore(local);
            if (choice.road == StoreRoad::NotFound) {
                forms::MsgBox(kStoreNotFound, forms::mb::Exclamation, "Mensagem");
                Focus(tbLoja_);
                return;
            }
            PastaDados = choice.pastaDados;
            ShowPasswordPanel(true);
            Focus(zmSenha_);
        },
        // Any other failure ends the choice without a message, the password panel as it was.
        [](const win::RuntimeError&) {});
}

void Acesso::TbLoja_RowColChange() {
    forms::Trapped(
        [this] {
            if (tbLoja_->Row() >= 0) forms::SetHostedText(labelLoja_, data1_->Recordset()("Nome").GetValue().ToText());
        },
        [](const win::RuntimeError&) {});   // labelLoja_ keeps its text
}

// Sets the system date or time from a field's value when it is a valid date; an invalid value
// does nothing, and a refused change of the system clock ends the handler. A change the system
// refuses for want of the right to set the clock is said once in the window (kClockNotSet): each
// key typed into a field tries again.
void Acesso::SetClockFrom(forms::HostedControl* field, void (*set)(double)) {
    forms::Trapped(
        [&] {
            const forms::Value value(forms::HostedText(field));
            if (!forms::IsDate(value)) return;
            set(forms::CDate(forms::Value(forms::CStr(value))));
            forms::SetHostedText(lblData_, DateLine(forms::Now()));
        },
        [this](const win::RuntimeError& error) {
            if (error.Number() != win::err::PermissionDenied || clockRefusalSaid_) return;
            clockRefusalSaid_ = true;
            forms::MsgBox(kClockNotSet, forms::mb::Exclamation, "Mensagem");
        });
}

void Acesso::ZmDataComputador_Change() { SetClockFrom(zmDataComputador_, forms::SetDate); }
void Acesso::ZmHoraComputador_Change() { SetClockFrom(zmHoraComputador_, forms::SetTime); }

// --- UpgradeWindow -------------------------------------------------------------------------------

void Acesso::ClearList() { listTabela_->Clear(); }
void Acesso::AddItem(const std::string& text) { listTabela_->AddItem(text); }
int Acesso::ListCount() const { return listTabela_->ListCount(); }
std::string Acesso::List(int index) const { return listTabela_->List(index); }
void Acesso::SetList(int index, const std::string& text) { listTabela_->SetList(index, text); }
void Acesso::SetListIndex(int index) { listTabela_->SetListIndex(index); }

// The progress panel lies over the store's name and the message of the moment, which keep their
// own visibility beneath it.
void Acesso::SetPanelVisible(bool visible) {
    if (visible) painelAtualiza_->ZOrder();
    painelAtualiza_->SetVisible(visible);
}

void Acesso::SetStoreFrameVisible(bool visible) { frameLoja_->SetVisible(visible); }

// The grid's columns are the store list's fields: while the data control reads anything else (the
// upgrade points it at the users), the grid lets go of it instead of looking for fields it lacks.
void Acesso::PointDataControl(const std::string& databaseName, const std::string& recordSource) {
    const bool stores = recordSource == kSQLBaseLojas;
    if (!stores) tbLoja_->SetArray(nullptr);
    data1_->SetDatabaseName(databaseName);
    data1_->SetRecordSource(recordSource);
    data1_->SetConnect(std::string(";PWD=") + kSenhaLoja);
    data1_->Refresh();
    if (stores) tbLoja_->SetDataSource(*data1_);
}

Acesso& AcessoWindow() {
    static Acesso window;
    return window;
}


}  // namespace report::login
