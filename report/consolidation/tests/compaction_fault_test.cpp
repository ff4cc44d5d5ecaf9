// The compaction of BACKUP.MDB meeting real faults in a run of its own, as a station meets them: a
// program drive that fills, a limit on the size of the files the process writes, the process
// killed at random moments. Whatever the fault, the next run completes and BACKUP.MDB then holds
// every row: the consolidated tables of an undisturbed run and the rows no run touches.
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "report/consolidation/tests/support/run_child.h"

namespace report::consolidation {
namespace {

namespace fs = std::filesystem;

// A tmpfs mounted over a folder for the life of the object, holding a copy of what the folder
// held, that a filler file can fill up; the folder is given back as it was at the end. Mounting
// needs the right to (root, outside a container that denies it): Mounted() says whether the drive
// is there.
class SmallDrive {
public:
    SmallDrive(const fs::path& folder, std::uintmax_t bytes) : folder_(folder), aside_(folder.string() + ".aside") {
        fs::rename(folder_, aside_);
        fs::create_directory(folder_);
        const std::string options = "size=" + std::to_string(bytes);
        mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) == 0;
        if (mounted_) {
            for (const auto& entry : fs::directory_iterator(aside_)) fs::copy(entry.path(), folder_ / entry.path().filename());
        }
    }
    ~SmallDrive() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
        fs::remove(folder_);
        fs::rename(aside_, folder_);
    }
    SmallDrive(const SmallDrive&) = delete;
    SmallDrive& operator=(const SmallDrive&) = delete;

    bool Mounted() const { return mounted_; }

    // Takes all the free room but `left` bytes.
    void Fill(std::uintmax_t left) {
        struct statvfs room {};
        statvfs(folder_.c_str(), &room);
        const std::uintmax_t free = static_cast<std::uintmax_t>(room.f_bavail) * room.f_frsize;
        std::ofstream filler(folder_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (std::uintmax_t written = 0; written + left < free; written += block.size()) filler << block;
    }
    void Empty() { fs::remove(folder_ / "filler"); }

private:
    fs::path folder_, aside_;
    bool mounted_ = false;
};

// The tables whose rows differ between `now` and `expected`, with their row counts ("" when none).
std::string Differences(const testing::Digest& now, const testing::Digest& expected) {
    std::string out;
    for (const auto& [table, rows] : expected) {
        const auto found = now.find(table);
        if (found == now.end()) {
            out += table + " missing; ";
        } else if (found->second != rows) {
            out += table + " " + std::to_string(found->second.size()) + " rows of " + std::to_string(rows.size()) + "; ";
        }
    }
    for (const auto& [table, rows] : now) {
        if (!expected.contains(table)) out += table + " not expected; ";
    }
    return out;
}

constexpr std::uintmax_t kAboveLimit = 400000001;
constexpr int kBallastRows = 512;

class CompactionFaultTest : public testing::ProcessTest {
protected:
    // BACKUP.MDB gets a table no run touches, large enough that its compaction takes a while.
    void SetUp() override {
        AddBallast();
        ProcessTest::SetUp();
    }

    static void AddBallast() {
        dao::Database backup = OpenBackup();
        dao::TableDef table = backup.CreateTableDef("Lastro");
        table.Fields().Append(table.CreateField("Texto", dao::Value::Long(static_cast<int>(dao::DataType::Memo))));
        backup.TableDefs().Append(table);
        AddRow(backup, "Lastro", {{"Texto", dao::Value(std::string(64 * 1024, 'L'))}});
        for (int rows = 1; rows < kBallastRows; rows *= 2) backup.Execute("INSERT INTO Lastro ( Texto ) SELECT Texto FROM Lastro");
        backup.Close();
    }

    // BACKUP.MDB as before the test's runs, grown past the limit (a sparse tail the database does
    // not count), with no Bkp.mdb and no copy a compaction left beside it.
    void RestoreGrown() {
        Restore();
        for (const fs::path& copy : Copies()) fs::remove(copy);
        fs::remove(Host("Bkp.mdb"));
        fs::resize_file(Host("Backup.mdb"), kAboveLimit);
    }

    // The files of the program folder a compaction writes before they take their names.
    static std::vector<fs::path> Copies() {
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(Host("Backup.mdb").parent_path())) {
            if (entry.path().filename().string().find(".compact.") != std::string::npos) copies.push_back(entry.path());
        }
        return copies;
    }

