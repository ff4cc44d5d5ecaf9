// house-rules TREE: checks every file of the source tree TREE against the house's rules
// (tools/house-rules/rules.h) and prints "path:line: rule" for each line that breaks one.
// Exits 1 when any does, 2 when TREE cannot be read. Build trees (a folder holding
// CMakeCache.txt), hidden folders and binary files are passed over.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/house-rules/rules.h"

namespace {
namespace fs = std::filesystem;

bool Skipped(const fs::directory_entry& folder) {
    const std::string name = folder.path().filename().string();
    return name.empty() || name[0] == '.' || fs::exists(folder.path() / "CMakeCache.txt");
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: house-rules TREE\n";
        return 2;
    }
    const fs::path top = argv[1];
    std::error_code error;
    fs::recursive_directory_iterator walk(top, fs::directory_options::none, error);
    if (error) {
        std::cerr << "house-rules: cannot read " << top << ": " << error.message() << "\n";
        return 2;
    }
    int files = 0;
    int breaches = 0;
    for (auto it = fs::begin(walk); it != fs::end(walk); it.increment(error)) {
        if (error) {
            std::cerr << "house-rules: " << error.message() << "\n";
            return 2;
        }
        if (it->is_directory() && Skipped(*it)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!it->is_regular_file() || it->is_symlink()) continue;
        const std::string text = Read(it->path());
        if (text.find('\0') != std::string::npos) continue;
        ++files;
        const house::Place place{fs::relative(it->path(), top).generic_string()};
        for (const auto& breach : house::CheckFile(place, text)) {
            std::cout << breach.path << ':' << breach.line << ": " << breach.rule << '\n';
            ++breaches;
        }
    }
    std::cout << files << " files checked, " << breaches << " lines break a rule\n";
    return breaches == 0 ? 0 : 1;
}
