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

// Text as a message may show it on a terminal, which would obey the control characters in
// it: "a\nb", "\x1b[31m", "\u009b" for a C1 control in UTF-8, "\x9b" for any byte that is not
// part of valid UTF-8; the rest of the UTF-8 is kept.
std::string PrintableText(std::string_view Text);

} // namespace Quorvel
