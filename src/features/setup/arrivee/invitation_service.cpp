#include "features/setup/arrivee/invitation_service.h"

#include "core/adresses/server_address.h"
#include "core/api/api_client.h"
#include "core/crypto/e2ee_key_service.h"
#include "core/espaces/espaces_appareil.h"
#include "core/liaison/lien_liaison.h"
#include "core/liaison/passages_arrivee.h"
#include "core/notifications/notification_service.h"
#include "core/session/app_session.h"
#include "core/storage/app_preferences.h"
#include "core/storage/secure_storage.h"
#include "features/setup/arrivee/adoption_commune.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QUrlQuery>

namespace brivo::setup {

Q_LOGGING_CATEGORY(lcInvitation, "brivo.setup.invitation")

namespace {

HttpRequest post(const QString &path, Json corps)
{
    HttpRequest r;
    r.method = "POST";
    r.path = path;
    r.body = std::move(corps);
    return r;
}

std::optional<QString> texte(const Json &x)
{
    if (x.is_string())
        return qs(x.get<std::string>());
    if (x.is_null())
        return std::nullopt;
    return qs(x.dump());
}

}  // namespace

// --- links ---

bool jetonInvitationValide(const QString &jeton)
{
    static const QRegularExpression motif(QStringLiteral("^[A-Za-z0-9_-]{20,100}$"));
    return motif.match(jeton).hasMatch();
}

QString DemandeInvitation::pageNavigateur() const
{
    return origine + QStringLiteral("/invite/") + jeton + QStringLiteral("/?navigateur=1");
}

std::optional<DemandeInvitation> demandeInvitationDepuis(const QString &hote, const QString &t)
{
    const QUrl u(hote, QUrl::StrictMode);
    if (!adresseExterieureAcceptee(u) || !jetonInvitationValide(t))
        return std::nullopt;
    return DemandeInvitation{originFromUri(u), t};
}

std::optional<DemandeInvitation> analyserLienInvitation(const QUrl &lien)
{
    if (lien.scheme() == QLatin1String("dadididi")) {
        if (lien.host() != QLatin1String("invitation"))
            return std::nullopt;
        const QUrlQuery q(lien);
        return demandeInvitationDepuis(q.queryItemValue(QStringLiteral("hote"), QUrl::FullyDecoded),
                                       q.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded));
    }
    if (!adresseExterieureAcceptee(lien))
        return std::nullopt;
    const QStringList segments = lien.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() != 2 || segments[0] != QLatin1String("invite")
        || !jetonInvitationValide(segments[1])
        || QUrlQuery(lien).queryItemValue(QStringLiteral("navigateur")) == QLatin1String("1"))
        return std::nullopt;
    return DemandeInvitation{originFromUri(lien), segments[1]};
}

// --- records and refusals ---

InfosInvitation InfosInvitation::fromJson(const Json &json)
{
    InfosInvitation i;
    if (!json.is_object())
        return i;
    i.email = textOf(json, "email").value_or(QString());
    i.firstName = textOf(json, "first_name").value_or(QString());
    i.lastName = textOf(json, "last_name").value_or(QString());
    i.inviteur = textOf(json, "invite_par").value_or(QString());
    i.role = textOf(json, "role");
    i.espace = textOf(json, "espace").value_or(QString());
    if (const auto it = json.find("projets"); it != json.end() && it->is_array())
        for (const Json &p : *it)
            i.projets.append(texte(p).value_or(QStringLiteral("null")));
    if (const auto it = json.find("nda_requis"); it != json.end())
        i.ndaRequis = it->is_boolean() && it->get<bool>();
    if (const auto it = json.find("mot_de_passe_min"); it != json.end() && it->is_number())
        i.motDePasseMin = int(std::clamp(it->get<double>(), 0.0, 1024.0));
    return i;
}

RefusInvitation::RefusInvitation(QString message, QString code)
    : message_(std::move(message)),
      code_(std::move(code)),
      what_((code_ + QStringLiteral(": ") + message_).toStdString())
{
}

bool RefusInvitation::final() const
{
    return code_ == QLatin1String("deja_acceptee") || code_ == QLatin1String("expiree")
           || code_ == QLatin1String("revoquee") || code_ == QLatin1String("compte_existant")
           || code_ == QLatin1String("introuvable");
}

RefusInvitation RefusInvitation::depuis(std::exception_ptr erreur)
{
    const QString reseau = QStringLiteral("reseau");
    try {
        std::rethrow_exception(erreur);
    } catch (const RefusInvitation &r) {
        return r;
    } catch (const HttpError &e) {
        if (!e.response() || e.status() == 0)
            return RefusInvitation(kInjoignable, reseau);
        if (e.status() == 404)
            return RefusInvitation(kIntrouvable, QStringLiteral("introuvable"));
        const std::optional<Json> &body = e.response()->json;
        if (body && body->is_object()) {
            const auto detail = body->find("detail");
            if (detail != body->end() && detail->is_string()
                && !detail->get<std::string>().empty()) {
                const auto code = body->find("code");
                const QString c =
                    code != body->end() ? texte(*code).value_or(QString()) : QString();
                return RefusInvitation(qs(detail->get<std::string>()),
                                       c.isEmpty() ? QStringLiteral("refus") : c);
            }
            if (detail != body->end() && detail->is_array() && !detail->empty())
                return RefusInvitation(texte(detail->front()).value_or(QStringLiteral("null")),
                                       QStringLiteral("refus"));
        }
        if (e.status() >= 500)
            return RefusInvitation(kPassager, reseau);
        return RefusInvitation(kEchec, reseau);
    } catch (...) {
        return RefusInvitation(kEchec, reseau);
    }
}

