// The collaboration websocket: stored updates sent as "sync" on arrival, "update" relayed,
// stored and acknowledged, "snapshot" replacing what is stored, presence relayed as it comes.
// The service only ever holds ciphertext.

#include <QUrlQuery>
#include <QWebSocket>

#include "core/json/brivo_json.h"
#include "local_accounts_model.h"
#include "local_editors.h"

namespace brivo::local::editors {

namespace {

constexpr int kAccesRetire = 4003;
constexpr int kDocumentAbsent = 4004;
constexpr int kTropNombreux = 4008;
// Updates kept per document before the oldest are folded away by the next snapshot.
constexpr std::size_t kMaxUpdates = 20000;

void envoyer(QWebSocket *socket, const Json &frame)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->sendTextMessage(QString::fromUtf8(toBytes(frame)));
}

bool permisModule(const Account &account, const QString &module)
{
    if (account.profile.value("is_superuser", false))
        return true;
    const Json *perms = member(account.profile, "staff_permissions");
    return perms && boolOf(*perms, ss(module)) == true;
}

// "/ws/docs/12/" -> ("docs", 12)
std::optional<std::pair<QString, std::int64_t>> cible(const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 3 || parts[0] != QLatin1String("ws") || resourceOf(parts[1]).isEmpty())
        return std::nullopt;
    bool ok = false;
    const std::int64_t id = parts[2].toLongLong(&ok);
    if (!ok || id <= 0)
        return std::nullopt;
    return std::pair{parts[1], id};
}

}  // namespace

void Salles::ouvrir(const SocketOpening &opening)
{
    QWebSocket *socket = opening.socket;
    const auto quoi = cible(opening.path);
    const std::optional<Account> account = findAccount(ctx_.store, opening.userId);
    if (!quoi || !account) {
        socket->close(QWebSocketProtocol::CloseCode(kDocumentAbsent));
        return;
    }
    const auto &[module, id] = *quoi;
    if (!permisModule(*account, module)) {
        socket->close(QWebSocketProtocol::CloseCode(kAccesRetire));
        return;
    }
    const std::optional<Json> doc = document(ctx_.store, module, id);
    const bool proprietaire = doc && doc->value("owner", std::int64_t(0)) == opening.userId;
    const Json *partage = doc ? partageDe(*doc, opening.userId) : nullptr;
    if (!doc || (!proprietaire && !partage)) {
        socket->close(QWebSocketProtocol::CloseCode(kDocumentAbsent));
        return;
    }
    const QString cle = cleDocument(module, id);
    std::vector<Membre> &salle = salles_[cle];
    std::erase_if(salle, [](const Membre &m) { return !m.socket; });
    if (int(salle.size()) >= limite_) {
        socket->close(QWebSocketProtocol::CloseCode(kTropNombreux));
        return;
    }
    const bool ecriture = proprietaire || textOf(*partage, "permission") == QStringLiteral("edit");
    salle.push_back({socket, opening.userId, ecriture});
    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                     [this, cle, socket](const QString &text) { recevoir(cle, socket, text); });
    QObject::connect(socket, &QWebSocket::disconnected, socket,
                     [this, cle, socket]() { quitter(cle, socket); });
    const Json stockes = ctx_.store.document(kUpdates, cle).value_or(Json::array());
    envoyer(socket, {{"type", "sync"}, {"updates", stockes}});
    diffuser(cle, {{"type", "peer_joined"}}, socket);
}

void Salles::quitter(const QString &cle, QWebSocket *socket)
{
    auto it = salles_.find(cle);
    if (it == salles_.end())
        return;
    std::int64_t userId = 0;
    std::erase_if(it->second, [&](const Membre &m) {
        if (m.socket != socket && m.socket)
            return false;
        if (m.socket == socket)
            userId = m.userId;
        return true;
    });
    if (userId)
        diffuser(cle, {{"type", "peer_left"}, {"user_id", userId}});
}

void Salles::recevoir(const QString &cle, QWebSocket *socket, const QString &text)
{
    const std::optional<Json> frame = parseJson(text.toUtf8());
    if (!frame || !frame->is_object())
        return;
    const auto it = salles_.find(cle);
    if (it == salles_.end())
        return;
    const auto membre = std::find_if(it->second.begin(), it->second.end(),
                                     [socket](const Membre &m) { return m.socket == socket; });
    if (membre == it->second.end())
        return;
    const QString type = textOf(*frame, "type").value_or(QString());
    if (type == QLatin1String("awareness")) {
        const std::optional<QString> states = textOf(*frame, "states");
        if (states && states->size() <= 256 * 1024)
            diffuser(cle, {{"type", "awareness"}, {"states", ss(*states)}}, socket);
        return;
    }
    if (type != QLatin1String("update") && type != QLatin1String("snapshot"))
        return;
    // Only sealed bytes are kept: base64 data and a 24-byte nonce; read-only members are not
    // heard.
    if (!membre->ecriture || !base64De(*frame, "data") || !base64De(*frame, "iv", 24))
        return;
    const Json entree = {{"data", frame->at("data")}, {"iv", frame->at("iv")}};
    Json stockes = ctx_.store.document(kUpdates, cle).value_or(Json::array());
    if (type == QLatin1String("snapshot")) {
        stockes = Json::array({entree});
    } else {
        if (stockes.size() >= kMaxUpdates) {
            envoyer(socket, {{"type", "erreur"}, {"detail", "Trop de mises à jour."}});
            return;
        }
        stockes.push_back(entree);
    }
    ctx_.store.putDocument(kUpdates, cle, stockes);
    // The row's date follows its content.
    const QStringList parts = cle.split(QLatin1Char('/'));
    if (std::optional<Json> doc = ctx_.store.document(kDocuments, cle)) {
        (*doc)["updated_at"] = ss(horodatage(ctx_));
        ctx_.store.putDocument(kDocuments, cle, *doc);
    }
    Json relai = {{"type", ss(type)}, {"data", entree["data"]}, {"iv", entree["iv"]}};
    diffuser(cle, relai, socket);
    if (type == QLatin1String("update"))
        envoyer(socket, {{"type", "enregistre"}});
}

void Salles::diffuser(const QString &cle, const Json &frame, QWebSocket *sauf)
{
    const auto it = salles_.find(cle);
    if (it == salles_.end())
        return;
    const std::vector<Membre> membres = it->second;
    for (const Membre &m : membres)
        if (m.socket && m.socket != sauf)
            envoyer(m.socket, frame);
}

void Salles::fermerTout(const QString &cle, int code, std::optional<std::int64_t> seulement)
{
    const auto it = salles_.find(cle);
    if (it == salles_.end())
        return;
    const std::vector<Membre> membres = it->second;
    for (const Membre &m : membres)
        if (m.socket && (!seulement || *seulement == m.userId))
            m.socket->close(QWebSocketProtocol::CloseCode(code));
}

}  // namespace brivo::local::editors
