/*
 * Raises the control's errors with kErrorSource as their source, and writes and parses the suffix
 * that carries a database engine's error number and text inside a description.
 */
#include "platform/controls/report/report_errors.h"

namespace controls::report {

void Raise(long number, std::string description) {
    throw win::RuntimeError(number, std::move(description), kErrorSource);
}

namespace {
constexpr std::string_view kEngineTag = " (engine error ";
}  // namespace

std::string WithEngineCause(const std::string& what, const win::RuntimeError& cause) {
    return what + std::string(kEngineTag) + std::to_string(cause.Number()) + ": " + cause.Description() + ")";
}

EngineCause EngineCauseOf(std::string_view description) {
    const std::size_t tag = description.rfind(kEngineTag);
    if (tag == std::string_view::npos || !description.ends_with(')')) return {};
    std::size_t at = tag + kEngineTag.size();
    long number = 0;
    const std::size_t digits = at;
    // Reads at most nine digits, so the number stays within a 32-bit long. For example "...
    // (engine error 13: Type mismatch)" gives 13 and "Type mismatch", with the closing ')'
    // dropped. Without digits, or without ": " after them, the result has number 0.
    while (at < description.size() && description[at] >= '0' && description[at] <= '9' && at - digits < 9) {
        number = number * 10 + (description[at++] - '0');
    }
    if (at == digits || description.substr(at, 2) != ": ") return {};
    at += 2;
    return {number, std::string(description.substr(at, description.size() - 1 - at))};
}

}  // namespace controls::report
