// SIGTERM and SIGHUP end a program that watches them as an orderly close does: a child process with
// a database written inside an open transaction receives the signal while it yields, shows a box,
// runs a long statement in a trapped procedure, or waits in the event loop. It must end by that
// signal, with the transaction rolled back, no lock file and no journal left, and the file whole;
// likewise while it waits for a lock another holder keeps on a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/errors.h"
#include "platform/forms/services.h"
#include "platform/forms/tests/support/qt_app.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/testing/temp_machine_root.h"

namespace {

constexpr const char* kFile = "C:\\Vendas.MDB";
constexpr int kCommitted = 5;
// Exit codes of a child that went past the point where it should have ended.
constexpr int kWentOn = 3;

// Boxes that must never show: the child leaves with kWentOn when one does.
class NoBoxes : public forms::MessageBoxes {
public:
    int Show(const std::string&, int, const std::string&) override { _exit(kWentOn); }
    std::optional<std::string> Input(const std::string&, const std::string&, const std::string&) override {
        _exit(kWentOn);
    }
};

// Sends `signal` to this process after `delay`, from a thread of its own.
void SignalLater(int signal, std::chrono::milliseconds delay) {
    std::thread([signal, delay] {
        std::this_thread::sleep_for(delay);
        kill(getpid(), signal);
    }).detach();
}

struct Case {
    const char* where;
    int signal;
    // Runs in the child with the transaction open; the child must end inside it.
    std::function<void(const dao::DBEngine&, dao::Database&)> body;
};

class EndSignalTest : public ::testing::Test {
protected:
    void SetUp() override {
        forms::testing::QtApp();
        const dao::DBEngine engine;
        dao::Database db = engine.CreateDatabase(kFile);
        dao::TableDef venda = db.CreateTableDef("Venda");
        venda.Fields().Append(venda.CreateField("Numero", static_cast<int>(dao::DataType::Long), 4));
        venda.Fields().Append(venda.CreateField("Texto", static_cast<int>(dao::DataType::Text), 50));
        db.TableDefs().Append(venda);
        for (int n = 1; n <= kCommitted; ++n) db.Execute("INSERT INTO Venda VALUES (" + std::to_string(n) + ", 'antes')");
        db.Close();
    }

    // The child: the signals watched, rows written inside a transaction, then the case's body.
    // Its exit status.
    static int RunChild(const Case& row) {
        const pid_t child = fork();
        if (child == 0) {
            alarm(60);   // a child that never ends fails the case instead of hanging the test
            NoBoxes boxes;
            forms::InstallMessageBoxes(&boxes);
            forms::App().WatchEndSignals();
            const dao::DBEngine engine;
            engine.SetBusyTimeout(0);
            engine.SetStopFlag(&forms::Application::EndSignalled());
            dao::Database db = engine.OpenDatabase(kFile, false, false, "");
            engine.BeginTrans();
            for (int n = 0; n < 100; ++n) db.Execute("INSERT INTO Venda VALUES (" + std::to_string(100 + n) + ", 'durante')");
            row.body(engine, db);
            _exit(kWentOn);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return status;
    }

    static std::vector<std::string> Leftovers() {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(win::HostPath("C:\\"))) {
            const std::string name = entry.path().filename().string();
            if (name.find(".lck") != std::string::npos || name.find("-journal") != std::string::npos) found.push_back(name);
        }
        return found;
    }

    static long Rows() {
        const dao::DBEngine engine;
        dao::Database db = engine.OpenDatabase(kFile, false, false, "");
        dao::Recordset rs = db.OpenRecordset("SELECT Count(*) FROM Venda", dao::dbOpenSnapshot);
        const long rows = rs(0).GetValue().ToLong();
        rs.Close();
        db.Close();
        return rows;
    }

    win::testing::TempMachineRoot root_;
};

TEST_F(EndSignalTest, TheSignalledProgramRollsBackRemovesItsLockFilesAndEndsByTheSignal) {
    const auto longStatement = [](const dao::DBEngine&, dao::Database& db) {
        forms::Trapped(
            [&] {
                // Over 10^10 rows to count: it runs until something stops it.
                db.OpenRecordset("SELECT Count(*) FROM Venda AS a, Venda AS b, Venda AS c, Venda AS d, Venda AS e",
                                 dao::dbOpenSnapshot);
            },
            [](const win::RuntimeError&) { _exit(kWentOn); });
    };
    const Case rows[] = {
        {"yielding", SIGTERM, [](const dao::DBEngine&, dao::Database&) {
             raise(SIGTERM);
             forms::DoEvents();
         }},
        {"yielding", SIGHUP, [](const dao::DBEngine&, dao::Database&) {
             raise(SIGHUP);
             forms::DoEvents();
         }},
        {"about to show a box", SIGTERM, [](const dao::DBEngine&, dao::Database&) {
             raise(SIGTERM);
             forms::MsgBox("Deseja Continuar ?", forms::mb::YesNo);
         }},
        {"inside a long statement of a trapped procedure", SIGTERM, [&](const dao::DBEngine& e, dao::Database& db) {
             SignalLater(SIGTERM, std::chrono::milliseconds(200));
             longStatement(e, db);
         }},
        {"inside a long statement of a trapped procedure", SIGHUP, [&](const dao::DBEngine& e, dao::Database& db) {
             SignalLater(SIGHUP, std::chrono::milliseconds(200));
             longStatement(e, db);
         }},
        {"waiting for a lock another holder keeps on a file", SIGTERM, [](const dao::DBEngine&, dao::Database&) {
             // The profiles' writers' lock, held through a description of its own: the write waits.
             const int held = open((win::MachineRoot() / "profile.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
             struct flock lock {};
             lock.l_type = F_WRLCK;
             if (held < 0 || fcntl(held, F_OFD_SETLK, &lock) != 0) _exit(kWentOn + 1);
             SignalLater(SIGTERM, std::chrono::milliseconds(200));
             win::ProfileFile::WinIni().WriteString("intl", "sShortDate", "dd/MM/yyyy");
             forms::DoEvents();
         }},
        {"waiting in the event loop", SIGHUP, [](const dao::DBEngine&, dao::Database&) {
             SignalLater(SIGHUP, std::chrono::milliseconds(100));
             const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             while (std::chrono::steady_clock::now() < until) {
                 QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
             }
         }},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(std::string(row.where) + ", signal " + std::to_string(row.signal));
        const int status = RunChild(row);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.signal) << "status " << status;
        EXPECT_EQ(Leftovers(), std::vector<std::string>{});
        EXPECT_EQ(Rows(), kCommitted);
    }
}

}  // namespace
