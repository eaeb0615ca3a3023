#include "features/setup/saisie_espace.h"

#include "core/adresses/server_address.h"
#include "core/api/api_client.h"
#include "core/crypto/liaison_service.h"
#include "core/storage/active_server_state.h"
#include "features/contrat/navigation_app.h"
#include "features/setup/espaces/bascule_espace.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

namespace brivo::setup {

namespace {

const QString kSeparateur = QStringLiteral("://");

bool nomValide(const QString &nom)
{
    for (const QChar c : nom) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                        || c == QLatin1Char('-');
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

QString SaisieEspace::adresseInvalide()
{
    return QStringLiteral("Cette adresse n’est pas valide (ex. masociete.") + serviceDomain()
           + QStringLiteral(").");
}

QString SaisieEspace::schemaSaisi(const QString &saisie)
{
    const QString t = saisie.trimmed().toLower();
    const qsizetype i = t.indexOf(kSeparateur);
    return i >= 1 ? t.left(i) : QString();
}

QString SaisieEspace::nettoyer(const QString &saisie)
{
    QString t = saisie.toLower().trimmed();
    if (const qsizetype i = t.indexOf(kSeparateur); i >= 0)
        t = t.mid(i + kSeparateur.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')) {
            t.truncate(i);
            break;
        }
    }
    QString sansBlancs;
    sansBlancs.reserve(t.size());
    for (const QChar c : std::as_const(t))
        if (!c.isSpace())
            sansBlancs.append(c);
    const QString suffixe = QLatin1Char('.') + serviceDomain().toLower();
    if (sansBlancs.endsWith(suffixe))
        sansBlancs.chop(suffixe.size());
    return sansBlancs;
}

QString SaisieEspace::pourChamp(const QString &adresse)
{
    const QString n = nettoyer(adresse);
    return schemaSaisi(adresse) == QLatin1String("http") ? QStringLiteral("http") + kSeparateur + n
                                                         : n;
}

bool SaisieEspace::estNom(const QString &saisie)
{
    const QString n = nettoyer(saisie);
    return !n.isEmpty() && !n.contains(QLatin1Char('.')) && !n.contains(QLatin1Char(':'));
}

QString SaisieEspace::url(const QString &saisie)
{
    // Only the web's two schemes are kept: anything else typed before "://" reads as https.
    const QString schema = schemaSaisi(saisie);
    const QString s = schema == QLatin1String("http") ? schema : QStringLiteral("https");
    QString hote = nettoyer(saisie);
    if (estNom(saisie))
        hote += QLatin1Char('.') + serviceDomain();
    return s + kSeparateur + hote;
}

QString SaisieEspace::hote(const QString &saisie) { return QUrl(url(saisie)).host(); }

std::optional<QString> SaisieEspace::valider(const QString &saisie)
{
    const QString n = nettoyer(saisie);
    if (n.isEmpty())
        return kVide;
    if (estNom(saisie)) {
        if (!nomValide(n))
            return kLettres;
        if (n.startsWith(QLatin1Char('-')) || n.endsWith(QLatin1Char('-')) || n.size() > 63)
            return kNomInvalide;
        return std::nullopt;
    }
    const QString schema = schemaSaisi(saisie);
    if (!schema.isEmpty() && schema != QLatin1String("http") && schema != QLatin1String("https"))
        return adresseInvalide();
    const QString h = hote(saisie);
    if (h.isEmpty() || h.startsWith(QLatin1Char('.')) || h.endsWith(QLatin1Char('.'))
        || h.contains(QStringLiteral("..")))
        return adresseInvalide();
    return std::nullopt;
}

QString textes_liaison::injoignable(const QString &hote)
{
    return QStringLiteral("Impossible de joindre ") + hote
           + QStringLiteral(
               ". Vérifie l’orthographe du nom de ton espace et ta connexion internet.");
}

QString textes_liaison::aucunEspace(const QString &hote)
{
    return QStringLiteral("Aucun espace Brivo DAV ne répond à ") + hote
           + QStringLiteral(
               ". Vérifie l’orthographe : c’est le début de l’adresse que tu ouvres "
               "sur ton ordinateur.");
}

QCoro::Task<ErreurLiaison> relierParAdresse(QWidget *contexte, QString saisie, bool ajout)
{
    QPointer<QWidget> ecran(contexte);
    const QString adresse = SaisieEspace::url(saisie);
    SavedServer serveur;
    std::optional<QString> erreur;
    try {
        const InstanceVerifiee instance = co_await LiaisonService::verifierInstance(adresse);
        serveur = LiaisonService::enregistrerInstance(instance);
    } catch (const RefusLiaison &refus) {
        if (SaisieEspace::estNom(saisie)) {
            const QString h = SaisieEspace::hote(saisie);
            erreur = refus.code() == QLatin1String("reseau") ? textes_liaison::injoignable(h)
                                                             : textes_liaison::aucunEspace(h);
        } else {
            erreur = refus.message();
        }
    } catch (...) {
        erreur = textes_liaison::kNonVerifiee;
    }
    if (erreur)
        co_return erreur;

    if (ajout) {
        if (ActiveServerState::instance().activeServerId() == serveur.id)
            co_return textes_liaison::kDejaDedans;
        if (!ecran)
            co_return std::nullopt;
        co_await routeRelier(QStringLiteral("/connexion?serveur=") + serveur.id);
        co_return std::nullopt;
    }
    ApiClient::updateBaseUrl(serveur.url, serveur.id);
    if (ecran)
        NavigationApp::goTab(QStringLiteral("/connexion"));
    co_return std::nullopt;
}

}  // namespace brivo::setup
