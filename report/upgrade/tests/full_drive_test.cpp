// The log-in's upgrade on a data drive that fills up, run in a child process as a station meets
// it: the run ends with one box naming the cause, the store keeps its old stamp, and the next
// log-in, with room, completes the upgrade to exactly what one undisturbed upgrade leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/app.h"
#include "platform/win/testing/full_drive.h"
#include "report/upgrade/tests/support/catalogue.h"
#include "report/upgrade/tests/support/store_rounds.h"
#include "report/upgrade/upgrade.h"

namespace report::testing {
namespace {

using win::testing::Between;
using win::testing::Count;
using win::testing::FullDriveMode;
using win::testing::FullDriveRun;
using win::testing::ModeName;
using win::testing::RunOnFullDrive;

class FullDriveRounds : public StoreRoundsTest {
protected:
    // One log-in's upgrade of the store in the data folder: what it raised out of the driver, what
    // it showed, and whether it asked the program to end, one line each.
    std::string UpgradeOnce() {
        std::string out;
        // A plain try: the test reports what escapes the driver.
        try {
            OpenDataSet();
            upgrade::AtualizarBD();
        } catch (const win::RuntimeError& error) {
            out += "raised " + std::to_string(error.Number()) + "\n";
        }
        for (const std::string& text : BoxTexts()) out += "box " + text + "\n";
        if (forms::App().EndRequested()) out += "end requested\n";
        CloseAll();
        return out;
    }
};

// A depth of room, and the labels of the step that meets the full drive there (the field rebuild
// meets it first when the room is at its smallest).
struct Room {
    FullDriveMode mode;
    int kib;
    const char* place;
};

class FullDriveTest : public FullDriveRounds, public ::testing::WithParamInterface<Room> {
protected:
    // The upgrade of the store in the data folder with `kib` KiB of room (UpgradeOnce).
    FullDriveRun UpgradeOnAFullDrive(FullDriveMode mode, int kib) {
        CloseAll();
        return RunOnFullDrive(mode, Host(kData), static_cast<std::uintmax_t>(kib) * 1024, [this] { return UpgradeOnce(); });
    }
};

TEST_P(FullDriveTest, TheUpgradeStopsWithOneBoxUnstampedAndTheNextLogInCompletesIt) {
    const auto [mode, kib, place] = GetParam();
    const std::string reference = UndisturbedDump();
    CopyOldStoreAgain();
    Seed();

    const FullDriveRun run = UpgradeOnAFullDrive(mode, kib);
    if (!run.skipped.empty()) GTEST_SKIP() << "the drive cannot be filled this way here: " << run.skipped;
    // One box, the error box naming the full disk, and nothing raised out of the driver.
    EXPECT_EQ(Count(run.report, "box "), 1u) << run.report;
    EXPECT_EQ(Count(run.report, "box Ocorreu um Erro de Sistema ! \r\n Entre em Contato com o Responsavel...\r\n\r\n"
                                "Not enough space on disk.\r\nNúmero: 3026\r\n"), 1u) << run.report;
    EXPECT_EQ(run.report.find("raised"), std::string::npos) << run.report;
    EXPECT_EQ(run.report.find("end requested"), std::string::npos) << run.report;
    EXPECT_EQ(Count(ErrorLog(), "Nro.: "), 1u) << ErrorLog();
    EXPECT_EQ(Count(ErrorLog(), "Nro.: 3026 Tela -> " + std::string(place) + " Not enough space on disk."), 1u) << ErrorLog();

    ASSERT_NO_THROW(OpenDataSet());
    EXPECT_EQ(Stamp(), Date("01/01/2001")) << "the stamp stays as it was";
    window_.ClearList();
    boxes_.shown.clear();
    Upgrade();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(Stamp(), Date("01/10/2002"));
    CloseAll();
    EXPECT_EQ(Dump(), reference);
}

INSTANTIATE_TEST_SUITE_P(Room, FullDriveTest,
                         ::testing::Values(Room{FullDriveMode::Tmpfs, 64, "Geral AtualizarBD"},
                                           Room{FullDriveMode::Tmpfs, 16, "Geral AtualizarBD"},
                                           Room{FullDriveMode::Tmpfs, 24, "Atualiza AtualizaEstrutura"},
                                           Room{FullDriveMode::Tmpfs, 8, "Atualiza AtualizaEstrutura"},
                                           Room{FullDriveMode::Tmpfs, 0, "Atualiza AtualizaEstrutura"},
                                           Room{FullDriveMode::FileSizeLimit, 64, "Geral AtualizarBD"},
                                           Room{FullDriveMode::FileSizeLimit, 16, "Geral AtualizarBD"}),
                         [](const ::testing::TestParamInfo<Room>& info) {
                             return std::string(ModeName(info.param.mode)) + "With" + std::to_string(info.param.kib) + "KiB";
                         });

// The catalogue refresh (an update package lies in the data folder) meeting the full drive: the
// upgrade stops there with the refresh's report, under its own labels, and its notice; the
// package stays for the next log-in.
TEST_F(FullDriveRounds, ACatalogueRefreshOnAFullDriveIsReportedUnderItsOwnLabels) {
    dao::Database bd2 = ProgramEngine().OpenDatabase(std::string(kProgram) + "\\Bd2.MDB", false, false, ";PWD=TORPAL");
    catalogue::FillProgramCatalogue(bd2);
    bd2.Close();
    dao::Database package = Create(std::string(kData) + "\\PROG.MDB");
    catalogue::FillPackage(package);
    package.Close();
    InstalledUpgradeSteps().AtualizaBD2 = upgrade::AtualizaBD2;
    CloseAll();
    const FullDriveRun run = RunOnFullDrive(FullDriveMode::Tmpfs, Host(kData), 0, [this] {
        BancoBD2.Set(ProgramEngine().OpenDatabase(std::string(kProgram) + "\\Bd2.MDB", false, false,
                                                  ConnectLoja(kProgram, "\\Bd2.MDB")));
        const std::string out = UpgradeOnce();
        CloseIfOpen(BancoBD2);
        return out;
    });
    if (!run.skipped.empty()) GTEST_SKIP() << "no small drive can be mounted here: " << run.skipped;
    EXPECT_EQ(Count(run.report, "box "), 2u) << run.report;
    EXPECT_EQ(Count(run.report, "Número: 3026\r\n"), 1u) << run.report;
    EXPECT_EQ(Count(run.report, "box Atualização do BD2.MDB Não Foi Realizada !\n"), 1u) << run.report;
    EXPECT_EQ(Count(run.report, "raised"), 0u) << run.report;
    EXPECT_EQ(Count(run.report, "end requested"), 0u) << run.report;
    EXPECT_EQ(Count(ErrorLog(), "Nro.: "), 1u) << ErrorLog();
    EXPECT_EQ(Count(ErrorLog(), "Nro.: 3026 Tela -> Acesso AtualizaBD2 Not enough space on disk."), 1u) << ErrorLog();
    EXPECT_TRUE(std::filesystem::exists(Host(std::string(kData) + "\\PROG.MDB")));
    OpenDataSet();
    EXPECT_EQ(Stamp(), Date("01/01/2001")) << "the stamp stays as it was";
}

// The log-in's upgrade on a data drive that fills, at every depth of room from none to 400 KiB, 4
// KiB apart (a sweep of full_drive.h): each depth an upgrade of its own in a child process, on a
// small drive of that child's own (so that several depths run at once), followed in the same
// child, with the room given back, by the next log-in's upgrade.
class FullDataDriveSweepTest : public FullDriveRounds {
protected:
    // Every table of every store file with its row count, "rows <file>.<table> <count>" a line each.
    std::string RowCounts() {
        std::string out;
        for (const std::string& name : StoreFiles()) {
            dao::Database db = OpenStore(name);
            for (int t = 0; t < db.TableDefs().Count(); ++t) {
                const dao::TableDef table = db.TableDefs().Item(t);
                out += "rows " + name + "." + table.Name() + " " + std::to_string(table.RecordCount()) + "\n";
            }
            db.Close();
        }
        return out;
    }

