// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelErrorText.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace Quorvel {

// Turns errno values into short French phrases and makes text fit to show on a terminal.
// FileErrorText checks the folder when a file is missing and leaves every other case to ErrorText,
// which falls back to the bare number for a value it has no phrase for. PrintableText stands
// apart: neither of the others calls it, so a caller that adds a path to a phrase has to pass the
// path through it first.
std::string ErrorText(int Errno) {
    switch (Errno) {
    case ENOENT:
        return "fichier introuvable";
    case ENOTDIR:
        return "un élément du chemin n'est pas un dossier";
    case EISDIR:
        return "est un dossier";
    case EACCES:
    case EPERM:
        return "accès refusé";
    case EROFS:
        return "système de fichiers en lecture seule";
    case ENOSPC:
    case EDQUOT:
        return "disque plein";
    case EFBIG:
        return "fichier trop gros";
    case ENAMETOOLONG:
        return "nom trop long";
    case ELOOP:
        return "trop de liens symboliques";
    case EMFILE:
    case ENFILE:
        return "trop de fichiers ouverts";
    case ENOMEM:
        return "mémoire insuffisante";
    case EAGAIN:
        return "ressource momentanément indisponible";
    case ETXTBSY:
    case EBUSY:
        return "fichier occupé";
    case ENXIO:
        return "tube sans lecteur";
    case EPIPE:
        return "le lecteur est parti";
    case EBADF:
        return "descripteur fermé";
    case EIO:
        return "erreur d'entrée-sortie";
    case EINVAL:
        return "opération impossible sur ce fichier";
    default:
        return "erreur système " + std::to_string(Errno);
    }
}

std::string FileErrorText(std::string_view Path, int Errno) {
    if (Errno == ENOENT) {
        const std::string path(Path);
        const auto slash = path.find_last_of('/');
        // Neither "game" nor "/game" names a folder worth testing; "saves/game" tests "saves".
        if (slash != std::string::npos && slash > 0) {
            struct stat info {};
            // stat may overwrite errno, but the fallback below uses the caller's value, kept in
            // Errno.
            if (stat(path.substr(0, slash).c_str(), &info) != 0) {
                return "dossier introuvable";
            }
        }
    }
    return ErrorText(Errno);
}

std::string PrintableText(std::string_view Text) {
    std::string out;
    char escape[8];
    for (std::size_t i = 0; i < Text.size();) {
        const auto byte = static_cast<unsigned char>(Text[i]);
        if (byte == '\n' || byte == '\t' || byte == '\r') {
            out += byte == '\n' ? "\\n" : byte == '\t' ? "\\t" : "\\r";
            ++i;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
            ++i;
            continue;
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            ++i;
            continue;
        }
        // A whole UTF-8 sequence is kept, a C1 control written \u0080..\u009f; any other byte
        // from 0x80 up (0x9B alone is a CSI to some terminals) is written \x9b.
        const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                                   : byte >= 0xE0 && byte <= 0xEF ? 3
                                   : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                                  : 0;
        char32_t point = length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        // A sequence cut short by the end of Text is invalid, and this test also keeps the loop
        // below from reading past that end.
        bool valid = length != 0 && i + length <= Text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(Text[i + k]);
            valid = (next & 0xC0) == 0x80;
            point = point << 6 | (next & 0x3F);
        }
        // Refuses encodings longer than needed and surrogates: E0 80 80 decodes to 0, below 0x800,
        // and ED A0 80 to 0xD800.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        valid = valid && point >= least && point <= 0x10FFFF && (point < 0xD800 || point > 0xDFFF);
        if (!valid) {
            std::snprintf(escape, sizeof escape, "\\x%02x", byte);
            out += escape;
            // Only the lead byte is used up, so the next one is judged afresh: E2 41 comes out as
            // \xe2 followed by A.
            ++i;
        } else if (point <= 0x9F) {
            // For C2 9B the point is 0x02 << 6 | 0x1B = 0x9B.
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(point));
            out += escape;
            i += length;
        } else {
            out.append(Text.substr(i, length));
            i += length;
        }
    }
    return out;
}

} // namespace Quorvel
