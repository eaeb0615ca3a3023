#include "core/visites/visites_guidees.h"

#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/preferences_store.h"

namespace brivo {

namespace {

bool gActives = true;
// A write of the store failed in this run: tours count as seen from then on.
bool gMagasinEnPanne = false;

QString serveur()
{
    const auto &id = ActiveServerState::instance().activeServerId();
    return id ? *id : QStringLiteral("local");
}

QString propre(const QString &texte)
{
    QString out = texte;
    for (QChar &c : out)
        if (!((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
              || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
              || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
              || c == QLatin1Char('.') || c == QLatin1Char('-')))
            c = QLatin1Char('_');
    return out;
}

}  // namespace

VisitesGuidees &VisitesGuidees::instance()
{
    static VisitesGuidees v;
    return v;
}

bool VisitesGuidees::actives() { return gActives; }
void VisitesGuidees::setActives(bool actives) { gActives = actives; }

std::optional<QString> VisitesGuidees::_porteeEtat()
{
    const auto &user = AppSession::instance().user();
    if (!user)
        return std::nullopt;
    return propre(serveur()) + QLatin1Char('|') + QString::number(user->id);
}

std::optional<QString> VisitesGuidees::_porteeCatalogueCourante()
{
    const auto &user = AppSession::instance().user();
    if (!user)
        return std::nullopt;
    return serveur() + QLatin1Char('_') + QString::number(user->id) + QLatin1Char('_')
           + ActiveServerState::instance().workspace().value_or(QString());
}

bool VisitesGuidees::dejaVue(const QString &cle) const
{
    const auto portee = _porteeEtat();
    if (!portee || gMagasinEnPanne)
        return true;
    try {
        return PreferencesStore::instance()
            .boolean(kPrefixe + *portee + QLatin1Char('_') + cle)
            .value_or(false);
    } catch (...) {
        return true;
    }
}

void VisitesGuidees::marquerVue(const QString &cle)
{
    const auto portee = _porteeEtat();
    if (!portee)
        return;
    try {
        PreferencesStore::instance().setBool(kPrefixe + *portee + QLatin1Char('_') + cle, true);
    } catch (...) {
        gMagasinEnPanne = true;
    }
}

bool VisitesGuidees::revoirDemande() const
{
    const auto portee = _porteeEtat();
    if (!portee)
        return false;
    try {
        return PreferencesStore::instance()
            .boolean(kPrefixe + QStringLiteral("revoir_") + *portee)
            .value_or(false);
    } catch (...) {
        return false;
    }
}

int VisitesGuidees::reinitialiser()
{
    const auto portee = _porteeEtat();
    if (!portee)
        return 0;
    try {
        PreferencesStore &p = PreferencesStore::instance();
        const QStringList cles = p.keysWithPrefix(kPrefixe + *portee + QLatin1Char('_'));
        for (const QString &c : cles)
            p.remove(c);
        return int(cles.size());
    } catch (...) {
        return 0;
    }
}

int VisitesGuidees::revoir()
{
    const int n = reinitialiser();
    if (const auto portee = _porteeEtat()) {
        try {
            PreferencesStore::instance().setBool(kPrefixe + QStringLiteral("revoir_") + *portee,
                                                 true);
        } catch (...) {
        }
    }
    return n;
}

std::map<QString, VisiteDef> VisitesGuidees::lireCatalogue(const Json &json)
{
    std::map<QString, VisiteDef> out;
    const Json *resultats = member(json, "results");
    if (!resultats || !resultats->is_array())
        return out;
    const auto texte = [](const Json &o, const char *cle) {
        const Json *v = member(o, cle);
        return v && !v->is_null() ? asText(*v) : QString();
    };
    for (const Json &d : *resultats) {
        if (!d.is_object())
            continue;
        VisiteDef def;
        def.cle = texte(d, "cle");
        if (const Json *etapes = member(d, "etapes"); etapes && etapes->is_array())
            for (const Json &e : *etapes)
                def.etapes.push_back({texte(e, "ancre"), texte(e, "titre"), texte(e, "texte")});
        if (!def.cle.isEmpty() && !def.etapes.empty())
            out[def.cle] = std::move(def);
    }
    return out;
}

QCoro::Task<std::map<QString, VisiteDef>> VisitesGuidees::catalogue()
{
    const auto portee = _porteeCatalogueCourante();
    if (!portee)
        co_return std::map<QString, VisiteDef>{};
    if (cache_.portee == *portee && cache_.valeur)
        co_return *cache_.valeur;
    std::map<QString, VisiteDef> lu;
    try {
        std::shared_ptr<HttpClient> client = ApiClient::clientPrincipal();
        if (client) {
            const HttpResponse r = co_await client->get(kChemin);
            if (r.json)
                lu = lireCatalogue(*r.json);
        }
    } catch (...) {
    }
    if (!lu.empty())
        cache_ = Cache{*portee, lu};
    co_return lu;
}

void VisitesGuidees::reset()
{
    gMagasinEnPanne = false;
    cache_ = {};
    enCours = false;
}

}  // namespace brivo