    std::string StampText() {
        OpenDataSet();
        const std::string text = "stamp " + std::to_string(Stamp()) + "\n";
        CloseAll();
        return text;
    }

    // One log-in's upgrade (UpgradeOnce), what it logged and the stamp it left.
    std::string LogInOnce() {
        std::filesystem::remove("ERRO.TXT");
        window_.ClearList();
        boxes_.shown.clear();
        const std::string out = UpgradeOnce();
        forms::App().ResetForTests();
        return out + "log " + ErrorLog() + "\n" + StampText();
    }

    // The child's body: the upgrade on the full drive, the files' row counts, then the next
    // log-in's upgrade with room and whether it left what an undisturbed one leaves.
    std::string FaultedThenNext(const std::string& reference) {
        const std::filesystem::path own = std::filesystem::current_path() / ("child-" + std::to_string(getpid()));
        std::filesystem::create_directory(own);
        std::filesystem::current_path(own);
        std::string out = LogInOnce() + RowCounts();
        win::testing::EmptyFilledFolder(Host(kData));
        out += "next\n" + LogInOnce();
        out += Dump() == reference ? "next equal\n" : "next differs\n";
        return out;
    }

    // The "rows" lines of `text`, table -> count.
    static std::map<std::string, std::string> Rows(const std::string& text) {
        std::map<std::string, std::string> rows;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("rows ")) continue;
            const auto space = line.rfind(' ');
            rows[line.substr(5, space - 5)] = line.substr(space + 1);
        }
        return rows;
    }
};

