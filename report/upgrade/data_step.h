// What the traps of the data steps that run in a transaction share.
#pragma once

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

// Whether a step that traps its own errors must pass `error` on to the driver rather than report it
// and go on: writes unwritten (LosesWrites), or a damaged file (3343), which every later statement
// would meet again and which only the log-in's repair mends.
bool EndsTheRun(const win::RuntimeError& error);

// A step's answer to an error that left its writes unwritten (LosesWrites, or its own commit
// failed): rolls back the step's transaction when it is open (clearing `transacao`), marks the
// error as passed on, and raises it again, to the driver, which ends the upgrade on it with one
// report and no stamp.
[[noreturn]] void PassOnUnwritten(const win::RuntimeError& error, bool& transacao);
[[noreturn]] void PassOnUnwritten(const win::RuntimeError& error);

// Whether a step passed an error on with PassOnUnwritten since the last call; clears the mark.
bool TakeUnwrittenPassedOn();

}  // namespace report::upgrade
