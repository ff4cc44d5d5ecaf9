// Feeds arbitrary bytes to the profile reader as WIN.INI (any encoding, sections, keys, sizes,
// line ends, byte-order marks), reads values out of it, then writes one entry named from the
// input and reads it back. Any file must read without a crash, a leak or a hang (the run's
// time-out catches a read that grows faster than the file); a write that is taken must read back
// as written, and one that is refused must leave the file as it was.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace {

std::filesystem::path winIni;

std::string ReadBack() {
    std::ifstream in(winIni, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Takes the next `size`-prefixed piece of the input (its first byte is the length).
std::string Take(std::string_view& input) {
    if (input.empty()) return {};
    const std::size_t size = std::min<std::size_t>(static_cast<unsigned char>(input.front()) % 24, input.size() - 1);
    std::string piece(input.substr(1, size));
    input.remove_prefix(1 + size);
    return piece;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A name or value that reads back exactly as written: no blanks at its ends, no pair of quotes
// around it (the reader trims and unquotes), and nothing that starts a comment.
bool ReadsBackAsWritten(const std::string& text) {
    if (text.empty()) return true;
    if (IsBlank(text.front()) || IsBlank(text.back())) return false;
    return !(text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/fuzz-profile-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    win::SetMachineRoot(pattern);
    std::filesystem::create_directories(std::filesystem::path(pattern) / "drives" / "c" / "WINDOWS");
    winIni = std::filesystem::path(pattern) / "drives" / "c" / "WINDOWS" / "WIN.INI";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string section = Take(input);
    const std::string key = Take(input);
    const std::string value = Take(input);
    const std::string file(input);
    std::ofstream(winIni, std::ios::binary | std::ios::trunc) << file;

    win::ProfileFile profile = win::ProfileFile::WinIni();
    const std::string before = profile.GetString(section, key, "\x01", 256);
    if (before.size() > 255) std::abort();   // the buffer's size bounds every string read
    profile.GetInt(section, key, 7);
    profile.GetString("intl", "sShortDate", "", 4096);

    if (!profile.WriteString(section, key, value)) {
        if (ReadBack() != file) std::abort();   // a refused write changes nothing
        return 0;
    }
    if (ReadsBackAsWritten(section) && ReadsBackAsWritten(key) && ReadsBackAsWritten(value) &&
        profile.GetString(section, key, "\x01", 4096) != value) {
        std::abort();
    }
    return 0;
}