TEST_F(FullDataDriveSweepTest, AtEveryDepthOfRoomTheUpgradeEndsWithOneBoxUnstampedAndTheNextLogInCompletesIt) {
    const std::string reference = UndisturbedDump();
    const auto after = Rows(RowCounts());
    CopyOldStoreAgain();
    Seed();
    CloseAll();
    const auto before = Rows(RowCounts());
    const std::string oldStamp = "stamp " + std::to_string(Date("01/01/2001")) + "\n";
    const std::string newStamp = "stamp " + std::to_string(Date("01/10/2002")) + "\n";

    std::deque<std::pair<int, win::testing::FullDriveChild>> running;
    std::vector<std::pair<int, FullDriveRun>> outcomes;
    const auto finishOne = [&] {
        outcomes.emplace_back(running.front().first, win::testing::FinishOnPrivateFullDrive(running.front().second));
        running.pop_front();
    };
    const std::size_t atOnce = win::testing::SweepProcessesAtOnce();
    for (int kib = 0; kib <= win::testing::kSweepDeepestKiB; kib += win::testing::kSweepStepKiB) {
        if (running.size() == atOnce) finishOne();
        running.emplace_back(kib, win::testing::StartOnPrivateFullDrive(Host(kData), static_cast<std::uintmax_t>(kib) * 1024,
                                                                        [&] { return FaultedThenNext(reference); }));
    }
    while (!running.empty()) finishOne();

    int stopped = 0;
    std::map<std::string, std::string> depthsByPlace;  // the labels a stop was reported under -> depths
    for (const auto& [kib, run] : outcomes) {
        if (!run.skipped.empty()) GTEST_SKIP() << "no small drive can be mounted here: " << run.skipped;
        SCOPED_TRACE(std::to_string(kib) + " KiB of room:\n" + run.report);
        const std::string faulted = run.report.substr(0, run.report.find("next\n"));
        const std::string next = run.report.substr(std::min(run.report.size(), run.report.find("next\n")));
        const std::size_t boxes = Count(faulted, "box ");
        EXPECT_LE(boxes, 1u);
        EXPECT_EQ(Count(faulted, "raised"), 0u);
        EXPECT_EQ(Count(faulted, "end requested"), 0u);
        if (boxes == 1) {
            ++stopped;
            EXPECT_EQ(Count(faulted, "Número: 3026\r\n"), 1u);
            EXPECT_EQ(Count(faulted, "Nro.: "), 1u);
            EXPECT_EQ(Count(faulted, "Nro.: 3026 "), 1u);
            EXPECT_NE(faulted.find(oldStamp), std::string::npos) << "no stamp";
            const std::string place = Between(faulted, "Tela -> ", " Not enough");
            depthsByPlace[place] += " " + std::to_string(kib);
        } else {
            EXPECT_NE(faulted.find(newStamp), std::string::npos);
        }
        // Every table whole: each holds its rows of before the upgrade or of after it.
        const auto now = Rows(faulted);
        for (const auto& [table, rows] : before) {
            const auto found = now.find(table);
            EXPECT_TRUE(found != now.end() && (found->second == rows || found->second == after.at(table)))
                << table << " had " << rows << " rows";
        }
        EXPECT_EQ(Count(next, "box "), 0u);
        EXPECT_NE(next.find(newStamp), std::string::npos);
        EXPECT_NE(next.find("next equal"), std::string::npos);
    }
    std::cout << outcomes.size() << " depths, " << stopped << " of them stopped by the full drive\n";
    for (const auto& [place, depths] : depthsByPlace) std::cout << "  reported under " << place << " at KiB" << depths << "\n";
    EXPECT_GT(stopped, 0);
}

}  // namespace
}  // namespace report::testing
