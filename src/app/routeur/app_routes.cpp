#include "app/routeur/app_routes.h"

#include "features/contrat/route_location.h"

#include <QList>
#include <QPair>

namespace brivo {

namespace {

bool nonReserve(char c, const char *autres)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    for (const char *p = autres; *p; ++p)
        if (*p == c)
            return true;
    return false;
}

QString encoderAvec(const QString &text, const char *autres, bool espacePlus)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (nonReserve(c, autres)) {
            out += QLatin1Char(c);
        } else if (c == ' ' && espacePlus) {
            out += QLatin1Char('+');
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(hex[b >> 4]);
            out += QLatin1Char(hex[b & 0xF]);
        }
    }
    return out;
}

using Paires = QList<QPair<QString, QString>>;

// "path?k=v&k2=v2" in query encoding; no "?" when there is no pair.
QString avecRequete(const QString &path, const Paires &paires)
{
    if (paires.isEmpty())
        return path;
    QString out = path + QLatin1Char('?');
    for (qsizetype i = 0; i < paires.size(); ++i) {
        if (i > 0)
            out += QLatin1Char('&');
        out += AppRoutes::encoderRequete(paires[i].first) + QLatin1Char('=')
               + AppRoutes::encoderRequete(paires[i].second);
    }
    return out;
}

void siDonne(Paires &p, const char *cle, std::optional<std::int64_t> v)
{
    if (v)
        p.append({QString::fromLatin1(cle), QString::number(*v)});
}

void siNonVide(Paires &p, const char *cle, const QString &v)
{
    if (!v.isEmpty())
        p.append({QString::fromLatin1(cle), v});
}

QString id(std::int64_t v) { return QString::number(v); }

}  // namespace

QString AppRoutes::encoder(const QString &text) { return encoderAvec(text, "-_.!~*'()", false); }

QString AppRoutes::encoderRequete(const QString &text) { return encoderAvec(text, "-._~", true); }

bool AppRoutes::estPublic(const QString &path)
{
    static const QStringList publics = {QStringLiteral("/"),
                                        QStringLiteral("/installation"),
                                        QStringLiteral("/instances"),
                                        QStringLiteral("/connexion"),
                                        QStringLiteral("/bascule"),
                                        QStringLiteral("/liaison"),
                                        QStringLiteral("/nouvelle-connexion"),
                                        QStringLiteral("/connexion-adresse"),
                                        QStringLiteral("/connexion-navigateur"),
                                        QStringLiteral("/code-connexion"),
                                        QStringLiteral("/mot-de-passe-oublie"),
                                        QStringLiteral("/invitation"),
                                        QStringLiteral("/activation")};
    return publics.contains(path) || path.startsWith(QLatin1String("/visio-invite/"));
}

bool AppRoutes::estOnglet(const QString &location)
{
    const QString path = RouteLocation::pathOf(location);
    return path == kAccueil || path == kMessagerie || path == kRecherche || path == kApplications;
}

QString AppRoutes::module(const QString &cle) { return QStringLiteral("/m/") + encoder(cle); }

QString AppRoutes::natif(const QString &url, const std::optional<QString> &titre)
{
    Paires p{{QStringLiteral("url"), url}};
    if (titre)
        p.append({QStringLiteral("titre"), *titre});
    return avecRequete(QStringLiteral("/natif"), p);
}

QString AppRoutes::invitation(const QString &hote, const QString &jeton)
{
    return avecRequete(QStringLiteral("/invitation"),
                       {{QStringLiteral("hote"), hote}, {QStringLiteral("t"), jeton}});
}

QString AppRoutes::activation(const QString &hote, const QString &jeton)
{
    return avecRequete(QStringLiteral("/activation"),
                       {{QStringLiteral("hote"), hote}, {QStringLiteral("t"), jeton}});
}

QString AppRoutes::invitationVisio(const QString &reunionId, const QString &jeton)
{
    return avecRequete(QStringLiteral("/visio-invite/") + reunionId,
                       {{QStringLiteral("t"), jeton}});
}

QString AppRoutes::discussion(std::int64_t userId, bool repondre)
{
    return QStringLiteral("/discussion/") + id(userId)
           + (repondre ? QStringLiteral("?repondre=1") : QString());
}

