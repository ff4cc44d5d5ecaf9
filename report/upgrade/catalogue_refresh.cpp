// The report catalogue refresh from an update package: AtualizaBD2, CorrigeCriterio and
// AtualizaBD2Bkp.
//
// The package PastaDados\PROG.MDB carries its own Aplicacao, PreConsulta, Selecionar and
// TabelaTemporaria. The refresh writes only the program folder's Bd2.MDB (BancoBD2):
//
//   show the panel -> open the package exclusively, remove its password, close it
//   -> CorrigeCriterio -> open the package shared
//   -> copy the four catalogue tables of BancoBD2 into the package (AplicacaoBD2, ...)
//   -> in one transaction: add the package's new entries to Aplicacao; replace PreConsulta,
//      Selecionar and TabelaTemporaria by the package's rows
//   -> AtualizaBD2Bkp: in one transaction, the package's Aplicacao becomes AplicacaoBkp and the
//      entries both hold take the package's names, queries, files and flags
//   -> close the package and delete it
//
// The package's statements name it in an IN '...' clause, which carries no password: that is why
// its password is removed first. A run that ends in the trap leaves the package in place, so the
// next log-in applies it again; every step can run again over what an interrupted run left (the
// copy tables are dropped and made anew).
//
// Recovery of AtualizaBD2 (and, with AplicacaoBkp on BancoBD2, of AtualizaBD2Bkp):
//   writes unwritten (a full disk) roll back, pass to the upgrade driver, which ends the upgrade
//                                  with this step's report ("Acesso", the routine) and box
//   3031  (not a valid password)   go on with the next statement
//   3010  (table exists)           drop the copy table being made, retry
//   3343  (damaged)                box "Banco de Dados Danificado !" / "Favor Executar Novamente !",
//                                  a line in ERRO.TXT naming the file, end
//   other                          report ("Acesso", the routine), box "Atualização do BD2.MDB Não
//                                  Foi Realizada !", end
// A merge that fails rolls back whole, so a package that lacks a catalogue table or a column the
// statements read (PreConsulta without Mensagem), or holds a value the catalogue's field does not
// take (a text in a number field, a field declared of another type: 3421; a number beyond a
// whole-number field's range: 3349; a text beyond a text field's size: 3163), is refused with
// Bd2.MDB's catalogue as it was; it
// stays in the data folder, as every package whose run ends in the trap does, and the box says so
// at each log-in until a sound package takes its place.
// AtualizaBD2Bkp rolls its transaction back on every way out that does not commit it, so that the
// upgrade's later steps never run inside a transaction left open.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dao/errors.h"
#include "platform/forms/errors.h"
#include "platform/forms/fileio.h"
#include "platform/forms/services.h"
#include "platform/forms/strings.h"
#include "platform/win/textformat.h"
#include "report/core/connections.h"
#include "report/core/error_routine.h"
#include "report/core/jet_literals.h"
#include "report/core/state.h"
#include "report/upgrade/data_step.h"
#include "report/upgrade/progress.h"
#include "report/upgrade/upgrade.h"

