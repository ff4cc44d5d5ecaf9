// The program's hooks: an empty hook does nothing, a filled one runs, and the report run survives
// a run that empties its own hook (the catalogue window unloads while it prints).
#include "report/core/hooks.h"

#include <gtest/gtest.h>

#include "report/core/connections.h"
#include "report/core/startup.h"
#include "report/core/windows.h"

namespace report {
namespace {

TEST(HooksTest, EachCallPointRunsItsOwnHookAndNothingWhenEmpty) {
    // Each row pairs a hook (a pointer to a member of Hooks) with the call point that should run
    // it.
    struct Row {
        const char* name;
        std::function<void()> Hooks::*hook;
        void (*call)();
    };
    const Row rows[] = {
        {"showLogin", &Hooks::showLogin, ShowLoginWindow},
        {"runUpgrade", &Hooks::runUpgrade, AtualizarBD},
        {"showCatalogue", &Hooks::showCatalogue, ShowCatalogueWindow},
        {"showConsolidation", &Hooks::showConsolidation, ShowConsolidationWindow},
        {"closeConsolidation", &Hooks::closeConsolidation, CloseConsolidationWindow},
        {"runReport", &Hooks::runReport, RunReport},
        {"backToReportChoice", &Hooks::backToReportChoice, BackToReportChoice},
    };
    // The hooks are saved and emptied first, so hooks set by other tests cannot add calls; they
    // are restored at the end.
    const Hooks saved = ProgramHooks();
    ProgramHooks() = Hooks{};
    for (const Row& row : rows) {
        for (const Row& other : rows) other.call();   // all empty: nothing happens
        int calls = 0;
        ProgramHooks().*row.hook = [&] { ++calls; };
        for (const Row& other : rows) other.call();
        // Every call point runs once, yet the count is exactly 1: no other call point runs this
        // hook.
        EXPECT_EQ(calls, 1) << row.name << " runs from its own call point only";
        ProgramHooks().*row.hook = nullptr;
    }
    ProgramHooks() = saved;
}

TEST(HooksTest, AReportRunThatEmptiesItsHookStillRunsToItsEnd) {
    int finished = 0;
    // The hook empties itself while running; RunReport must still finish that run without failing.
    ProgramHooks().runReport = [&] {
        ProgramHooks().runReport = nullptr;
        ++finished;
    };
    RunReport();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(ProgramHooks().runReport);
}

TEST(HooksTest, ResetWindowHooksKeepsTheLogInAndTheUpgrade) {
    const Hooks saved = ProgramHooks();
    int login = 0, upgrade = 0;
    ProgramHooks().showLogin = [&] { ++login; };
    ProgramHooks().runUpgrade = [&] { ++upgrade; };
    ProgramHooks().showCatalogue = [] {};
    ProgramHooks().showConsolidation = [] {};
    ProgramHooks().closeConsolidation = [] {};
    ProgramHooks().runReport = [] {};
    ProgramHooks().backToReportChoice = [] {};
    RelatorioConsolidado = "S";
    // Clears the five window hooks and sets RelatorioConsolidado back to "N".
    ResetWindowHooks();
    EXPECT_FALSE(ProgramHooks().showCatalogue);
    EXPECT_FALSE(ProgramHooks().showConsolidation);
    EXPECT_FALSE(ProgramHooks().closeConsolidation);
    EXPECT_FALSE(ProgramHooks().runReport);
    EXPECT_FALSE(ProgramHooks().backToReportChoice);
    EXPECT_EQ(RelatorioConsolidado, "N");
    // The log-in and upgrade hooks are kept, so each still runs once.
    ShowLoginWindow();
    AtualizarBD();
    EXPECT_EQ(login, 1);
    EXPECT_EQ(upgrade, 1);
    ProgramHooks() = saved;
}

}  // namespace
}  // namespace report
