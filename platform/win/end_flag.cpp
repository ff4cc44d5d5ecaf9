/*
 * Keeps the address of the runtime's end flag and reads it; EndFlagged is false until SetEndFlag
 * names one.
 */
#include "platform/win/end_flag.h"

namespace win {
namespace {
std::atomic<const std::atomic<bool>*> endFlag{nullptr};
}  // namespace

void SetEndFlag(const std::atomic<bool>* flag) { endFlag.store(flag); }

bool EndFlagged() {
    const std::atomic<bool>* flag = endFlag.load();
    // Relaxed load: only the flag's own value matters here.
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace win
