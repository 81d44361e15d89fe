// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a failed system call met, in French, for the messages of our own programs (the game
// keeps its own). One rule, so that every program and every mode says the same thing.

#include <string>
#include <string_view>

namespace Quorvel {

// A few words for Errno: "disque plein", "accès refusé", "fichier introuvable"…
std::string ErrorText(int Errno);

// The same for a failure on the file Path: a missing file whose folder is missing too is
// "dossier introuvable", a FIFO that nobody reads is "tube sans lecteur".
std::string FileErrorText(std::string_view Path, int Errno);

// Text as a message may show it on a terminal: each byte of a control character (C0, DEL,
// and C1 such as the CSI 0x9B, alone or encoded in UTF-8) or of invalid UTF-8 is written
// \xHH; the rest of the UTF-8 is kept.
std::string PrintableText(std::string_view Text);

} // namespace Quorvel
