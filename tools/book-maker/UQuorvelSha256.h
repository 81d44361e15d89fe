// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SHA-256 (FIPS 180-4), the sum sha256sum prints: the book maker's manifest records each
// shard's so that anyone can check a file by hand.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Quorvel {

// The 32 bytes of the SHA-256 of Size bytes at Data, without allocating: threads that have not
// allocated yet may call it.
std::array<std::uint8_t, 32> Sha256(const std::uint8_t* Data, std::size_t Size);
// The 64 lowercase hexadecimal digits of the SHA-256 of Size bytes at Data.
std::string Sha256Hex(const std::uint8_t* Data, std::size_t Size);
std::string Sha256Hex(std::string_view Text);

} // namespace Quorvel
