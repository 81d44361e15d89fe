// SPDX-License-Identifier: GPL-3.0-or-later
#include "UQuorvelErrorText.h"

#include <cerrno>
#include <sys/stat.h>

namespace Quorvel {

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
        if (slash != std::string::npos && slash > 0) {
            struct stat info {};
            if (stat(path.substr(0, slash).c_str(), &info) != 0) {
                return "dossier introuvable";
            }
        }
    }
    return ErrorText(Errno);
}

} // namespace Quorvel