// --- calls ---

QCoro::Task<InfosInvitation> InvitationService::consulter(QString adresse, QString jeton)
{
    try {
        std::shared_ptr<HttpClient> client = LiaisonService::clientPour(adresse);
        HttpRequest rq = post(QStringLiteral("/api/v1/users/invitations/consulter/"),
                              Json{{"token", ss(jeton)}});
        const HttpResponse r = co_await client->fetch(std::move(rq));
        co_return InfosInvitation::fromJson(r.json.value_or(Json()));
    } catch (...) {
        throw RefusInvitation::depuis(std::current_exception());
    }
}

QCoro::Task<PaireJetons> InvitationService::accepter(QString adresse, QString jeton,
                                                     QString motDePasse, QString nom,
                                                     QString prenom)
{
    PaireJetons paire;
    try {
        std::shared_ptr<HttpClient> client = LiaisonService::clientPour(adresse);
        HttpRequest rq = post(QStringLiteral("/api/v1/users/invitations/accepter/"),
                              Json{{"token", ss(jeton)},
                                   {"first_name", ss(prenom)},
                                   {"last_name", ss(nom)},
                                   {"password", ss(motDePasse)}});
        const HttpResponse r = co_await client->fetch(std::move(rq));
        const Json corps = r.json.value_or(Json());
        paire.access = corps.is_object() ? textOf(corps, "access").value_or(QString()) : QString();
        paire.refresh =
            corps.is_object() ? textOf(corps, "refresh").value_or(QString()) : QString();
        if (paire.access.isEmpty() || paire.refresh.isEmpty())
            throw RefusInvitation(RefusInvitation::kEchec, QStringLiteral("reseau"));
    } catch (...) {
        throw RefusInvitation::depuis(std::current_exception());
    }
    try {
        std::shared_ptr<HttpClient> porteur = LiaisonService::clientPour(adresse, paire.access);
        HttpRequest rq =
            post(QStringLiteral("/accounts/appareil/enregistrer/"), AppareilInfo::lire());
        const HttpResponse r = co_await porteur->fetch(std::move(rq));
        const Json corps = r.json.value_or(Json());
        const auto access = corps.is_object() ? textOf(corps, "access") : std::nullopt;
        const auto refresh = corps.is_object() ? textOf(corps, "refresh") : std::nullopt;
        if (access && refresh && !access->isEmpty() && !refresh->isEmpty())
            paire = PaireJetons{*access, *refresh};
    } catch (const std::exception &e) {
        qCInfo(lcInvitation) << "session d’appareil non obtenue, session du compte gardée :"
                             << e.what();
    }
    co_return paire;
}

QCoro::Task<std::pair<IssueAdoption, SavedServer>> InvitationService::adopter(
    InstanceVerifiee instance, PaireJetons jetons, UserModel user)
{
    const std::optional<SavedServer> active = AppPreferences::getActiveServer();
    const bool connecte = AppSession::instance().user().has_value();
    const SavedServer saved = LiaisonService::enregistrerInstance(instance);
    if (connecte && active && active->id != saved.id) {
        QString access = jetons.access, refresh = jetons.refresh;
        std::optional<QString> id = saved.id;
        co_await SecureStorage::saveTokens(std::move(access), std::move(refresh), std::move(id));
        PassagesArrivee::marquerAccueilEquipe(saved.id);
        try {
            co_await NotificationService::instance().enregistrerAppareilPour(saved);
        } catch (const std::exception &e) {
            qCInfo(lcInvitation) << "notifications de l’espace ajouté non inscrites :" << e.what();
        }
        co_await EspacesAppareil::instance().charger();
        co_return std::pair{IssueAdoption::Ajoute, saved};
    }
    if (connecte) {
        co_await arreterNotifications();
        E2eeKeyService::lock();
        QString id = saved.id;
        co_await SecureStorage::deleteChatPrivKeysForServer(std::move(id));
    }
    QString id = saved.id, url = saved.url, access = jetons.access, refresh = jetons.refresh;
    co_await activerServeur(std::move(id), std::move(url), std::move(access), std::move(refresh));
    AppSession::instance().setUser(user);
    co_await demarrerNotifications();
    PassagesArrivee::setNoteSuiteGuidee(kNoteSansCle);
    PassagesArrivee::marquerAccueilEquipe(saved.id);
    co_return std::pair{IssueAdoption::Active, saved};
}

}  // namespace brivo::setup
