#pragma once

// The receiving device's wait for the account's private key after a pairing: the account's
// public key, the phone key in code mode, then a poll of the linking record (every second,
// 2 s after a passing failure, 600 s at most) until the key arrives, the record ends, the
// person gives up or the screen closes. No failure here stops the sign-in: it sets a note,
// except a browser key that breaks its commitment and a session the service ended (401).

#include "core/api/http_client.h"
#include "core/crypto/secret_bytes.h"
#include "core/liaison/liaison_appareil.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace brivo {

namespace textes_liaison {
inline const QString kSansCle = QStringLiteral(
    "Ton compte n’a pas encore de clé de chiffrement : l’app te proposera d’en créer une.");
inline const QString kCleIllisible = QStringLiteral(
    "La clé de chiffrement n’a pas pu être récupérée. Tes messages chiffrés s’ouvriront avec ton "
    "mot de passe de chiffrement, comme avant.");
inline const QString kSansEngagement = QStringLiteral(
    "L’ordinateur n’a pas engagé sa clé. Tes messages chiffrés s’ouvriront avec ton mot de passe "
    "de chiffrement, comme avant.");
inline const QString kEchangeEchoue = QStringLiteral(
    "L’échange avec ton ordinateur a échoué. Tes messages chiffrés s’ouvriront avec ton mot de "
    "passe de chiffrement, comme avant.");
inline const QString kPlusEnCours = QStringLiteral(
    "La liaison n’est plus en cours. Tes messages chiffrés s’ouvriront avec ton mot de passe de "
    "chiffrement, comme avant.");
inline const QString kInterrompue = QStringLiteral(
    "La liaison a été interrompue sur l’ordinateur. Tes messages chiffrés s’ouvriront avec ton "
    "mot de passe de chiffrement, comme avant.");
inline const QString kCleEtrangere = QStringLiteral(
    "La clé reçue ne correspond pas à ton compte. Tes messages chiffrés s’ouvriront avec ton mot "
    "de passe de chiffrement, comme avant.");
inline const QString kAbandon = QStringLiteral(
    "Tes messages chiffrés s’ouvriront avec ton mot de passe de chiffrement, comme avant.");
inline const QString kTropTard = QStringLiteral(
    "Ton ordinateur n’a pas transmis la clé à temps. Tes messages chiffrés s’ouvriront avec ton "
    "mot de passe de chiffrement, comme avant.");
inline const QString kTitreCode = QStringLiteral("Échange sécurisé avec ton ordinateur…");
inline const QString kTitreQr = QStringLiteral("Réception de ta clé de chiffrement…");
}  // namespace textes_liaison

struct ReceptionCle {
    static constexpr std::int64_t kPasMs = 1000;
    static constexpr std::int64_t kRepriseMs = 2000;
    static constexpr std::int64_t kDureeMaxMs = 600 * 1000;

    // The new device session's client and what `lier` answered.
    std::shared_ptr<HttpClient> client;
    SessionLiee session;
    // The link's secret (QR mode).
    std::optional<SecretBytes> secret;

    // Checked at every turn: the screen is still shown, the person gave up.
    std::function<bool()> montre;
    std::function<bool()> abandon;
    // The screen's steps: waiting for the key (with its title), then the four emojis.
    std::function<void(QString titre)> etapeCle;
    std::function<void(QStringList emojis)> etapeEmojis;
    // Keeps the accepted key (the active server's key service, or the keychain of an added
    // server).
    std::function<QCoro::Task<void>(SecretBytes cle)> garderCle;
    // The browser key broke its commitment: end the new session and clear its tokens.
    std::function<QCoro::Task<void>()> couperPourSecurite;
    // Called before each wait with its length (tests drive the fake clock with it).
    std::function<void(std::int64_t ms)> attente;
};

struct IssueReception {
    bool continuer = true;  // false: the new device session is no longer valid
    std::optional<QString> note;
};

QCoro::Task<IssueReception> recevoirCle(ReceptionCle r);

}  // namespace brivo
