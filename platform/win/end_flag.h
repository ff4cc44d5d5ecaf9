// The flag that tells this layer's waits the process is ending.
//
// The forms runtime sets a flag from its handler of the end signals (SIGTERM, SIGHUP) and names
// it here. Its handler does not ask the kernel to restart an interrupted call, so a wait of this
// layer (a lock another process holds, a read) comes back with EINTR when the signal arrives; it
// then gives up when the flag is set, instead of waiting again, and the program reaches its
// orderly end at its next yield, box or trap.
#pragma once

#include <atomic>

namespace win {

// Names the flag the end signals set; nothing (the default) when the process watches none.
void SetEndFlag(const std::atomic<bool>* flag);

// Whether the named flag is set. Safe from any thread.
bool EndFlagged();

}  // namespace win