    // Where a killed compaction stood, from the files it left.
    static std::string Stage() {
        if (!fs::exists(Host("Backup.mdb"))) return "between the renames";
        if (fs::exists(Host("Bkp.mdb"))) return "done";
        return Copies().empty() ? "not begun" : "copying";
    }

    // All the child printed, to its end.
    static std::string Finish(Child& child) {
        std::string text = ReadUntil(child, std::string(1, '\0'));
        Wait(child);
        return text;
    }

    // The next run completes, BACKUP.MDB then holds every row, and no copy a killed or failed
    // compaction wrote is left to fill the drive.
    void NextRunCompletes(const std::string& after) {
        Child next = Start();
        const std::string shown = Finish(next);
        EXPECT_NE(shown.find("DONE 1"), std::string::npos) << after << ": " << shown;
        EXPECT_EQ(Differences(Tables(), after_), "") << after;
        EXPECT_EQ(Copies(), std::vector<fs::path>{}) << after;
    }
};

// A run whose compaction fails for want of room, then a run with room.
struct SpaceFault {
    const char* name;
    bool onSmallDrive;               // a tmpfs with 256 KiB left; else a limit on the file size
    std::uintmax_t fileLimit;        // bytes, in the faulted run only
};

TEST_F(CompactionFaultTest, ACompactionThatRunsOutOfRoomIsFollowedByARunWithEveryRow) {
    const SpaceFault faults[] = {
        {"a full program drive", true, 0},
        {"a limit on the size of a file", false, 1024 * 1024},
    };
    for (const SpaceFault& fault : faults) {
        SCOPED_TRACE(fault.name);
        std::optional<SmallDrive> drive;
        std::vector<std::string> environment;
        if (fault.onSmallDrive) {
            drive.emplace(Host("Backup.mdb").parent_path(), 2 * fs::file_size(Host("Backup.saved")) + (8 << 20));
            if (!drive->Mounted()) {
                std::cout << "no tmpfs can be mounted here (mount needs root outside a container): " << fault.name
                          << " is not tried\n";
                continue;
            }
            RestoreGrown();
            drive->Fill(256 * 1024);
        } else {
            RestoreGrown();
            environment.push_back(std::string(testing::kFileLimitVariable) + "=" + std::to_string(fault.fileLimit));
        }
        Child child = Start(environment);
        const std::string shown = Finish(child);
        EXPECT_NE(shown.find("Compactação Imposibilitada!"), std::string::npos) << shown;
        if (drive) drive->Empty();
        NextRunCompletes(fault.name);
    }
}

// The kills fall at random moments over the compaction and a little beyond: the compaction's time
// (a compacting run's less an undisturbed one's) and a quarter more is cut into kKills equal
// slices, one kill at a random moment of each. Every outcome counts, whenever the kill fell (a run
// that ended before it included): the next run must complete with every row.
constexpr int kKills = 10;

TEST_F(CompactionFaultTest, ACompactionKilledAtAnyMomentIsFollowedByARunWithEveryRow) {
    RestoreGrown();
    Child reference = Start();
    ReadUntil(reference, "GO\n");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_NE(Finish(reference).find("DONE 1"), std::string::npos);
    const auto compaction = std::max(std::chrono::steady_clock::now() - start - runTime_, runTime_ / 4);
    const long span = std::chrono::duration_cast<std::chrono::microseconds>(compaction * 5 / 4).count();
    std::mt19937 random(51);
    std::map<std::string, int> stages;
    for (int slice = 0; slice < kKills; ++slice) {
        RestoreGrown();
        Child child = Start();
        ReadUntil(child, "GO\n");
        std::uniform_int_distribution<long> within(span * slice / kKills, span * (slice + 1) / kKills - 1);
        std::this_thread::sleep_for(std::chrono::microseconds(within(random)));
        kill(child.pid, SIGKILL);
        Finish(child);
        const std::string stage = Stage();
        ++stages[stage];
        NextRunCompletes("killed in slice " + std::to_string(slice) + ", " + stage);
    }
    std::cout << "killed compactions:";
    for (const auto& [stage, count] : stages) std::cout << " " << count << " " << stage << ";";
    std::cout << "\n";
}

}  // namespace
}  // namespace report::consolidation
