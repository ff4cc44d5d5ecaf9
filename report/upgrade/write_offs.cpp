// The reception write-off table of the store's Produto.MDB put into service: its relation to the
// transfer items, and its one-time fill with the items received after the last stock count.
//
// CriarRelacao: relation "ItensTransEntBaixa", "Itens TransEnt" (one) to "ItensTransEntBaixa"
// (many) on NroTrans and Sequencia, cascading updates and deletes. An existing relation (3012)
// ends it silently; any other error is reported ("Geral", "CriarRelacao"), but for one that left
// writes unwritten (a full disk), which passes on to the driver.
//
// AtualizaItemTransEntBaixa: the count moment is UltimaVenda.UltimaContagem (its date part and its
// time part to the second); every item with a received quantity above 0 received on or after the
// count date is written off once (SeqBaixa 1, the reception date and time, the received quantity),
// except those received on the count date at or before the count time. All rows are written in
// one transaction; any error is reported ("Atualiza", "AtualizaItemTransEntBaixa") and rolls back
// what this call wrote, when its transaction is open, so the next upgrade tries again. An error
// that left writes unwritten (a full disk, a failed commit) rolls back too, and passes on to the
// driver instead of being reported here.
#include <cmath>
#include <string_view>
#include <utility>

#include "platform/dao/errors.h"
#include "platform/forms/errors.h"
#include "report/core/connections.h"
#include "report/core/error_routine.h"
#include "report/upgrade/data_step.h"
#include "report/upgrade/upgrade.h"

namespace report::upgrade {

namespace {

constexpr long kCascadeUpdates = 256;
constexpr long kCascadeDeletes = 4096;

const char* const kSelecionados =
    "SELECT [Itens TransEnt].* From [Itens TransEnt], UltimaVenda WHERE ((([Itens TransEnt].DataRecepcao)>="
    "Format(CDate([UltimaVenda].[UltimaContagem]),'dd/mm/yyyy')) AND (([Itens TransEnt].QuantidadeRecebida)>0));";

// A time of day as whole seconds, as its "hh:mm:ss" text holds it.
long long Seconds(double oleTime) { return std::llround((oleTime - std::floor(oleTime)) * 86400.0); }

// Writes off once each item of `itens` into `baixa`, but for those received on the count's date
// (`dataContagem`) at or before its time (`horaContagem`, in seconds).
void WriteOffReceived(dao::Recordset& itens, dao::Recordset& baixa, double dataContagem, long long horaContagem) {
    for (; !itens.Eof(); itens.MoveNext()) {
        const dao::Value data = itens("DataRecepcao").GetValue();
        const dao::Value hora = itens("HoraRecepcao").GetValue();
        if (!data.IsNull() && data.ToDouble() == dataContagem && !hora.IsNull() && hora.ToDouble() < 1.0 &&
            Seconds(hora.ToDouble()) <= horaContagem) {
            continue;
        }
        baixa.AddNew();
        baixa("NroTrans").SetValue(itens("NroTrans").GetValue());
        baixa("Sequencia").SetValue(itens("Sequencia").GetValue());
        baixa("SeqBaixa").SetValue(dao::Value::Integer(1));
        baixa("DtBaixa").SetValue(data);
        baixa("HrBaixa").SetValue(hora);
        baixa("Qtde").SetValue(itens("QuantidadeRecebida").GetValue());
        baixa.Update();
    }
}

}  // namespace

bool LosesWrites(const win::RuntimeError& error) {
    return error.Number() == dao::jet::DiskFull || error.Number() == dao::jet::DiskError ||
           ProgramEngine().TransactionLost() != 0;
}

bool EndsTheRun(const win::RuntimeError& error) {
    return LosesWrites(error) || error.Number() == dao::jet::DatabaseNotRecognised;
}

namespace {
std::optional<UnwrittenPlace> gUnwrittenPassedOn;
}  // namespace

void PassOnUnwritten(const win::RuntimeError& error, bool& transacao, const UnwrittenPlace& place) {
    if (transacao) {
        transacao = false;
        ProgramEngine().Rollback();
    }
    PassOnUnwritten(error, place);
}

void PassOnUnwritten(const win::RuntimeError& error, const UnwrittenPlace& place) {
    gUnwrittenPassedOn = place;
    throw error;
}

std::optional<UnwrittenPlace> TakeUnwrittenPassedOn() { return std::exchange(gUnwrittenPassedOn, std::nullopt); }

void ReportAndRollBack(const std::string& rotina, bool& transacao) {
    ReportError("Atualiza", rotina);
    if (transacao) {
        transacao = false;
        ProgramEngine().Rollback();
    }
}

void CriarRelacao() {
    report::Handle<dao::Relation> relacao;
    forms::Trapped(
        [&] {
            relacao.Set(BancoProdutoLoja->CreateRelation("ItensTransEntBaixa", "Itens TransEnt", "ItensTransEntBaixa",
                                                         kCascadeUpdates + kCascadeDeletes));
            for (const char* name : {"NroTrans", "Sequencia"}) {
                dao::Field field = relacao->CreateField(name);
                relacao->Fields().Append(field);
                relacao->Fields().Item(name).SetForeignName(name);
            }
            BancoProdutoLoja->Relations().Append(*relacao);
        },
        [](const win::RuntimeError& error) {
            if (EndsTheRun(error)) PassOnUnwritten(error, {"Geral", "CriarRelacao", ""});
            if (error.Number() != dao::jet::RelationExists) {
                ReportError("Geral", "CriarRelacao");
            }
        });
}

void AtualizaItemTransEntBaixa() {
    report::Handle<dao::Recordset> baixa;
    report::Handle<dao::Recordset> itens;
    bool transacao = false;
    bool committing = false;
    forms::Trapped(
        [&] {
            TabelaUltimaVenda.Set(BancoProdutoLoja->OpenRecordset("UltimaVenda"));
            baixa.Set(BancoProdutoLoja->OpenRecordset("ItensTransEntBaixa"));
            const dao::Value contagem = (*TabelaUltimaVenda)("UltimaContagem").GetValue();
            if (contagem.IsNull()) win::Raise(win::err::InvalidUseOfNull);
            itens.Set(BancoProdutoLoja->OpenRecordset(kSelecionados, dao::dbOpenSnapshot));
            ProgramEngine().BeginTrans();
            transacao = true;
            WriteOffReceived(*itens, *baixa, std::floor(contagem.ToDouble()), Seconds(contagem.ToDouble()));
            committing = true;
            ProgramEngine().CommitTrans();
            transacao = false;
        },
        [&](const win::RuntimeError& error) {
            if (EndsTheRun(error) || committing) {
                CloseIfOpen(itens);
                CloseIfOpen(baixa);
                CloseIfOpen(TabelaUltimaVenda);
                PassOnUnwritten(error, transacao, {"Atualiza", "AtualizaItemTransEntBaixa", ""});
            }
            ReportAndRollBack("AtualizaItemTransEntBaixa", transacao);
        });
    CloseIfOpen(itens);
    CloseIfOpen(baixa);
    CloseIfOpen(TabelaUltimaVenda);
}

}  // namespace report::upgrade
