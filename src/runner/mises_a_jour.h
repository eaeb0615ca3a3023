#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace brivo::runner {

// One update of the feed (an appcast item with its enclosure).
struct OffreMiseAJour {
    QString titre;
    QString version;   // shown to the user
    qint64 build = 0;  // compared with the running build
    QUrl adresse;
    qint64 longueur = 0;
    QByteArray signature;  // Ed25519, detached, over the whole archive
};

// What a check found. Only Disponible carries an update, and only after its length and its
// signature against the pinned key have been verified.
struct ResultatMiseAJour {
    enum class Etat { AJour, Disponible, Refusee, Erreur };
    Etat etat = Etat::AJour;
    std::optional<OffreMiseAJour> offre;
    QByteArray archive;
    QString message;
};

// The update feed and the verification of what it offers.
class MisesAJour final {
public:
    // The release public key (Ed25519, base64); the build setting BRIVO_CLE_MISES_A_JOUR
    // replaces it.
    [[nodiscard]] static QByteArray clePublique();
    // The feed address with its query: id, build, then canal=beta when asked.
    [[nodiscard]] static QUrl adresseFlux(const QString &hote, const QString &idAnonyme,
                                          qint64 build, bool beta);
    // The items of a feed that carry a usable enclosure; malformed items are skipped.
    [[nodiscard]] static std::vector<OffreMiseAJour> lireFlux(const QByteArray &xml);
    // True when signature is a valid Ed25519 signature of octets under cle (raw 32 bytes).
    [[nodiscard]] static bool signatureValide(const QByteArray &octets, const QByteArray &signature,
                                              const QByteArray &cle);
    // Reads the feed, takes the newest build above buildActuel, downloads it and verifies it.
    static QCoro::Task<ResultatMiseAJour> chercher(QUrl flux, qint64 buildActuel, QByteArray cle,
                                                   QNetworkAccessManager *reseau);
};

}  // namespace brivo::runner
