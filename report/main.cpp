// The program's process entry: the window system, the hooks through which each subsystem reaches
// another's window, then the program's own Main, then the event loop while a window is loaded.
#include <iostream>

#include "platform/controls/report/page_buffers.h"
#include "platform/forms/app.h"
#include "platform/win/files.h"
#include "platform/win/paths.h"
#include "report/consolidation/consolidacao.h"
#include "report/core/error_routine.h"
#include "report/core/hooks.h"
#include "report/core/startup.h"
#include "report/login/acesso.h"
#include "report/upgrade/upgrade.h"
#include "report/reports/inicio.h"

int main(int argc, char** argv) {
    // Without a machine root there is no registry, profile or drive to start from: one line, and
    // nothing is created anywhere.
    if (const auto refusal = win::MachineRootRefusal()) {
        std::cerr << "report: " << *refusal << '\n';
        return 2;
    }
    // A write past a file size limit fails as on a full drive (3026); it never ends the program.
    win::IgnoreFileSizeSignal();
    // First, before any thread: printing and PDF files reuse their page buffers (page_buffers.h).
    controls::report::KeepPageBuffersInTheHeap();
    forms::WindowSystem windowSystem(argc, argv);
    // A logout or shutdown ends the program as an orderly close does.
    forms::App().WatchEndSignals();
    // An error no handler's trap caught is reported, and the program goes on.
    report::InstallErrorGuard();
    report::upgrade::InstallUpgrade();
    report::reports::InstallReports();
    report::consolidation::InstallConsolidation();
    report::Hooks& hooks = report::ProgramHooks();
    hooks.showLogin = [] { report::login::AcessoWindow().Show(); };
    hooks.runUpgrade = report::upgrade::AtualizarBD;
    hooks.showCatalogue = [] { report::reports::InicioWindow().Show(); };
    hooks.showConsolidation = [] { report::consolidation::ConsolidationWindow().Show(); };
    hooks.closeConsolidation = [] {
        if (report::consolidation::ConsolidationWindow().IsLoaded()) report::consolidation::ConsolidationWindow().Unload();
    };
    report::Main();
    return forms::App().Run();
}
