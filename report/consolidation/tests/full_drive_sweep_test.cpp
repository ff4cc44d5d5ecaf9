// The run on a program drive that fills, at every depth of room from none to 400 KiB, 4 KiB apart
// (a sweep of full_drive.h):
// each depth a run of its own in a process of its own, on a small drive of that process's own (so
// that several depths run at once). Wherever the drive fills, the run ends with at most one error
// box, naming the full disk (3026); BACKUP.MDB keeps every table whole, as the run before left
// it; and the next run, with room, leaves what an undisturbed run leaves.
#include <deque>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/testing/full_drive.h"
#include "report/consolidation/tests/support/run_child.h"

namespace report::consolidation {
namespace {

using testing::DigestText;
using win::testing::Between;
using win::testing::Count;
using testing::kRoomVariable;

using win::testing::kSweepDeepestKiB;
using win::testing::kSweepStepKiB;

// LOJA01's sales grown to kSalesDoublings times twice their number, so that the copy of a sales
// table needs more room than a page cache holds: a drive that fills during it can then end the
// whole transaction, not only the statement.
constexpr int kSalesDoublings = 4;

class FullProgramDriveTest : public testing::ProcessTest {
protected:
    void SetUp() override {
        GrowSales();
        ProcessTest::SetUp();
    }

    static void GrowSales() {
        dao::Database produto = OpenStore("F:\\LOJA01\\Produto.MDB");
        for (int doubling = 0; doubling < kSalesDoublings; ++doubling) {
            dao::Recordset last = produto.OpenRecordset("SELECT Max([Número Venda]) AS Ultima FROM Venda", dao::dbOpenSnapshot);
            const std::string offset = last("Ultima").GetValue().ToText();
            last.Close();
            for (const std::string table : {"Venda", "Itens Venda", "Pagto Venda"}) {
                std::string names, values;
                const dao::Fields fields = produto.TableDefs().Item(table).Fields();
                for (int f = 0; f < fields.Count(); ++f) {
                    const std::string name = "[" + fields.Item(f).Name() + "]";
                    names += (f > 0 ? ", " : "") + name;
                    values += (f > 0 ? ", " : "") + (name == "[Número Venda]" ? name + " + " + offset : name);
                }
                produto.Execute("INSERT INTO [" + table + "] ( " + names + " ) SELECT " + values + " FROM [" + table + "]",
                                dao::dbFailOnError);
            }
        }
        produto.Close();
    }
};

TEST_F(FullProgramDriveTest, AtEveryDepthOfRoomTheRunLeavesBackupWholeWithOneBoxAndTheNextRunCompletes) {
    // Every run after the first finds the tables of the one before in BACKUP.MDB, drops them and
    // makes them anew in its transaction: the runs start from what the reference run left, which
    // a run over the same stores leaves again.
    const std::string after = DigestText(after_);
    std::deque<std::pair<int, Child>> running;
    std::vector<std::pair<int, std::string>> outcomes;
    const auto finishOne = [&] {
        auto& [kib, child] = running.front();
        ReadUntil(child, std::string(1, '\0'));
        Wait(child);
        outcomes.emplace_back(kib, child.text);
        running.pop_front();
    };
    const std::size_t atOnce = win::testing::SweepProcessesAtOnce();
    for (int kib = 0; kib <= kSweepDeepestKiB; kib += kSweepStepKiB) {
        if (running.size() == atOnce) finishOne();
        running.emplace_back(kib, Start({std::string(kRoomVariable) + "=" + std::to_string(kib * 1024)}));
    }
    while (!running.empty()) finishOne();

    int completed = 0;
    for (const auto& [kib, text] : outcomes) {
        SCOPED_TRACE(std::to_string(kib) + " KiB of room: " + text);
        if (text.starts_with("SKIP ")) GTEST_SKIP() << "no small drive can be mounted here: " << text.substr(5);
        const std::string faulted = Between(text, "DONE ", "TABLES "), next = Between(text, "NEXT ", "TABLES ");
        const std::string faultedTables = Between(text, "TABLES ", "\n");
        const std::string nextTables = Between(text.substr(text.find("NEXT ") == std::string::npos ? 0 : text.find("NEXT ")),
                                               "TABLES ", "\n");
        ASSERT_FALSE(faulted.empty());
        ASSERT_FALSE(next.empty());
        const std::size_t errorBoxes = Count(faulted, "Ocorreu um Erro de Sistema");
        EXPECT_LE(errorBoxes, 1u);
        if (errorBoxes == 1) {
            EXPECT_EQ(Count(faulted, "Número: 3026"), 1u);
        }
        EXPECT_EQ(Count(faulted, "Número: "), errorBoxes) << "no other error";
        const bool done = faulted.starts_with("1 ");
        completed += done;
        EXPECT_EQ(faultedTables, after) << "BACKUP.MDB as it was";
        EXPECT_TRUE(next.starts_with("1 ")) << "the next run completes";
        EXPECT_EQ(Count(next, "Número: "), 0u);
        EXPECT_EQ(nextTables, after);
    }
    std::cout << outcomes.size() << " depths, " << completed << " of them with room for the whole run\n";
    EXPECT_LT(completed, static_cast<int>(outcomes.size())) << "the sweep never met a full drive";
}

}  // namespace
}  // namespace report::consolidation
