// Runs the edit-field fuzz target's seed scripts (fuzz/seeds/fuzz_edit_field/) through the target
// in the normal build, one after another, so that every test run tries them: a seed that trips an
// assertion of the engine or the target's own checks ends the program (abort), as it would end a
// fuzzing run. Prints one line per seed and the closing count.
//
//   replay_seeds FOLDER...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> seeds;
    for (int i = 1; i < argc; ++i) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i], error))
            if (entry.is_regular_file()) seeds.push_back(entry.path());
        if (error) {
            std::fprintf(stderr, "replay_seeds: cannot read %s: %s\n", argv[i], error.message().c_str());
            return 2;
        }
    }
    std::sort(seeds.begin(), seeds.end());
    if (seeds.empty()) {
        std::fprintf(stderr, "replay_seeds: no seed script in the folders given\n");
        return 2;
    }
    for (const auto& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::printf("seed %s (%zu bytes)\n", seed.filename().c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu passed, 0 failed\n", seeds.size());
    return 0;
}
