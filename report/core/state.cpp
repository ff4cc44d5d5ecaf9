/*
 * Defines the shared handles and log-in values that state.h declares, together with the helpers
 * that close them, find the program folder and build the one database engine. The handles start
 * unopened and the values start empty or zero. ResetProgramState brings all of them back to that
 * state, closing the fourteen recordsets before the five databases, while the folder override and
 * the engine survive it.
 */
#include "report/core/state.h"

#include "platform/dao/errors.h"
#include "platform/forms/app.h"

namespace report {

DatabaseHandle BancoProduto;
DatabaseHandle BancoBD2;
DatabaseHandle BancoProdutoLoja;
DatabaseHandle BancoBD2Loja;
DatabaseHandle BancoCep;

RecordsetHandle TabelaRelacao;
RecordsetHandle TabelaUsuario;

RecordsetHandle TabelaCep;
RecordsetHandle TabelaLocalidadeCep;
RecordsetHandle TabelaLocalidade;
RecordsetHandle TabelaLogradouroCep;
RecordsetHandle TabelaBairro;
RecordsetHandle TabelaCpc;
RecordsetHandle TabelaGrandeUsuario;
RecordsetHandle TabelaUnidOper;
RecordsetHandle TabelaLogradouroUf;

std::string CaminhoBanco;
bool CepAberto = false;

std::string PastaDados;
std::int32_t CodUsuarioAtual = 0;
std::string NomeUsuario;
bool NobodyLoggedIn = false;
std::string NomeLoja;
std::string SairPrograma;
std::int16_t Contador = 0;
std::string SQLBase;
RecordsetHandle TabelaLoja;
RecordsetHandle TabelaUsuarioAcesso;
RecordsetHandle TabelaRelacaoAcesso;

std::string Tela;
std::string Rotina;

void CloseIfOpen(DatabaseHandle& handle) {
    if (!handle.IsOpen()) return;
    handle->Close();
    // Reset after Close, so the handle reads as unopened and a second call returns at once.
    handle.Reset();
}

void CloseIfOpen(RecordsetHandle& handle) {
    if (!handle.IsOpen()) return;
    // A plain try: one error number means "closed already"; any other goes to the caller's trap.
    try {
        handle->Close();
    } catch (const win::RuntimeError& error) {
        // Closed already, or its database was: either way there is nothing left to close.
        if (error.Number() != dao::jet::ObjectClosed) throw;
    }
    handle.Reset();
}

namespace {
std::string& ProgramFolderOverride() {
    // A function-local static, so the override exists on first use whatever the order of static
    // initialisation.
    static std::string folder;
    return folder;
}
}  // namespace

std::string ProgramFolder() {
    return ProgramFolderOverride().empty() ? forms::App().Path() : ProgramFolderOverride();
}

void SetProgramFolder(std::string folder) { ProgramFolderOverride() = std::move(folder); }

dao::DBEngine& ProgramEngine() {
    // Built once, on the first call, by the immediately invoked lambda; every later call returns
    // the same engine.
    static dao::DBEngine engine = [] {
        dao::DBEngine made;
        // A statement running when the program is asked to end is interrupted (app.h).
        made.SetStopFlag(&forms::Application::EndSignalled());
        return made;
    }();
    return engine;
}

void ResetProgramState() {
    // Recordsets go first, while the databases they were opened on are still open.
    for (RecordsetHandle* rs : {&TabelaRelacao, &TabelaUsuario, &TabelaLoja, &TabelaUsuarioAcesso,
                                &TabelaRelacaoAcesso, &TabelaCep, &TabelaLocalidadeCep, &TabelaLocalidade,
                                &TabelaLogradouroCep, &TabelaBairro, &TabelaCpc, &TabelaGrandeUsuario,
                                &TabelaUnidOper, &TabelaLogradouroUf}) {
        CloseIfOpen(*rs);
    }
    for (DatabaseHandle* db : {&BancoProduto, &BancoBD2, &BancoProdutoLoja, &BancoBD2Loja, &BancoCep}) {
        CloseIfOpen(*db);
    }
    // Every plain value goes back to its start: empty text, zero or false.
    CaminhoBanco.clear();
    CepAberto = false;
    PastaDados.clear();
    CodUsuarioAtual = 0;
    NomeUsuario.clear();
    NobodyLoggedIn = false;
    NomeLoja.clear();
    SairPrograma.clear();
    Contador = 0;
    SQLBase.clear();
    Tela.clear();
    Rotina.clear();
}

}  // namespace report
