// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace Quorvel {

// A fixed array indexed First..Last. Storage is the bare elements, so it can sit in a file record.
template <typename T, int First, int Last> struct TIndexedArray {
    static_assert(First <= Last);
    std::array<T, Last - First + 1> Items{};

    static constexpr bool InRange(int I) { return I >= First && I <= Last; }
    constexpr T& operator[](int I) {
        assert(InRange(I));
        return Items[static_cast<std::size_t>(I - First)];
    }
    constexpr const T& operator[](int I) const {
        assert(InRange(I));
        return Items[static_cast<std::size_t>(I - First)];
    }
    constexpr void Fill(const T& Value) { Items.fill(Value); }
    bool operator==(const TIndexedArray&) const = default;
};

} // namespace Quorvel
