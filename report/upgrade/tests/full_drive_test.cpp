// The log-in's upgrade on a data drive that fills up, run in a child process as a station meets
// it: the run ends with one box naming the cause, the store keeps its old stamp, and the next
// log-in, with room, completes the upgrade to exactly what one undisturbed upgrade leaves.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/forms/app.h"
#include "report/upgrade/tests/support/full_drive.h"
#include "report/upgrade/tests/support/store_rounds.h"

namespace report::testing {
namespace {

class FullDriveTest : public StoreRoundsTest,
                      public ::testing::WithParamInterface<std::tuple<FullDriveMode, int>> {
protected:
    // The upgrade of the store in the data folder with `kib` KiB of room: what it showed, what it
    // raised out of the driver, and whether it asked the program to end, one line each.
    FullDriveRun UpgradeOnAFullDrive(FullDriveMode mode, int kib) {
        CloseAll();
        return RunOnFullDrive(mode, Host(kData), static_cast<std::uintmax_t>(kib) * 1024, [this] {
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
        });
    }

    static std::size_t Count(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_P(FullDriveTest, TheUpgradeStopsWithOneBoxUnstampedAndTheNextLogInCompletesIt) {
    const auto [mode, kib] = GetParam();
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
    EXPECT_EQ(Count(ErrorLog(), "Nro.: 3026 Tela -> Geral AtualizarBD Not enough space on disk."), 1u) << ErrorLog();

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
                         ::testing::Combine(::testing::Values(FullDriveMode::Tmpfs, FullDriveMode::FileSizeLimit),
                                            ::testing::Values(64, 16)),
                         [](const ::testing::TestParamInfo<std::tuple<FullDriveMode, int>>& info) {
                             return std::string(ModeName(std::get<0>(info.param))) + "With" +
                                    std::to_string(std::get<1>(info.param)) + "KiB";
                         });

}  // namespace
}  // namespace report::testing