QString AppRoutes::groupe(std::int64_t groupId, bool repondre)
{
    return QStringLiteral("/groupe/") + id(groupId)
           + (repondre ? QStringLiteral("?repondre=1") : QString());
}

QString AppRoutes::assistant(const std::optional<QString> &session)
{
    Paires p;
    if (session)
        p.append({QStringLiteral("session"), *session});
    return avecRequete(QStringLiteral("/assistant"), p);
}

QString AppRoutes::avecTitre(const QString &location, const std::optional<QString> &titre)
{
    if (!titre)
        return location;
    return avecRequete(location, {{QStringLiteral("titre"), *titre}});
}

QString AppRoutes::projetAtelier3d(std::int64_t i, const std::optional<QString> &titre)
{
    return avecTitre(QStringLiteral("/atelier3d/") + id(i), titre);
}

QString AppRoutes::atelierStudio(const QString &cle, const std::optional<QString> &titre)
{
    return avecTitre(QStringLiteral("/studio/") + encoder(cle) + QStringLiteral("/atelier"), titre);
}

QString AppRoutes::appStudio(const QString &cle, const std::optional<QString> &titre)
{
    return avecTitre(QStringLiteral("/studio/") + encoder(cle), titre);
}

QString AppRoutes::editeurSite(std::int64_t siteId, std::optional<std::int64_t> page,
                               std::optional<std::int64_t> formulaires,
                               std::optional<std::int64_t> reponse,
                               std::optional<std::int64_t> commentaire, const QString &zone)
{
    Paires p;
    siDonne(p, "page", page);
    siDonne(p, "formulaires", formulaires);
    siDonne(p, "reponse", reponse);
    siDonne(p, "commentaire", commentaire);
    siNonVide(p, "zone", zone);
    return avecRequete(QStringLiteral("/site-web/") + id(siteId), p);
}

QString AppRoutes::reglagesRubrique(const QString &cle)
{
    return QStringLiteral("/reglages/") + encoder(cle);
}

QString AppRoutes::consommation(const QString &onglet)
{
    return QStringLiteral("/consommation/") + encoder(onglet);
}

QString AppRoutes::filReseau(const QString &genre, std::int64_t i)
{
    return QStringLiteral("/reseaux/boite/") + genre + QLatin1Char('/') + id(i);
}

QString AppRoutes::postReseau(std::int64_t i) { return QStringLiteral("/reseaux/posts/") + id(i); }

QString AppRoutes::parcRobots(const QString &onglet)
{
    return QStringLiteral("/parc-robots/") + encoder(onglet);
}

QString AppRoutes::proprietaireParc(std::int64_t i)
{
    return QStringLiteral("/parc-robots/proprietaire/") + id(i);
}

QString AppRoutes::robotParc(std::int64_t i)
{
    return QStringLiteral("/parc-robots/robot/") + id(i);
}

QString AppRoutes::crm(const QString &onglet) { return QStringLiteral("/crm/") + encoder(onglet); }

QString AppRoutes::crmFiche(const QString &type, std::int64_t i)
{
    return QStringLiteral("/crm/fiche/") + encoder(type) + QLatin1Char('/') + id(i);
}

QString AppRoutes::courriel(const QString &boite, const QString &uid)
{
    return QStringLiteral("/courriel/") + encoder(uid) + QStringLiteral("?boite=")
           + encoderRequete(boite);
}

QString AppRoutes::document(const QString &kind, const QString &i)
{
    return QStringLiteral("/document/") + kind + QLatin1Char('/') + i;
}

QString AppRoutes::fichierDrive(std::int64_t i)
{
    return QStringLiteral("/drive/fichier/") + id(i);
}

QString AppRoutes::publication(const QString &i)
{
    return QStringLiteral("/publications/") + encoder(i);
}

QString AppRoutes::avoir(std::int64_t i) { return QStringLiteral("/avoirs/") + id(i); }

QString AppRoutes::facture(std::int64_t i) { return QStringLiteral("/factures/") + id(i); }

