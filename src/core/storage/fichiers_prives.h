#pragma once

// Folders and files that only the user can read, for what the app keeps of the service's data
// (cached answers, images fetched with the token).

#include <QByteArray>
#include <QString>

namespace brivo {

// Makes `racine` and every folder from it down to `dossier` exist with mode 0700, tightening
// those that were made wider. False when a folder cannot be made or made private.
[[nodiscard]] bool creerDossierPrive(const QString &racine, const QString &dossier);

// Writes the whole file with mode 0600 through a temporary file renamed over the old one:
// a failure leaves the previous content. A symbolic link under that name is replaced, never
// followed. False on failure, with the reason in `erreur`.
[[nodiscard]] bool ecrireFichierPrive(const QString &chemin, const QByteArray &octets,
                                      QString *erreur = nullptr);

}  // namespace brivo
