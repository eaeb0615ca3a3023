#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "core/channels/channel_value.h"

namespace brivo {

// Previews, videos and the shell's media commands over "brivo/medias".
class MediasSysteme final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/medias");

    // True when the shell's messenger is there.
    [[nodiscard]] static bool disponible();
    // Installs the handler of the shell's calls (once per messenger).
    static void ecouter();
    static void recevoir(const QString &methode, const ChannelMap &arguments);
    static QCoro::Task<bool> apercu(QStringList chemins);
    static QCoro::Task<bool> peutApercevoir(QString chemin);
    static QCoro::Task<bool> video(QString adresse, QString titre);

    // Opens a file with the desktop's default application (replaceable in tests).
    using Ouvreur = std::function<bool(const QString &chemin, const std::optional<QString> &mime)>;
    static void setOuvreur(Ouvreur ouvreur);
    [[nodiscard]] static bool ouvrirAvecApplication(const QString &chemin,
                                                    const std::optional<QString> &mime);
};

// Previews the file, or opens it with its default application; deletes it afterwards when asked
// (only once the preview was closed).
QCoro::Task<bool> ouvrirApercu(QString chemin, std::optional<QString> mime = std::nullopt,
                               bool effacerApres = false);

// What a player offers to the "now playing" entry.
class SourceALecoute {
public:
    virtual ~SourceALecoute() = default;
    [[nodiscard]] virtual bool enLecture() const = 0;
    virtual void lecture() = 0;
    virtual void pause() = 0;
    virtual void positionner(std::int64_t ms) = 0;
    virtual void suivant() {}
    virtual void precedent() {}
};

// The app's one "now playing" entry: what plays, and the commands that come back.
class ALecoute final {
public:
    static ALecoute &instance();

    void publier(SourceALecoute *source, const QString &album, std::int64_t dureeMs,
                 std::int64_t positionMs, const QString &titre, const QString &artiste = {},
                 double vitesse = 1.0);
    void effacer(SourceALecoute *source);
    void commande(const QString &action, std::optional<double> positionS);
    void interruption(bool debut, bool reprendre);
    void debranche();
    [[nodiscard]] SourceALecoute *source() const { return source_; }
    // The entry sent for the source (keys in the shell's order).
    [[nodiscard]] static ChannelMap entree(bool enLecture, const QString &album,
                                           std::int64_t dureeMs, std::int64_t positionMs,
                                           const QString &titre, const QString &artiste,
                                           double vitesse);

private:
    ALecoute() = default;
    SourceALecoute *source_ = nullptr;
    bool etaitEnLecture_ = false;
};

// A scan that cannot be made, with the message for the user.
struct ScannerIndisponible : std::runtime_error {
    explicit ScannerIndisponible(const QString &message)
        : std::runtime_error(message.toStdString()), texte(message)
    {
    }
    QString texte;
};

// Paper documents to PDF over "brivo/scanner": the desktop shell has no scanner.
class ScannerDocument final {
public:
    static inline const QString kCanal = QStringLiteral("brivo/scanner");
    static inline const QString kAbsent =
        QStringLiteral("Le scanner de documents n’est pas disponible sur cet appareil.");
    static inline const QString kEchec = QStringLiteral("Le scan n’a pas abouti. Réessaie.");

    static QCoro::Task<bool> disponible();
    // The PDF bytes, or none when cancelled; throws ScannerIndisponible.
    static QCoro::Task<std::optional<QByteArray>> scanner();
    // "Scan 03-03-2025 09h05.pdf".
    [[nodiscard]] static QString nomPour(const QDateTime &t);
};

}  // namespace brivo
