/*
 * Routes each window call to its std::function in the shared Hooks, and an empty hook makes the
 * call do nothing. It also holds the report state shared by catalogue and consolidation.
 * ResetWindowHooks clears the five window hooks and restores that state.
 */
#include "report/core/windows.h"

#include <functional>

namespace report {

std::string RelatorioConsolidado = "N";
forms::Value Resposta;

Hooks& ProgramHooks() {
    // A function-local static, built on first use, so every caller shares this one Hooks.
    static Hooks hooks;
    return hooks;
}

namespace {

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

}  // namespace

void ShowCatalogueWindow() { Call(ProgramHooks().showCatalogue); }

void ShowConsolidationWindow() { Call(ProgramHooks().showConsolidation); }

void CloseConsolidationWindow() { Call(ProgramHooks().closeConsolidation); }

void RunReport() {
    // A copy: the run may unload the window that filled the hook.
    const std::function<void()> run = ProgramHooks().runReport;
    Call(run);
}

void BackToReportChoice() { Call(ProgramHooks().backToReportChoice); }

void ResetWindowHooks() {
    Hooks& hooks = ProgramHooks();
    hooks.showCatalogue = nullptr;
    hooks.showConsolidation = nullptr;
    hooks.closeConsolidation = nullptr;
    hooks.runReport = nullptr;
    hooks.backToReportChoice = nullptr;
    RelatorioConsolidado = std::string(1, 'N');
    Resposta = forms::Value();
}

}  // namespace report