QString AppRoutes::devis(std::int64_t i, bool relancer)
{
    return QStringLiteral("/devis/") + id(i)
           + (relancer ? QStringLiteral("?relancer=1") : QString());
}

QString AppRoutes::ordreFabrication(std::int64_t i)
{
    return QStringLiteral("/fabrication/") + id(i);
}

QString AppRoutes::puceNfc(const QString &uid)
{
    return QStringLiteral("/stock/nfc/") + encoder(uid);
}

QString AppRoutes::retour(std::int64_t i) { return QStringLiteral("/retours/") + id(i); }

QString AppRoutes::devSuivi(std::optional<std::int64_t> chantier,
                            std::optional<std::int64_t> retour,
                            const std::optional<QString> &signaler)
{
    Paires p;
    siDonne(p, "retour", retour);
    siDonne(p, "chantier", chantier);
    if (signaler)
        p.append({QStringLiteral("signaler"), *signaler});
    return avecRequete(QStringLiteral("/dev/suivi"), p);
}

QString AppRoutes::clientDev(std::int64_t projetId, std::optional<std::int64_t> facture,
                             std::optional<std::int64_t> proposition)
{
    Paires p;
    siDonne(p, "proposition", proposition);
    siDonne(p, "facture", facture);
    return avecRequete(QStringLiteral("/dev/projet/") + id(projetId) + QStringLiteral("/client"),
                       p);
}

QString AppRoutes::serviceExploite(std::int64_t serviceId, std::optional<std::int64_t> erreur,
                                   std::optional<std::int64_t> onglet)
{
    Paires p;
    siDonne(p, "erreur", erreur);
    siDonne(p, "onglet", onglet);
    return avecRequete(QStringLiteral("/dev/exploitation/") + id(serviceId), p);
}

QString AppRoutes::chantierDev(std::int64_t projetId, std::optional<std::int64_t> ci,
                               const QString &onglet)
{
    Paires p;
    siNonVide(p, "onglet", onglet);
    siDonne(p, "ci", ci);
    return avecRequete(QStringLiteral("/dev/chantier/") + id(projetId), p);
}

QString AppRoutes::commande(std::int64_t i) { return QStringLiteral("/commandes/") + id(i); }

QString AppRoutes::carte(std::int64_t i) { return QStringLiteral("/kanban/carte/") + id(i); }

QString AppRoutes::reunion(const QString &i, const std::optional<QString> &titre,
                           const std::optional<QString> &arrivee)
{
    Paires p;
    if (titre)
        p.append({QStringLiteral("titre"), *titre});
    if (arrivee)
        p.append({QStringLiteral("arrivee"), *arrivee});
    return avecRequete(QStringLiteral("/visio/") + i, p);
}

QString AppRoutes::compteRendu(const QString &i) { return QStringLiteral("/compte-rendu/") + i; }

QString AppRoutes::bureauPoste(const QString &poste)
{
    return QStringLiteral("/bureau?poste=") + encoderRequete(poste);
}

QString AppRoutes::bureauPiece(const QString &etage, const QString &piece)
{
    return QStringLiteral("/bureau?etage=") + encoderRequete(etage) + QStringLiteral("&piece=")
           + encoderRequete(piece);
}

QString AppRoutes::creationEspace(std::optional<std::int64_t> idCreation, bool nouveauProjet,
                                  const QString &sequence, int rang, const QString &reprise)
{
    Paires p;
    siDonne(p, "id", idCreation);
    if (!reprise.isEmpty()) {
        p.append({QStringLiteral("reprise"), reprise});
        p.append({QStringLiteral("rang"), QString::number(rang)});
    }
    siNonVide(p, "sequence", sequence);
    if (nouveauProjet)
        p.append({QStringLiteral("projet"), QStringLiteral("nouveau")});
    return avecRequete(QStringLiteral("/creation-espace"), p);
}

QString AppRoutes::agent(const QString &cle, std::optional<std::int64_t> conversation,
                         const QString &question, std::optional<std::int64_t> tache)
{
    Paires p;
    siNonVide(p, "question", question);
    siDonne(p, "conversation", conversation);
    siDonne(p, "tache", tache);
    return avecRequete(QStringLiteral("/agent/") + encoder(cle), p);
}

}  // namespace brivo
