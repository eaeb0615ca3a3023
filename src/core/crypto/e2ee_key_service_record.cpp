// The key record on the service and the keychain copy: set-up, unlock, reopen at start,
// recovery with the emoji phrase, the published signing key and share adoption.

#include "core/crypto/e2ee_key_service.h"

#include "core/api/api_client.h"
#include "core/crypto/recovery_phrase.h"
#include "core/storage/secure_storage.h"

#include <QLoggingCategory>

namespace brivo {

Q_LOGGING_CATEGORY(lcE2eeRecord, "brivo.e2ee.record")

namespace {

const QString kRecordPath = QStringLiteral("/chat/crypto/");
const QString kSignaturePath = QStringLiteral("/drive/crypto/signature/");
const QString kAdoptPath = QStringLiteral("/drive/files/shared/adopt/");

std::shared_ptr<HttpClient> principal()
{
    std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    if (!client)
        throw E2eeStateError("Aucun espace Brivo actif");
    return client;
}

// One request through the principal client; every argument is a named value so that no
// temporary lives inside a co_await expression.
QCoro::Task<HttpResponse> envoyer(QByteArray method, QString path, HttpBody body)
{
    std::shared_ptr<HttpClient> client = principal();
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.body = std::move(body);
    HttpResponse response = co_await client->fetch(std::move(request));
    co_return response;
}

QCoro::Task<HttpResponse> lireEnregistrement()
{
    QByteArray method("GET");
    QString path = kRecordPath;
    HttpBody body;
    HttpResponse response = co_await envoyer(std::move(method), std::move(path), std::move(body));
    co_return response;
}

QCoro::Task<void> ecrireEnregistrement(Json envelopes)
{
    QByteArray method("PUT");
    QString path = kRecordPath;
    HttpBody body = std::move(envelopes);
    co_await envoyer(std::move(method), std::move(path), std::move(body));
}

Json objetDe(const HttpResponse &response)
{
    if (!response.json || !response.json->is_object())
        throw E2eeStateError("Enregistrement de clés illisible (réponse non JSON)");
    return *response.json;
}

bool estStatut(const HttpError &error, int status)
{
    return error.kind() == HttpErrorKind::BadResponse && error.status() == status;
}

}  // namespace

QCoro::Task<QStringList> E2eeKeyService::setupKeys(QString password, std::int64_t userId)
{
    ClesPreparees keys = co_await preparerCles(std::move(password));
    QStringList sequence = keys.recoverySequence;
    co_await envoyerCles(std::move(keys), userId);
    co_return sequence;
}

QCoro::Task<void> E2eeKeyService::envoyerCles(ClesPreparees keys, std::int64_t userId)
{
    Json envelopes = keys.envelopes;
    co_await ecrireEnregistrement(std::move(envelopes));
    SecretBytes privateKey = std::move(keys.privateKey);
    co_await _loadSession(userId, std::move(privateKey));
}

QCoro::Task<bool> E2eeKeyService::unlockKeys(QString password, std::int64_t userId)
{
    const HttpResponse response = co_await lireEnregistrement();
    Json record = objetDe(response);
    std::optional<SecretBytes> opened =
        co_await ouvrirAvecMotDePasse(std::move(record), std::move(password));
    if (!opened)
        co_return false;
    try {
        SecretBytes privateKey = std::move(*opened);
        co_await _loadSession(userId, std::move(privateKey));
    } catch (const std::exception &e) {
        qCWarning(lcE2eeRecord) << "[E2EE] clé non conservée :" << e.what();
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> E2eeKeyService::_loadSession(std::int64_t userId, SecretBytes privateKey)
{
    if (privateKey.size() != std::size_t(E2eeHelper::kKeyBytes))
        throw E2eeError("Clé privée invalide (32 octets attendus)");
    QString encoded = E2eeHelper::toBase64(privateKey.view());
    QString forKeychain = encoded;
    co_await SecureStorage::saveChatPrivKey(userId, std::move(forKeychain));
    E2eeHelper::wipe(encoded);
    chargerEnMemoire(privateKey);
}

QCoro::Task<void> E2eeKeyService::restoreFromStorage(std::int64_t userId)
{
    std::optional<QString> stored = co_await SecureStorage::getChatPrivKey(userId);
    if (!stored || stored->isEmpty())
        throw E2eeStateError(e2ee_texts::kClePriveeAbsente.toStdString());
    const SecretBytes privateKey = E2eeHelper::fromBase64Secret(*stored);
    E2eeHelper::wipe(*stored);
    chargerEnMemoire(privateKey);
}

QCoro::Task<bool> E2eeKeyService::rouvrirDepuisTrousseau(std::int64_t userId)
{
    try {
        co_await restoreFromStorage(userId);
    } catch (const std::exception &e) {
        qCInfo(lcE2eeRecord) << "[E2EE] pas de clé à rouvrir :" << e.what();
        co_return false;
    }
    const bool perimee = co_await _clePerimee();
    if (!perimee)
        co_return true;
    lock();
    co_await SecureStorage::deleteChatPrivKey(userId);
    co_return false;
}

QCoro::Task<bool> E2eeKeyService::_clePerimee()
{
    if (!privateKey())
        co_return true;
    try {
        const HttpResponse response = co_await lireEnregistrement();
        if (!response.json || !response.json->is_object())
            co_return false;
        co_return clePerimeeSelon(*response.json);
    } catch (const HttpError &e) {
        // No record on the account: the copy belongs to keys that no longer exist.
        if (estStatut(e, 404))
            co_return true;
        qCWarning(lcE2eeRecord) << "[E2EE] clé non vérifiée :" << e.what();
        co_return false;
    } catch (const std::exception &e) {
        qCWarning(lcE2eeRecord) << "[E2EE] clé non vérifiée :" << e.what();
        co_return false;
    }
}

QCoro::Task<bool> E2eeKeyService::hasKeys()
{
    try {
        const HttpResponse response = co_await lireEnregistrement();
        if (response.status != 200)
            throw E2eeStateError("Réponse inattendue du service (" + std::to_string(response.status)
                                 + ")");
    } catch (const HttpError &e) {
        if (estStatut(e, 404))
            co_return false;
        throw;
    }
    co_return true;
}

QCoro::Task<void> E2eeKeyService::publishSigningKey()
{
    const std::optional<SecretBytes> held = dmk();
    if (!held)
        co_return;
    const QString verifyKey =
        E2eeHelper::toBase64(E2eeHelper::signingPublicKeyFromDmk(held->view()));
    try {
        QByteArray getMethod("GET");
        QString getPath = kSignaturePath;
        HttpBody none;
        const HttpResponse current =
            co_await envoyer(std::move(getMethod), std::move(getPath), std::move(none));
        if (current.json && current.json->is_object()
            && textOf(*current.json, "verify_key") == verifyKey)
            co_return;
        QByteArray postMethod("POST");
        QString postPath = kSignaturePath;
        HttpBody body = Json{{"verify_key", ss(verifyKey)}};
        co_await envoyer(std::move(postMethod), std::move(postPath), std::move(body));
    } catch (const std::exception &e) {
        qCWarning(lcE2eeRecord).noquote()
            << "[E2EE] clé de signature non publiée : " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<bool> E2eeKeyService::reprendreAvecSequence(QString newPassword, QString typedSequence,
                                                        std::int64_t userId)
{
    const HttpResponse response = co_await lireEnregistrement();
    const Json record = objetDe(response);
    const QString phrase = normaliserSaisie(typedSequence);
    Json forOpening = record;
    std::optional<SecretBytes> opened =
        co_await ouvrirAvecSequence(std::move(forOpening), std::move(typedSequence));
    if (!opened)
        co_return false;
    // The record's public key is kept as it is: a recovery keeps the key pair.
    QByteArray publicKeyBytes;
    try {
        publicKeyBytes = E2eeHelper::fromBase64(textOf(record, "public_key").value_or(QString()));
    } catch (const E2eeError &) {
        throw E2eeStateError("Enregistrement de clés illisible (clé publique)");
    }
    SecretBytes forEnvelopes = *opened;
    QString password = std::move(newPassword);
    QString phraseCopy = phrase;
    Json envelopes = co_await _enveloppes(std::move(forEnvelopes), std::move(publicKeyBytes),
                                          std::move(password), std::move(phraseCopy));
    co_await ecrireEnregistrement(std::move(envelopes));
    SecretBytes privateKey = std::move(*opened);
    co_await _loadSession(userId, std::move(privateKey));
    co_return true;
}

QCoro::Task<int> E2eeKeyService::adoptShares(Json shares)
{
    if (!dmk())
        co_return 0;
    LotAdoption lot = co_await preparerAdoptions(std::move(shares));
    if (lot.skippedMalformed || lot.skippedUnopened)
        qCInfo(lcE2eeRecord) << "[E2EE] partages non adoptés : illisibles" << lot.skippedMalformed
                             << "fermés" << lot.skippedUnopened;
    const int count = int(lot.adoptions.size());
    if (count == 0)
        co_return 0;
    try {
        QByteArray method("POST");
        QString path = kAdoptPath;
        HttpBody body = Json{{"adoptions", std::move(lot.adoptions)}};
        co_await envoyer(std::move(method), std::move(path), std::move(body));
    } catch (const std::exception &e) {
        qCWarning(lcE2eeRecord).noquote()
            << "[E2EE] adoption impossible : " + QString::fromUtf8(e.what());
        co_return 0;
    }
    co_return count;
}

}  // namespace brivo
