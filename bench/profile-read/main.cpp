// profile_read_bench: the time of the first read of a WIN.INI of N sections (each with two keys,
// every tenth a repeat of an earlier name), for N doubling up to the largest given, so that the
// figures show how the time grows with the file. The read parses the whole file; a key of the
// last section is looked up, then a key of a section that is absent.
//
//   profile_read_bench [SECTIONS]     largest number of sections, 80000 when not given
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "platform/win/profile.h"
#include "platform/win/testing/temp_machine_root.h"

namespace {

void WriteWinIni(const std::filesystem::path& file, int sections) {
    std::string text;
    for (int n = 0; n < sections; ++n) {
        const int name = n % 10 == 9 ? n / 2 : n;   // a repeated section counts only the first time
        text += "[Secao" + std::to_string(name) + "]\r\nChave=" + std::to_string(n) + "\r\nOutra=x\r\n";
    }
    std::ofstream(file, std::ios::binary) << text;
}

struct Times {
    double wall = 1e9;
    double cpu = 1e9;   // of this process: what the read costs whatever else the machine runs
};

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Times TimesOfFirstRead(int sections) {
    const win::testing::TempMachineRoot root;
    WriteWinIni(root.DriveC() / "WINDOWS" / "WIN.INI", sections);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const win::ProfileFile winIni = win::ProfileFile::WinIni();
    const std::string last = winIni.GetString("SECAO" + std::to_string(sections - 2), "chave", "");
    const std::string absent = winIni.GetString("Nenhuma", "Chave", "absent");
    const Times times{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                      CpuSeconds() - cpuStart};
    if (last.empty() || absent != "absent") std::fprintf(stderr, "profile_read_bench: wrong values read\n");
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    int largest = 80000;
    if (argc > 1 && std::from_chars(argv[1], argv[1] + std::strlen(argv[1]), largest).ec != std::errc()) {
        std::fprintf(stderr, "usage: profile_read_bench [SECTIONS]\n");
        return 2;
    }
    std::printf("%10s %12s %12s %18s\n", "sections", "wall s", "cpu s", "cpu us per section");
    for (int sections = std::max(1, largest / 16); sections <= largest; sections *= 2) {
        Times best;
        for (int run = 0; run < 3; ++run) {
            const Times times = TimesOfFirstRead(sections);
            best = {std::min(best.wall, times.wall), std::min(best.cpu, times.cpu)};
        }
        std::printf("%10d %12.3f %12.3f %18.3f\n", sections, best.wall, best.cpu, best.cpu * 1e6 / sections);
        if (sections * 2 > largest && sections != largest) sections = largest / 2;
    }
    return 0;
}
