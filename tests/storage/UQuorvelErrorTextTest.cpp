// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace Quorvel {
namespace {

// Checks the exact French wording for errno values, first from the code alone, then with a path
// that decides what ENOENT means.
TEST(ErrorText, SaysInFrenchWhatHappened) {
    // The last row, 12345, matches no named error, so the text falls back to carrying the number
    // itself.
    const struct {
        int Errno;
        const char* Text;
    } cases[] = {
        {ENOENT, "fichier introuvable"}, {EISDIR, "est un dossier"},
        {EACCES, "accès refusé"},        {ENOSPC, "disque plein"},
        {EBADF, "descripteur fermé"},    {ENXIO, "tube sans lecteur"},
        {EPIPE, "le lecteur est parti"}, {EIO, "erreur d'entrée-sortie"},
        {12345, "erreur système 12345"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText(c.Errno), c.Text) << c.Errno;
    }
}

TEST(ErrorText, AMissingFolderIsNamed) {
    const auto here = std::filesystem::temp_directory_path();
    // Only the parent differs from the next check: here it is absent too, so the folder gets the
    // blame.
    EXPECT_EQ(FileErrorText((here / "no-such-folder-q" / "x.qrv").string(), ENOENT),
              "dossier introuvable");
    EXPECT_EQ(FileErrorText((here / "no-such-file-q.qrv").string(), ENOENT), "fichier introuvable");
    // With no folder part, the parent path is empty and must not count as a missing folder.
    EXPECT_EQ(FileErrorText("plain-name.qrv", ENOENT), "fichier introuvable");
}

} // namespace
} // namespace Quorvel
