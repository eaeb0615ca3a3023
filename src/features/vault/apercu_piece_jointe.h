#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace brivo::vault {

// Attached files of the vault opened for a preview: written in a folder of their own that
// only the user can read (0700, files 0600), under a name made safe (the name comes from
// content another user wrote), and removed when the app ends or starts again.
class ApercuPieceJointe final {
public:
    ApercuPieceJointe() = delete;

    // The last path component without control characters; "fichier" when nothing usable
    // remains ("", ".", ".."); at most 120 characters, the extension kept.
    [[nodiscard]] static QString nomSur(const QString &nom);
    // The previews' folder (under the system's temporary folder, per user and run).
    [[nodiscard]] static QString dossier();
    // Sets the folder's root (tests); empty: the system's temporary folder.
    static void setRacine(QString racine);
    // Writes the bytes for a preview, replacing a file of that name; the path, or none when
    // the private folder or the file cannot be made.
    [[nodiscard]] static std::optional<QString> ecrire(const QByteArray &octets,
                                                       const QString &nom);
    // Removes every preview (at exit, and at start for what a crash left).
    static void nettoyer();
};

}  // namespace brivo::vault
