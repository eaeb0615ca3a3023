#include "app/systeme_apple.h"

#include "app/elements_spotlight.h"
#include "app/liens_systeme.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/channel_errors.h"
#include "core/channels/method_channel.h"
#include "core/session/app_session.h"
#include "design/kit/screen_task.h"

#include <QLoggingCategory>
#include <QPointer>

namespace brivo {

namespace {
Q_LOGGING_CATEGORY(lcSysteme, "brivo.app.systeme")

ChannelValue versCanal(const Json &j)
{
    if (j.is_object()) {
        ChannelMap m;
        for (const auto &[cle, valeur] : j.items())
            m.insert(qs(cle), versCanal(valeur));
        return m;
    }
    if (j.is_array()) {
        ChannelList l;
        for (const Json &e : j)
            l.push_back(versCanal(e));
        return l;
    }
    if (j.is_string())
        return qs(j.get<std::string>());
    if (j.is_boolean())
        return j.get<bool>();
    if (j.is_number_integer())
        return j.get<std::int64_t>();
    if (j.is_number())
        return j.get<double>();
    return {};
}
}  // namespace

SystemeApple &SystemeApple::instance()
{
    static auto *s = new SystemeApple();  // process lifetime
    return *s;
}

void SystemeApple::setOuvrirLien(std::function<void(const QUrl &)> ouvrir)
{
    ouvrirLien_ = std::move(ouvrir);
}
void SystemeApple::setHoteActif(std::function<std::optional<QString>()> hote)
{
    hoteActif_ = std::move(hote);
}

std::optional<QString> SystemeApple::hote() const
{
    if (hoteActif_)
        return hoteActif_();
    const auto client = ApiClient::clientPrincipal();
    const QString h = client ? QUrl(client->baseUrl()).host().toLower() : QString();
    return h.isEmpty() ? std::nullopt : std::optional<QString>(h);
}

QCoro::Task<> SystemeApple::appeler(QString methode, std::optional<Json> argument)
{
    BinaryMessenger *m = CanalMac::messagerie();
    if (!m)
        co_return;
    const MethodChannel canal(kCanal, m);
    ChannelValue valeur = argument ? versCanal(*argument) : ChannelValue();
    try {
        co_await canal.invokeMethod(std::move(methode), std::move(valeur));
    } catch (const ChannelNotImplemented &) {
        // no native handler: ignored
    } catch (const ChannelException &e) {
        qCDebug(lcSysteme) << "[Systeme]" << methode << ":" << e.what();
    }
}

QCoro::Task<> SystemeApple::demarrer()
{
    QPointer<SystemeApple> moi(this);
    if (!ecoute_) {
        ecoute_ = true;
        connect(&AppSession::instance(), &AppSession::userChanged, this, &SystemeApple::surSession);
    }
    BinaryMessenger *m = CanalMac::messagerie();
    if (!m)
        co_return;
    MethodChannel canal(kCanal, m);
    canal.setMethodCallHandler([moi](const MethodCall &appel) -> MethodResult {
        if (moi && appel.method == QLatin1String("ouvrir") && appel.arguments.isString()) {
            const QUrl lien(appel.arguments.toString(), QUrl::StrictMode);
            if (lien.isValid() && moi->ouvrirLien_)
                moi->ouvrirLien_(lien);
        }
        return MethodResult();
    });
    try {
        QString pret = QStringLiteral("pret");
        ChannelValue aucun;
        co_await canal.invokeMethod(std::move(pret), std::move(aucun));
        QString attente = QStringLiteral("lienEnAttente");
        ChannelValue rien;
        const ChannelValue lien = co_await canal.invokeMethod(std::move(attente), std::move(rien));
        if (!moi)
            co_return;
        const QUrl url(lien.toString(), QUrl::StrictMode);
        if (lien.isString() && url.isValid() && moi->ouvrirLien_)
            moi->ouvrirLien_(url);
    } catch (const ChannelNotImplemented &) {
    } catch (const ChannelException &e) {
        qCDebug(lcSysteme) << "[Systeme] démarrage :" << e.what();
    }
}

void SystemeApple::surLignes(const QString &ressource, const Json &lignes)
{
    const auto h = hote();
    if (!AppSession::instance().user() || !h)
        return;
    indexerBloc(elementsSpotlight(ressource, lignes, *h));
}

void SystemeApple::indexerBloc(const Json &items)
{
    if (!items.is_array() || items.empty())
        return;
    for (const Json &item : items) {
        const QString lien = textOrNumberOf(item, "lien").value_or(QString());
        auto it = std::find_if(attente_.begin(), attente_.end(),
                               [&lien](const auto &p) { return p.first == lien; });
        if (it != attente_.end())
            it->second = item;  // replaced in its place
        else
            attente_.emplace_back(lien, item);
    }
    QPointer<SystemeApple> moi(this);
    minuterie_.start(kAttenteIndexMs, [moi]() {
        if (moi) {
            launch(moi, moi->indexerMaintenant());
        }
    });
}

QCoro::Task<> SystemeApple::indexerMaintenant()
{
    const auto &user = AppSession::instance().user();
    const auto h = hote();
    if (!user || !h || attente_.empty())
        co_return;
    Json items = Json::array();
    for (std::size_t i = 0; i < attente_.size() && i < kLotMax; ++i)
        items.push_back(attente_[i].second);
    attente_.clear();  // items beyond the batch are dropped
    proprietaire_ = std::make_pair(*h, user->id);
    std::optional<Json> argument =
        Json{{"domaine", ss(domaineSpotlight(*h, user->id))}, {"items", std::move(items)}};
    QString methode = QStringLiteral("spotlightIndexer");
    co_await appeler(std::move(methode), std::move(argument));
}

QCoro::Task<> SystemeApple::effacer()
{
    QString methode = QStringLiteral("effacerInstantane");
    std::optional<Json> aucun;
    co_await appeler(std::move(methode), std::move(aucun));
}

QCoro::Task<> SystemeApple::vider(Json domaine)
{
    QString methode = QStringLiteral("spotlightVider");
    std::optional<Json> argument = Json{{"domaine", std::move(domaine)}};
    co_await appeler(std::move(methode), std::move(argument));
}

QCoro::Task<> SystemeApple::effacerPuisVider(Json domaine)
{
    QPointer<SystemeApple> moi(this);
    co_await effacer();
    if (moi)
        co_await moi->vider(std::move(domaine));
}

void SystemeApple::surSession()
{
    const auto &user = AppSession::instance().user();
    const auto h = hote();
    auto owner =
        etat_ ? std::optional(std::make_pair(etat_->hote, etat_->utilisateurId)) : proprietaire_;
    if (!user || !owner || !h || owner->first != *h || owner->second == user->id)
        return;
    Json domaine = ss(domaineSpotlight(owner->first, owner->second));
    proprietaire_.reset();
    etat_.reset();
    ecriture_.stop();
    launch(this, effacerPuisVider(std::move(domaine)));
}

EtatInstantane *SystemeApple::etatCourant()
{
    const auto &user = AppSession::instance().user();
    const auto h = hote();
    if (!user || !h || h->isEmpty())
        return nullptr;
    if (!etat_ || etat_->hote != *h || etat_->utilisateurId != user->id) {
        etat_ = EtatInstantane();
        etat_->hote = *h;
        etat_->utilisateurId = user->id;
    }
    return &*etat_;
}

void SystemeApple::planifierEcriture()
{
    QPointer<SystemeApple> moi(this);
    ecriture_.start(kAttenteEcritureMs, [moi]() {
        if (moi) {
            launch(moi, moi->ecrireMaintenant());
        }
    });
}

void SystemeApple::surAccueil(const TableauAccueil &accueil, const Json &brut)
{
    EtatInstantane *e = etatCourant();
    if (!e)
        return;
    Json &blocs = e->blocs;
    blocs["journee"] = blocJournee(accueil.aFaire, e->hote);
    const QDateTime maintenant = Clock::instance().now();
    if (!e->agendaMaj || e->agendaMaj->secsTo(maintenant) > kAgendaFraisS)
        blocs["agenda"] = blocAgendaDuJour(accueil.journee, e->hote);
    if (auto courriels = blocCourriels(accueil.courriels, e->hote))
        blocs["courriels"] = std::move(*courriels);
    const Json *chiffres = member(brut, "chiffres_widget");
    auto liste = blocChiffres(chiffres ? *chiffres : Json(), e->hote);
    blocs["chiffres"] = liste ? std::move(*liste) : Json(nullptr);
    blocs["projet"] = accueil.projet ? js(*accueil.projet) : Json(nullptr);
    blocs["prenom"] = js(accueil.prenom);
    const Json taches = elementsSpotlightTaches(blocs["journee"]);
    const Json agenda = elementsSpotlightAgenda(blocs["agenda"]);
    planifierEcriture();
    indexerBloc(taches);
    indexerBloc(agenda);
}

void SystemeApple::surProchains(const std::vector<GroupeProchains> &groupes)
{
    EtatInstantane *e = etatCourant();
    if (!e)
        return;
    e->blocs["agenda"] = blocAgendaProchains(groupes, e->hote);
    e->agendaMaj = Clock::instance().now();
    const Json agenda = elementsSpotlightAgenda(e->blocs["agenda"]);
    planifierEcriture();
    indexerBloc(agenda);
}

void SystemeApple::surConversations(const std::vector<NonLuSysteme> &nonLus, std::int64_t total)
{
    EtatInstantane *e = etatCourant();
    if (!e)
        return;
    Json bloc = blocConversations(nonLus, e->hote, total);
    const Json *avant = member(e->blocs, "conversations");
    if ((avant ? *avant : Json(nullptr)).dump() == bloc.dump())
        return;
    e->blocs["conversations"] = std::move(bloc);
    planifierEcriture();
}

QCoro::Task<> SystemeApple::ecrireMaintenant()
{
    ecriture_.stop();
    const EtatInstantane *e = etatCourant();
    const auto &user = AppSession::instance().user();
    if (!e || !user)
        co_return;
    EtatInstantane copie = *e;
    std::optional<QString> prenom = user->firstName;
    std::optional<QString> projet;
    if (const Json *p = member(copie.blocs, "prenom")) {
        prenom = p->is_string() ? std::optional(qs(p->get<std::string>())) : std::nullopt;
        copie.blocs.erase("prenom");
    }
    if (const Json *p = member(copie.blocs, "projet")) {
        if (p->is_string())
            projet = qs(p->get<std::string>());
        copie.blocs.erase("projet");
    }
    const Json doc = copie.json(user->isSuperuser, prenom, projet);
    std::optional<Json> argument = Json{{"json", doc.dump()}};
    QString methode = QStringLiteral("ecrireInstantane");
    co_await appeler(std::move(methode), std::move(argument));
}

QCoro::Task<> SystemeApple::oublierSession()
{
    const auto &user = AppSession::instance().user();
    const auto h = hote();
    std::optional<std::int64_t> id = user ? std::optional(user->id) : std::nullopt;
    if (!id && etat_)
        id = etat_->utilisateurId;
    if (!id && proprietaire_)
        id = proprietaire_->second;
    proprietaire_.reset();
    etat_.reset();
    ecriture_.stop();
    attente_.clear();
    minuterie_.stop();
    if (!h || h->isEmpty()) {
        co_await effacer();
        co_return;
    }
    Json domaine = ss(domaineSpotlight(*h, id));
    co_await effacerPuisVider(std::move(domaine));
}

QCoro::Task<> SystemeApple::oublierInstance(QString h)
{
    Json domaine = ss(domaineSpotlight(h));
    const bool sienne = (etat_ && etat_->hote == h) || (proprietaire_ && proprietaire_->first == h);
    if (sienne) {
        etat_.reset();
        ecriture_.stop();
        proprietaire_.reset();
        co_await effacerPuisVider(std::move(domaine));
        co_return;
    }
    co_await vider(std::move(domaine));
}

QCoro::Task<> SystemeApple::oublierTout()
{
    proprietaire_.reset();
    etat_.reset();
    ecriture_.stop();
    Json domaine(nullptr);
    co_await effacerPuisVider(std::move(domaine));
}

void SystemeApple::reinitialiser()
{
    // The session listener goes too: only demarrer() installs it.
    if (ecoute_) {
        disconnect(&AppSession::instance(), &AppSession::userChanged, this,
                   &SystemeApple::surSession);
        ecoute_ = false;
    }
    attente_.clear();
    minuterie_.stop();
    ecriture_.stop();
    etat_.reset();
    proprietaire_.reset();
    ouvrirLien_ = nullptr;
    hoteActif_ = nullptr;
}

}  // namespace brivo
