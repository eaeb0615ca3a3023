#include "features/editors/natif/session_collab.h"

#include "core/api/api_client.h"
#include "core/crdt/crdt_bridge.h"
#include "core/crdt/y_doc.h"
#include "core/crypto/e2ee_helper.h"
#include "core/erreurs/launch.h"
#include "core/realtime/cycle_de_vie.h"
#include "core/storage/active_server_state.h"
#include "core/storage/secure_storage.h"
#include "features/editors/natif/boite_envoi_collab.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QWebSocket>
#include <algorithm>

Q_LOGGING_CATEGORY(lcCollab, "brivo.editeurs.collab")

namespace brivo::editors {

namespace {

bool codeDefinitif(int code) { return code == 4003 || code == 4004 || code == 4008; }

}  // namespace

Collaborateur Collaborateur::depuis(const Json &etat)
{
    Collaborateur c;
    c.etat = etat;
    const Json *user = member(etat, "user");
    c.utilisateur = user && user->is_object() ? *user : Json::object();
    c.nom = textOf(c.utilisateur, "name").value_or(QString());
    c.email = textOf(c.utilisateur, "email").value_or(QString());
    return c;
}

QString couleurAvatar(const QString &cle)
{
    static const char *const kCouleurs[] = {"#24B4B1", "#6366f1", "#f59e0b", "#10b981",
                                            "#ec4899", "#3b82f6", "#8b5cf6", "#ef4444"};
    std::int32_t h = 0;
    for (const QChar c : cle)
        h = std::int32_t(std::uint32_t(h) * 31u + c.unicode());
    const std::int64_t abs = std::abs(std::int64_t(h));
    return QString::fromLatin1(kCouleurs[abs % 8]);
}

QString adresseSocket(const QString &baseUrl, const QString &module, const QString &documentId,
                      const QString &token)
{
    QString origine = baseUrl;
    if (origine.endsWith(QLatin1Char('/')))
        origine.chop(1);
    if (const qsizetype i = origine.indexOf(QLatin1String("https://")); i >= 0)
        origine.replace(i, 8, QStringLiteral("wss://"));
    if (const qsizetype i = origine.indexOf(QLatin1String("http://")); i >= 0)
        origine.replace(i, 7, QStringLiteral("ws://"));
    return origine + QStringLiteral("/ws/") + module + QLatin1Char('/') + documentId
           + QStringLiteral("/?token=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

QByteArray fusionnerMisesAJour(const QList<QByteArray> &updates)
{
    std::vector<crdt::Bytes> liste;
    liste.reserve(std::size_t(updates.size()));
    for (const QByteArray &u : updates)
        liste.emplace_back(u.begin(), u.end());
    crdt::FfiWriter args;
    args.writeBytesList(liste);
    const crdt::Bytes reply =
        CrdtBridge::instance().call(crdt::CrdtFunction::MergeUpdates, args.bytes());
    crdt::FfiReader reader(reply);
    const crdt::Bytes merged = reader.readBytes();
    return QByteArray(reinterpret_cast<const char *>(merged.data()), qsizetype(merged.size()));
}

SessionCollab::SessionCollab(SecretBytes cle, YDoc *doc, QString module, bool peutEcrire,
                             QString documentId, Reglages reglages, QObject *parent)
    : QObject(parent),
      cle_(std::move(cle)),
      doc_(doc),
      module_(std::move(module)),
      peutEcrire_(peutEcrire),
      documentId_(std::move(documentId)),
      reglages_(reglages)
{
}

SessionCollab::~SessionCollab() { fermer(); }

void SessionCollab::demarrer()
{
    if (demarre_)
        return;
    demarre_ = true;
    abonnements_.append(
        connect(&CycleDeVie::instance(), &CycleDeVie::changed, this, &SessionCollab::auCycleDeVie));
    abonnements_.append(connect(&ActiveServerState::instance(),
                                &ActiveServerState::accessTokenChanged, this, [this]() {
                                    if (demarre_ && !connecte_)
                                        reconnecterMaintenant();
                                }));
    if (doc_)
        abonnements_.append(connect(doc_, &YDoc::changement, this, [this](YChangement c) {
            if (c.origine != YOrigine::distante)
                recolter();
        }));
    appliquerBoiteEnvoi();
    launch(this, connecter());
}

void SessionCollab::appliquerBoiteEnvoi()
{
    if (!peutEcrire_ || !boite_ || !doc_)
        return;
    const std::optional<Json> garde = boite_->lire(module_, documentId_);
    if (!garde)
        return;
    if (const std::optional<QByteArray> update = ouvrirTrame(*garde)) {
        try {
            doc_->appliquerDistante(*update);
        } catch (const std::exception &) {
            qCWarning(lcCollab) << "mise à jour gardée illisible pour" << module_;
        }
    }
}

QCoro::Task<void> SessionCollab::arreter()
{
    if (!demarre_)
        co_return;
    recolter();
    if (connecte_) {
        vider();
        envoyerInstantane();
    }
    // What the service has not acknowledged yet is kept for the next opening.
    if (peutEcrire_ && boite_ && doc_ && (!enAttente_.isEmpty() || nonAcquittees_ > 0)) {
        if (!boite_->garder(module_, documentId_, sceller(doc_->etatComplet())))
            qCWarning(lcCollab) << "modifications non gardées pour" << module_;
    }
    demarre_ = false;
    for (const QMetaObject::Connection &c : std::as_const(abonnements_))
        disconnect(c);
    abonnements_.clear();
    flush_.stop();
    reconnexion_.stop();
    keepAlive_.stop();
    presenceDifferee_.stop();
    delaiConnexion_.stop();
    fermer();
    co_return;
}

void SessionCollab::liberer()
{
    fournirPresence = nullptr;
    surRenomme = nullptr;
    disconnect(this, nullptr, nullptr, nullptr);
}

QCoro::Task<void> SessionCollab::connecter()
{
    if (!demarre_ || codeFermeture_)
        co_return;
    const int n = ++tentative_;
    fixerEtat(echecs_ > 0 || synchronisee_ ? EtatSynchro::reconnexion : EtatSynchro::connexion);
    QPointer<SessionCollab> self(this);
    std::optional<QString> jeton;
    try {
        jeton = co_await ApiClient::jetonFrais();
    } catch (const std::exception &) {
        jeton.reset();
    }
    if (!self)
        co_return;
    if (!jeton) {
        try {
            jeton = co_await SecureStorage::getAccessToken();
        } catch (const std::exception &) {
            jeton.reset();
        }
        if (!self)
            co_return;
    }
    if (n != tentative_ || !demarre_)
        co_return;
    const std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
    const QString base = client ? client->baseUrl() : QString();
    if (!jeton || jeton->isEmpty() || base.isEmpty()) {
        perdu(n, std::nullopt);
        co_return;
    }
    fermer();
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(quint64(kMaxTrame));
    socket->setMaxAllowedIncomingFrameSize(quint64(kMaxTrame));
    socket_ = socket;
    connect(socket, &QWebSocket::connected, this, [this, n]() { prete(n); });
    connect(socket, &QWebSocket::disconnected, this,
            [this, n, socket]() { perdu(n, int(socket->closeCode())); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, n, socket]() {
                const int code = int(socket->closeCode());
                perdu(n, codeDefinitif(code) ? std::optional(code) : std::nullopt);
            });
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &t) {
        if (socket == socket_)
            recevoir(t);
    });
    delaiConnexion_.start(kDelaiConnexionMs, [this, n]() { perdu(n, std::nullopt); });
    // The address carries the token: it is never logged.
    socket->open(QUrl(adresseSocket(base, module_, documentId_, *jeton)));
}

void SessionCollab::prete(int tentative)
{
    if (tentative != tentative_ || !socket_)
        return;
    delaiConnexion_.stop();
    connecte_ = true;
    echecs_ = 0;
    vider();
    majEnregistrement();
    keepAlive_.startPeriodic(kKeepAliveMs, [this]() { envoyerPresence(false); });
}

void SessionCollab::perdu(int tentative, std::optional<int> code)
{
    if (tentative != tentative_)
        return;
    connecte_ = false;
    delaiConnexion_.stop();
    if (socket_) {
        QWebSocket *s = socket_;
        socket_ = nullptr;
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
    keepAlive_.stop();
    if (!demarre_)
        return;
    if (code && codeDefinitif(*code)) {
        reconnexion_.stop();
        codeFermeture_ = *code;
        emit codeFermetureChange();
        fixerEtat(EtatSynchro::horsLigne);
        return;
    }
    ++echecs_;
    fixerEtat(echecs_ < 3 ? EtatSynchro::reconnexion : EtatSynchro::horsLigne);
    const std::int64_t delai = std::clamp<std::int64_t>(3LL * echecs_, 3, 30) * 1000;
    reconnexion_.start(delai, [this]() { launch(this, connecter()); });
}

void SessionCollab::recolter()
{
    if (!doc_ || doc_->estFerme())
        return;
    const QList<QByteArray> locales = doc_->prendreLocales();
    if (!peutEcrire_)
        return;  // a read-only session never sends anything
    for (const QByteArray &u : locales)
        planifier(u);
}

void SessionCollab::planifier(const QByteArray &update)
{
    enAttente_.append(update);
    flush_.start(reglages_.delaiEnvoiMs, [this]() { vider(); });
    majEnregistrement();
}

void SessionCollab::vider()
{
    if (enAttente_.isEmpty() || !connecte_)
        return;
    QByteArray fusion;
    try {
        fusion = enAttente_.size() == 1 ? enAttente_.first() : fusionnerMisesAJour(enAttente_);
    } catch (const std::exception &e) {
        qCWarning(lcCollab) << "fusion impossible:" << e.what();
        return;  // kept pending; the next snapshot carries them
    }
    enAttente_.clear();
    Json trame = {{"type", "update"}};
    trame.update(sceller(fusion));
    envoyer(trame);
    ++nonAcquittees_;
    majEnregistrement();
    if (++flushes_ >= kFlushesParInstantane) {
        flushes_ = 0;
        envoyerInstantane();
    }
}

void SessionCollab::envoyerInstantane()
{
    if (!connecte_ || !peutEcrire_ || !doc_ || doc_->estFerme())
        return;
    Json trame = {{"type", "snapshot"}};
    trame.update(sceller(doc_->etatComplet()));
    envoyer(trame);
}

Json SessionCollab::sceller(const QByteArray &update) const
{
    const Sealed s = E2eeHelper::secretboxEncrypt(update, cle_.view());
    return {{"data", ss(E2eeHelper::toBase64(s.cipher))},
            {"iv", ss(E2eeHelper::toBase64(s.nonce))}};
}

std::optional<QByteArray> SessionCollab::ouvrirTrame(const Json &trame) const
{
    const std::optional<QString> data = textOf(trame, "data");
    const std::optional<QString> iv = textOf(trame, "iv");
    if (!data || !iv)
        return std::nullopt;
    try {
        const QByteArray nonce = E2eeHelper::fromBase64(*iv);
        if (nonce.size() != E2eeHelper::kNonceBytes)
            return std::nullopt;
        const std::optional<SecretBytes> clair =
            E2eeHelper::secretboxDecrypt(E2eeHelper::fromBase64(*data), nonce, cle_.view());
        if (!clair)
            return std::nullopt;
        return clair->view().toByteArray();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void SessionCollab::recevoir(const QString &texte)
{
    const std::optional<Json> trame = parseJson(texte.toUtf8());
    if (!trame || !trame->is_object())
        return;
    const QString type = textOf(*trame, "type").value_or(QString());
    if (type == QLatin1String("sync")) {
        recevoirSync(*trame);
    } else if (type == QLatin1String("update") || type == QLatin1String("snapshot")) {
        if (const std::optional<QByteArray> u = ouvrirTrame(*trame); u && doc_) {
            try {
                doc_->appliquerDistante(*u);
            } catch (const std::exception &) {
                qCDebug(lcCollab) << "mise à jour distante refusée";
            }
        }
    } else if (type == QLatin1String("enregistre")) {
        nonAcquittees_ = std::max(0, nonAcquittees_ - 1);
        majEnregistrement();
    } else if (type == QLatin1String("awareness")) {
        const std::optional<QString> states = textOf(*trame, "states");
        if (!states || !doc_)
            return;
        std::optional<Json> etats;
        try {
            etats = parseJson(E2eeHelper::fromBase64(*states));
        } catch (const std::exception &) {
            return;
        }
        if (!etats || !etats->is_object())
            return;
        const QString moi = QString::number(doc_->clientId());
        std::map<QString, Collaborateur> nouveaux = collaborateurs_;
        for (const auto &[cle, valeur] : etats->items())
            if (qs(cle) != moi && valeur.is_object())
                nouveaux[qs(cle)] = Collaborateur::depuis(valeur);
        collaborateurs_ = std::move(nouveaux);
        emit collaborateursChange();
    } else if (type == QLatin1String("peer_joined")) {
        envoyerPresence(true);
    } else if (type == QLatin1String("peer_left")) {
        const Json *id = member(*trame, "user_id");
        if (!id || !id->is_number())
            return;
        const QString texteId = asText(*id);
        std::erase_if(collaborateurs_, [&](const auto &entree) {
            const Json *uid = member(entree.second.utilisateur, "id");
            return entree.first == texteId || (uid && uid->is_number() && *uid == *id);
        });
        emit collaborateursChange();
    } else if (type == QLatin1String("renamed")) {
        if (surRenomme)
            surRenomme();
    }
}

void SessionCollab::recevoirSync(const Json &trame)
{
    if (!doc_ || doc_->estFerme())
        return;
    QList<QByteArray> updates;
    if (const Json *liste = member(trame, "updates"); liste && liste->is_array())
        for (const Json &entree : *liste)
            if (entree.is_object())
                if (std::optional<QByteArray> u = ouvrirTrame(entree))
                    updates.append(*u);
    doc_->appliquerDistantes(updates);
    nonAcquittees_ = 0;
    if (peutEcrire_) {
        try {
            YDoc service;
            service.appliquerDistantes(updates);
            const QByteArray manque = doc_->etatComplet(service.vecteurEtat());
            service.fermer();
            if (manque.size() > 2)
                planifier(manque);
        } catch (const std::exception &) {
            qCDebug(lcCollab) << "différence avec le service incalculable";
        }
    }
    if (boite_)
        boite_->retirer(module_, documentId_);
    if (!synchronisee_) {
        synchronisee_ = true;
        emit synchroniseeChange();
    }
    majEnregistrement();
}

void SessionCollab::majEnregistrement()
{
    if (codeFermeture_)
        return;
    if (!enAttente_.isEmpty() || nonAcquittees_ > 0)
        fixerEtat(connecte_     ? EtatSynchro::synchronisation
                  : echecs_ < 3 ? EtatSynchro::reconnexion
                                : EtatSynchro::horsLigne);
    else if (connecte_ && synchronisee_)
        fixerEtat(EtatSynchro::enregistre);
}

void SessionCollab::fixerEtat(EtatSynchro etat)
{
    if (etat == etat_)
        return;
    etat_ = etat;
    emit etatChange(etat);
}

void SessionCollab::envoyerPresence(bool force)
{
    if (!connecte_ || !fournirPresence)
        return;
    const std::int64_t maintenant = Clock::instance().elapsedMs();
    const std::int64_t ecoule = maintenant - dernierePresenceMs_;
    if (!force && ecoule < reglages_.intervallePresenceMs) {
        if (!presenceDifferee_.isActive())
            presenceDifferee_.start(reglages_.intervallePresenceMs - ecoule,
                                    [this]() { envoyerPresence(true); });
        return;
    }
    dernierePresenceMs_ = maintenant;
    presenceDifferee_.stop();
    const std::optional<Json> presence = fournirPresence();
    if (!presence)
        return;
    envoyer({{"type", "awareness"}, {"states", ss(E2eeHelper::toBase64(toBytes(*presence)))}});
}

void SessionCollab::envoyer(const Json &trame)
{
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState)
        socket_->sendTextMessage(QString::fromUtf8(toBytes(trame)));
}

void SessionCollab::fermer()
{
    connecte_ = false;
    keepAlive_.stop();
    if (!socket_)
        return;
    QWebSocket *s = socket_;
    socket_ = nullptr;
    s->disconnect(this);
    s->close();
    s->deleteLater();
}

void SessionCollab::reconnecterMaintenant()
{
    if (codeFermeture_ || !demarre_)
        return;
    echecs_ = 0;
    reconnexion_.stop();
    fermer();
    launch(this, connecter());
}

void SessionCollab::auCycleDeVie(EtatCycleDeVie etat)
{
    if (etat == EtatCycleDeVie::paused || etat == EtatCycleDeVie::hidden) {
        arrierePlan_ = true;
        recolter();
        vider();
    } else if (etat == EtatCycleDeVie::resumed && arrierePlan_ && demarre_) {
        arrierePlan_ = false;
        reconnecterMaintenant();
    }
}

}  // namespace brivo::editors
