// What the traps of the data steps that run in a transaction share.
#pragma once

#include <optional>
#include <string>

#include "platform/forms/errors.h"

namespace report::upgrade {

// Reports the error in force (screen "Atualiza", routine `rotina`), rolls back the step's
// transaction when it is open (clearing `transacao`): the trap of a step that then ends.
void ReportAndRollBack(const std::string& rotina, bool& transacao);

// Whether `error` left writes of the upgrade unwritten whatever statement raised it: a full disk
// (3026), a disk error (3043), or any error while the engine's transaction is lost (the engine
// rolled its work back on its own). Going on after one would stamp a store that lacks them.
bool LosesWrites(const win::RuntimeError& error);

// Where an error that left writes unwritten was met, for its one report: the labels of the step
// (screen and routine), and the box the step shows after the report ("" none). A step without a
// trap of its own is reported under the driver's labels.
struct UnwrittenPlace {
    std::string tela = "Geral";
    std::string rotina = "AtualizarBD";
    std::string notice;
};

// Whether a step that traps its own errors must pass `error` on to the driver rather than report it
// and go on: writes unwritten (LosesWrites), or a damaged file (3343), which every later statement
// would meet again and which only the log-in's repair mends.
bool EndsTheRun(const win::RuntimeError& error);

// A step's answer to an error that left its writes unwritten (LosesWrites, or its own commit
// failed): rolls back the step's transaction when it is open (clearing `transacao`), marks the
// error as passed on from `place`, and raises it again, to the driver, which ends the upgrade on
// it with one report under the step's labels and no stamp.
[[noreturn]] void PassOnUnwritten(const win::RuntimeError& error, bool& transacao, const UnwrittenPlace& place);
[[noreturn]] void PassOnUnwritten(const win::RuntimeError& error, const UnwrittenPlace& place);

// Where a step passed an error on with PassOnUnwritten since the last call (nullopt when none did);
// clears the mark.
std::optional<UnwrittenPlace> TakeUnwrittenPassedOn();

}  // namespace report::upgrade
