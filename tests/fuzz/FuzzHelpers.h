// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>

namespace Quorvel::Test {

// Stops the fuzzer with a message: libFuzzer keeps the input that did it.
inline void Require(bool Condition, const char* What) {
    if (!Condition) {
        std::fprintf(stderr, "invariant broken: %s\n", What);
        std::abort();
    }
}

} // namespace Quorvel::Test