namespace report::upgrade {

namespace {

using forms::Resume;
using forms::StepFlow;

constexpr int kRefreshCache = 8;   // dbRefreshCache
constexpr int kFreeLocks = 1;      // dbFreeLocks

// A progress line of the refresh: added, then painted.
void Line(const std::string& text) {
    UpgradeWindowInForce().AddItem(text);
    Yield();
}

// A damaged file (the package, or Bd2.MDB): the box, which names no file, and the log line, which
// names the package being applied when the engine's description does not name it already, so that
// whoever reads ERRO.TXT knows which file to replace.
void Damaged(const win::RuntimeError& error, const std::string& rotina) {
    const std::string package = PastaDados + "\\PROG.MDB";
    std::string description = error.Description();
    if (forms::UCase(description).find(forms::UCase(package)) == std::string::npos) {
        description += " (pacote " + package + ")";
    }
    LogError(win::RuntimeError(error.Number(), description, error.Source()), "Acesso", rotina);
    forms::MsgBox("Banco de Dados Danificado !\r\rFavor Executar Novamente !", forms::mb::Exclamation, "Mensagem");
}

constexpr const char* kNotDone = "Atualização do BD2.MDB Não Foi Realizada !";

Resume ReportNotDone(const std::string& rotina) {
    ReportError("Acesso", rotina);
    forms::MsgBox(kNotDone, forms::mb::Exclamation, "Mensagem");
    return Resume::Leave();
}

// The IN clause naming the package, its file name in the case the statement writes it.
std::string InPackage(const char* file = "\\Prog.MDB") { return InFile(PastaDados + file); }

// One catalogue table copied from BancoBD2 into the package.
struct Copy {
    const char* line;
    const char* table;   // the copy table of the package
    std::string (*statement)();
};

const Copy kCopies[] = {
    {"Importando Aplicação .... ", "AplicacaoBD2",
     [] { return "SELECT Aplicacao.* INTO AplicacaoBd2 " + InPackage("\\Prog.mdb") + " FROM Aplicacao"; }},
    {"Importando Pre-Consulta .... ", "PreConsultaBD2",
     [] { return "SELECT PreConsulta.* INTO PreConsultaBD2   " + InPackage("\\Prog.mdb") + " FROM PreConsulta"; }},
    {"Importando Selecionar .... ", "SelecionarBD2",
     [] { return "SELECT Selecionar.* INTO SelecionarBD2  " + InPackage("\\Prog.mdb") + " FROM Selecionar "; }},
    {"Importando Tabela Temporaria .... ", "TabelaTemporariaBD2",
     [] { return "SELECT TabelaTemporaria.* INTO TabelaTemporariaBD2  " + InPackage("\\Prog.mdb") + " FROM TabelaTemporaria "; }},
};

std::string InsertAplicacao() {
    return "INSERT INTO Aplicacao ( CodAplicacao, Nome,CodClassificacao,Nivel,Comentario, Consulta, Relatorio, "
           "Consolidado,Inclusao,Alteracao,Usuario,Maquina ) SELECT DISTINCTROW Aplicacao.CodAplicacao, "
           "Aplicacao.Nome,Aplicacao.CodClassificacao,Aplicacao.Nivel,Aplicacao.Comentario, Aplicacao.Consulta, "
           "Aplicacao.Relatorio, Aplicacao.Consolidado,Aplicacao.Inclusao,Aplicacao.Alteracao,Aplicacao.Usuario,"
           "Aplicacao.Maquina FROM Aplicacao LEFT JOIN AplicacaoBD2 ON Aplicacao.CodAplicacao = "
           "AplicacaoBD2.CodAplicacao " + InPackage() + " WHERE AplicacaoBD2.CodAplicacao Is Null";
}

std::string InsertPreConsulta() {
    return "INSERT INTO PreConsulta ( CodAplicacao, PreConsulta, Mensagem )  SELECT DISTINCTROW "
           "PreConsulta.codAplicacao, PreConsulta.PreConsulta, PreConsulta.Mensagem FROM PreConsulta LEFT JOIN "
           "PreConsultaBD2 ON (PreConsulta.PreConsulta = PreConsultaBD2.PreConsulta) AND (PreConsulta.CodAplicacao= "
           "PreConsultaBD2.CodAplicacao) " + InPackage();
}

std::string InsertSelecionar() {
    return "INSERT INTO Selecionar ( CodAplicacao, Tabela )  SELECT DISTINCTROW Selecionar.CodAplicacao, "
           "Selecionar.Tabela FROM Selecionar LEFT JOIN SelecionarBD2 ON (Selecionar.Tabela = SelecionarBD2.Tabela) "
           "AND (Selecionar.CodAplicacao = SelecionarBD2.CodAplicacao) " + InPackage();
}

std::string InsertTabelaTemporaria() {
    return "INSERT INTO TabelaTemporaria ( CodAplicacao, Tabela )  SELECT DISTINCTROW TabelaTemporaria.CodAplicacao, "
           "TabelaTemporaria.Tabela FROM TabelaTemporaria LEFT JOIN TabelaTemporariaBD2 ON (TabelaTemporaria.Tabela = "
           "TabelaTemporariaBD2.Tabela) AND (TabelaTemporaria.CodAplicacao= TabelaTemporariaBD2.CodAplicacao)  " +
           InPackage();
}

// Only the entries the package also holds take its values: an inner join, since through an outer
// join an entry of the local catalogue alone would have every field set to Null.
const char* const kUpdateAplicacao =
    "UPDATE Aplicacao INNER JOIN AplicacaoBkp ON Aplicacao.CodAplicacao = AplicacaoBkp.CodAplicacao SET "
    "Aplicacao.CodAplicacao = [AplicacaoBkp].[CodAplicacao], Aplicacao.Nome = [AplicacaoBkp].[nome], "
    "Aplicacao.Consulta = [AplicacaoBkp].[Consulta], Aplicacao.Relatorio = [AplicacaoBkp].[Relatorio], "
    "Aplicacao.Consolidado = [AplicacaoBkp].[Consolidado], Aplicacao.Comentario = [AplicacaoBkp].[Comentario], "
    "Aplicacao.Nivel = [AplicacaoBkp].[Nivel], Aplicacao.CodClassificacao = [AplicacaoBkp].[CodClassificacao] ";

// The merge of one table: its line, then its statements on BancoBD2.
void AddMerge(forms::StepList& steps, const std::string& name, const char* line,
              std::vector<std::string (*)()> statements) {
    steps.Add("merge." + name + ".line", [line](StepFlow&) { Line(line); });
    for (std::size_t i = 0; i < statements.size(); ++i) {
        const auto statement = statements[i];
        steps.Add("merge." + name + "." + std::to_string(i), [statement](StepFlow&) { BancoBD2->Execute(statement()); });
    }
}

// The package's fields the merge reads, table by table.
struct MergedTable {
    const char* table;
    std::vector<const char*> fields;
};

const MergedTable kMerged[] = {
    {"Aplicacao", {"CodAplicacao", "Nome", "CodClassificacao", "Nivel", "Comentario", "Consulta", "Relatorio",
                   "Consolidado", "Inclusao", "Alteracao", "Usuario", "Maquina"}},
    {"PreConsulta", {"CodAplicacao", "PreConsulta", "Mensagem"}},
    {"Selecionar", {"CodAplicacao", "Tabela"}},
    {"TabelaTemporaria", {"CodAplicacao", "Tabela"}},
};

enum class FieldKind { Number, Text, Date };

FieldKind KindOf(dao::DataType type) {
    switch (type) {
        case dao::DataType::Text:
        case dao::DataType::Memo: return FieldKind::Text;
        case dao::DataType::Date: return FieldKind::Date;
        default: return FieldKind::Number;
    }
}

// The range of the whole-number types; none for the others.
std::optional<std::pair<double, double>> WholeRange(dao::DataType type) {
    switch (type) {
        case dao::DataType::Byte: return std::pair{0.0, 255.0};
        case dao::DataType::Integer: return std::pair{-32768.0, 32767.0};
        case dao::DataType::Long: return std::pair{-2147483648.0, 2147483647.0};
        default: return std::nullopt;
    }
}

std::size_t Characters(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

[[noreturn]] void Refuse(long number, const char* table, const char* field, const std::string& what) {
    throw win::RuntimeError(number, dao::JetErrorText(number) + " (" + PastaDados + "\\PROG.MDB: " + table + "." +
                                        field + " " + what + ")", "DAO.DBEngine");
}

// One of the package's fields against the catalogue's field of the same name: declared as a field of
// the same kind (a text field, a number field or a date field), and each value one the catalogue's
// field takes: a number that fits it (3421 for anything else, 3349 beyond a whole-number type's
// range), a text no longer than its size (3163). Each value is read as the package holds it, text
// included: a number field read as a number would turn a text into 0.
void CheckMergedField(const dao::Database& package, const char* table, const char* field) {
    const dao::Field target = BancoBD2->TableDefs().Item(table).Fields().Item(field);
    std::optional<dao::Field> found;
    // A plain try: a table or a field the package lacks is left to the statement that reads it,
    // which refuses the package under its own number (3078, 3265).
    try {
        found = package.TableDefs().Item(table).Fields().Item(field);
    } catch (const win::RuntimeError& error) {
        if (error.Number() != dao::jet::ItemNotFound) throw;
        return;
    }
    const dao::Field& source = *found;
    const FieldKind kind = KindOf(target.Type());
    if (KindOf(source.Type()) != kind) Refuse(dao::jet::ConversionError, table, field, "declared of another type");
    if (kind == FieldKind::Date) return;
    const std::string name = std::string("[") + field + "]";
    dao::Recordset values = package.OpenRecordset(
        "SELECT CStr(" + name + ") AS Texto FROM [" + table + "] WHERE " + name + " Is Not Null", dao::dbOpenSnapshot);
    const auto range = WholeRange(target.Type());
    for (; !values.Eof(); values.MoveNext()) {
        const std::string text = values("Texto").GetValue().ToText();
        if (kind == FieldKind::Text) {
            if (target.Type() == dao::DataType::Text && Characters(text) > static_cast<std::size_t>(target.Size())) {
                Refuse(dao::jet::TextTooLong, table, field, "'" + text + "'");
            }
            continue;
        }
        const std::optional<double> number = win::ParseNumberText(text);
        if (!number) Refuse(dao::jet::ConversionError, table, field, "'" + text + "'");
        if (range && (*number < range->first - 0.5 || *number >= range->second + 0.5)) {
            Refuse(dao::jet::NumericOverflow, table, field, "'" + text + "'");
        }
    }
    values.Close();
}

void CheckMergedValues(const dao::Database& package) {
    for (const MergedTable& merged : kMerged) {
        for (const char* field : merged.fields) CheckMergedField(package, merged.table, field);
    }
}

class Import {
public:
    void Run() {
        // A plain try: the package is closed on every way out, an error passed on included.
        try {
            forms::RunSteps(Steps(), [this](const win::RuntimeError& error, std::string_view) { return Recover(error); });
        } catch (...) {
            CloseIfOpen(package_);
            throw;
        }
        CloseIfOpen(package_);
    }

private:
    forms::StepList Steps();
    Resume Recover(const win::RuntimeError& error);
    void RollBackMerge() {
        if (!merging_) return;
        merging_ = false;
        ProgramEngine().Rollback();
    }

    DatabaseHandle package_;
    std::string copyTable_;   // the copy table being made, dropped by the 3010 branch
    bool merging_ = false;    // the merge's transaction is open
};

forms::StepList Import::Steps() {
    forms::StepList steps;
    steps.Add("show", [](StepFlow&) {
        UpgradeWindow& window = UpgradeWindowInForce();
        window.SetStoreFrameVisible(false);
        window.SetPanelVisible(true);
        window.ClearList();
        Line("Atualizando Aplicações .... ");
        Line("Abrindo Banco de Dados .... ");
    });
    steps.Add("open.exclusive", [this](StepFlow&) {
        CaminhoBanco = PastaDados + "\\PROG.MDB";
        const std::string connect = ";DATABASE= " + PastaDados + "\\PROG.MDB" + ";PWD=" + kSenhaLoja;
        package_.Set(ProgramEngine().OpenDatabase(CaminhoBanco, true, false, connect));
    });
    steps.Add("password", [this](StepFlow&) { package_->NewPassword(kSenhaLoja, ""); });
    steps.Add("close.exclusive", [this](StepFlow&) {
        package_->Close();
        package_.Reset();
    });
    steps.Add("criterio", [](StepFlow&) { CorrigeCriterio(); });
    steps.Add("open.shared", [this](StepFlow&) { package_.Set(ProgramEngine().OpenDatabase(PastaDados + "\\PROG.MDB")); });
    for (const Copy& copy : kCopies) {
        const std::string label = std::string("copy.") + copy.table;
        steps.Add(label + ".line", [&copy, this](StepFlow&) {
            Line(copy.line);
            copyTable_ = copy.table;
        });
        steps.Add(label, [&copy](StepFlow&) { BancoBD2->Execute(copy.statement()); });
    }
    // The merge is one transaction: a package that lacks a table or a column the statements read
    // fails one of them, and Bd2.MDB keeps its catalogue as it was instead of an emptied table. Its
    // values are checked first against the catalogue's fields, which the statements would fill
    // with whatever the package holds.
    steps.Add("merge.begin", [this](StepFlow&) {
        ProgramEngine().BeginTrans();
        merging_ = true;
    });
    steps.Add("merge.check", [this](StepFlow&) { CheckMergedValues(*package_); });
    AddMerge(steps, "Aplicacao", "Atualizando Aplicação .... ", {InsertAplicacao});
    AddMerge(steps, "PreConsulta", "Atualizando Pré-Consulta .... ",
             {[] { return std::string("DELETE * FROM PreConsulta "); }, InsertPreConsulta});
    AddMerge(steps, "Selecionar", "Atualizando Selecionar .... ",
             {[] { return std::string("DELETE * FROM Selecionar "); }, InsertSelecionar});
    AddMerge(steps, "TabelaTemporaria", "Atualizando TabelaTemporaria .... ",
             {[] { return std::string("DELETE * FROM TabelaTemporaria "); }, InsertTabelaTemporaria});
    steps.Add("merge.commit", [this](StepFlow&) {
        ProgramEngine().CommitTrans();
        merging_ = false;
    });
    steps.Add("idle", [](StepFlow&) {
        ProgramEngine().Idle(kRefreshCache);
        ProgramEngine().Idle(kFreeLocks);
    });
    steps.Add("fechando", [](StepFlow&) { Line("Fechando Banco de Dados .... "); });
    steps.Add("bkp", [](StepFlow&) { AtualizaBD2Bkp(); });
    steps.Add("close", [this](StepFlow&) {
        package_->Close();
        package_.Reset();
    });
    steps.Add("kill", [](StepFlow&) { forms::Kill(PastaDados + "\\Prog.MDB"); });
    return steps;
}

Resume Import::Recover(const win::RuntimeError& error) {
    if (LosesWrites(error)) PassOnUnwritten(error, merging_, {"Acesso", "AtualizaBD2", kNotDone});
    switch (error.Number()) {
        case dao::jet::InvalidPassword:
            return Resume::Next();
        case dao::jet::TableExists:
            package_->Execute("Drop Table " + copyTable_);
            return Resume::Retry();
        case dao::jet::DatabaseNotRecognised:
            RollBackMerge();
            Damaged(error, "AtualizaBD2");
            return Resume::Leave();
        default:
            RollBackMerge();
            return ReportNotDone("AtualizaBD2");
    }
}

}  // namespace

std::string FourDigitYears(std::string text) {
    const auto isY = [](char c) { return c == 'y' || c == 'Y'; };
    for (std::size_t at = 0; at + 4 <= text.size(); ++at) {
        if (text[at] == '/' && isY(text[at + 1]) && isY(text[at + 2]) && text[at + 3] == '"') {
            text.replace(at + 1, 3, "YYYY\"");
        }
    }
    return text;
}

void CorrigeCriterio() {
    RecordsetHandle criterios;
    criterios.Set(BancoBD2->OpenRecordset("Criterio", dao::dbOpenTable));
    struct Closer {
        RecordsetHandle& handle;
        ~Closer() { CloseIfOpen(handle); }
    } closer{criterios};
    while (!criterios->Eof()) {
        const dao::Value current = (*criterios)("Criterio").GetValue();
        const std::string texto = current.IsNull() ? " " : current.ToText();
        criterios->Edit();
        (*criterios)("Criterio").SetValue(dao::Value::Text(FourDigitYears(texto)));
        criterios->Update();
        criterios->MoveNext();
    }
}

// The refresh's transaction flag ("S" while open, "N" once ended), with the rollback that every
// way out of AtualizaBD2Bkp that did not commit takes, an error raised inside the handler included.
class BkpTransaction {
public:
    ~BkpTransaction() {
        // A plain try: a destructor must not raise.
        try {
            RollBack();
        } catch (const win::RuntimeError&) {
            // The engine could not roll back: nothing more can be done for the transaction here.
        }
    }
    void Begin() {
        flag_ = kSim;
        ProgramEngine().BeginTrans();
    }
    void Commit() {
        ProgramEngine().CommitTrans();
        flag_ = kNao;
    }
    void RollBack() {
        if (flag_ != kSim) return;
        flag_ = kNao;
        ProgramEngine().Rollback();
    }

private:
    std::string flag_;
};

void AtualizaBD2Bkp() {
    BkpTransaction transacao;
    forms::RunSteps(
        {
            {"begin", [&](StepFlow&) { transacao.Begin(); }},
            {"line", [](StepFlow&) { Line("Atualizando AplicaçãoBkp .... "); }},
            {"copy", [](StepFlow&) { BancoBD2->Execute(" SELECT Aplicacao.* INTO AplicacaoBkp FROM Aplicacao " + InPackage()); }},
            {"update", [](StepFlow&) { BancoBD2->Execute(kUpdateAplicacao); }},
            {"commit", [&](StepFlow&) {
                 Yield();
                 transacao.Commit();
                 ProgramEngine().Idle(kRefreshCache);
                 ProgramEngine().Idle(kFreeLocks);
             }},
            {"fechando", [](StepFlow&) { Line("Fechando Banco de Dados .... "); }},
        },
        [&](const win::RuntimeError& error, std::string_view) {
            if (LosesWrites(error)) {
                transacao.RollBack();
                PassOnUnwritten(error, {"Acesso", "AtualizaBD2Bkp", kNotDone});
            }
            switch (error.Number()) {
                case dao::jet::InvalidPassword:
                    return Resume::Next();
                case dao::jet::TableExists:
                    BancoBD2->Execute("Drop Table AplicacaoBkp");
                    return Resume::Retry();
                case dao::jet::DatabaseNotRecognised:
                    transacao.RollBack();
                    Damaged(error, "AtualizaBD2Bkp");
                    return Resume::Leave();
                default:
                    transacao.RollBack();
                    return ReportNotDone("AtualizaBD2Bkp");
            }
        });
}

void AtualizaBD2() {
    Import import;
    import.Run();
}

}  // namespace report::upgrade
