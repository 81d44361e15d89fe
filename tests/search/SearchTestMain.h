// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sched.h>

namespace Quorvel::Test {

// Keeps the first Most CPUs of those the process may run on, before the search service is
// made: its budget is then at most Most, on any machine. Returns false when it cannot.
inline bool KeepCpus(int Most) {
    cpu_set_t Allowed;
    if (sched_getaffinity(0, sizeof Allowed, &Allowed) != 0)
        return false;
    cpu_set_t Kept;
    CPU_ZERO(&Kept);
    for (int Cpu = 0, Taken = 0; Cpu < CPU_SETSIZE && Taken < Most; ++Cpu)
        if (CPU_ISSET(Cpu, &Allowed)) {
            CPU_SET(Cpu, &Kept);
            ++Taken;
        }
    return sched_setaffinity(0, sizeof Kept, &Kept) == 0;
}

} // namespace Quorvel::Test
