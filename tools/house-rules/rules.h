// The house's rules over the source tree, each a check of one file's text that names the lines
// breaking it. The checks read text, not the program's meaning: they are meant to catch the slip
// of a hand, and the architecture map (docs/architecture.md) says why each rule is there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace house {

struct Breach {
    std::string path;   // relative to the top of the tree, with '/'
    int line = 0;       // 1-based; 0 for a rule about the whole file or its name
    std::string rule;
};

// A file's place in the tree says which rules apply to it.
struct Place {
    std::string path;   // relative to the top of the tree, with '/'
    bool IsCode() const;             // C or C++ source or header
    bool IsTest() const;             // inside a tests/ folder (tests drive Qt and other subsystems)
    bool IsComponentModel() const;   // platform/com, whose reference counting is the one `new`
    std::string ReportSubsystem() const;   // "login" for report/login/..., "" outside report/<sub>/
};

// The longest a file may be, in lines.
inline constexpr int kMostLines = 1500;

// Each check appends what breaks its rule in `text`, the whole content of the file at `place`.
void CheckLength(const Place& place, std::string_view text, std::vector<Breach>& out);
void CheckNoQtInProgram(const Place& place, std::string_view text, std::vector<Breach>& out);
void CheckNoRawNewDelete(const Place& place, std::string_view text, std::vector<Breach>& out);
void CheckOwnSubsystemOnly(const Place& place, std::string_view text, std::vector<Breach>& out);
void CheckNoSourceDocumentMention(const Place& place, std::string_view text, std::vector<Breach>& out);

// Every check above, in that order.
std::vector<Breach> CheckFile(const Place& place, std::string_view text);

// `text` with comments, string and character literals blanked (newlines kept), for checks of code.
std::string CodeOnly(std::string_view text);

}  // namespace house
