#include "app/deep_links.h"

#include "app/droits_utilisateur.h"
#include "app/ecrans_natifs.h"
#include "app/modules/modules_natifs.h"
#include "app/routeur/app_routes.h"
#include "core/api/api_client.h"
#include "core/api/http_client.h"
#include "features/contrat/chemin_admin.h"

#include <QRegularExpression>

namespace brivo {

namespace {

const QRegularExpression &motifUuid()
{
    static const QRegularExpression re(QStringLiteral(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}"));
    return re;
}

QString adresseParDefaut()
{
    const auto client = ApiClient::clientPrincipal();
    return client ? client->baseUrl() : QString();
}

DeepLinks::Environnement environnementParDefaut()
{
    return {modulesDuTableau, ModulesNatifs::contient, ModulesNatifs::moduleDe, adresseParDefaut};
}

// The app's slots, with the defaults in those no one filled.
DeepLinks::Environnement &environnement()
{
    DeepLinks::Environnement &env = CrochetsApp::instance().liens;
    if (!env.modules || !env.cleNative || !env.moduleDe || !env.adresseServeur) {
        const DeepLinks::Environnement defaut = environnementParDefaut();
        if (!env.modules)
            env.modules = defaut.modules;
        if (!env.cleNative)
            env.cleNative = defaut.cleNative;
        if (!env.moduleDe)
            env.moduleDe = defaut.moduleDe;
        if (!env.adresseServeur)
            env.adresseServeur = defaut.adresseServeur;
    }
    return env;
}

QString avecBarre(QString chemin) { return chemin.endsWith(u'/') ? chemin : chemin + u'/'; }

bool estEntierDecimal(const QString &t)
{
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// The terms of one call, computed once.
struct Adresse {
    QUrl url;
    QString texte;
    QString chemin;
    QStringList segments;
    QMap<QString, QString> requete;
    std::optional<UserModel> user;

    [[nodiscard]] std::optional<QString> q(const char *k) const
    {
        const auto it = requete.constFind(QString::fromLatin1(k));
        return it == requete.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    [[nodiscard]] bool qPlein(const char *k) const { return !q(k).value_or(QString()).isEmpty(); }
    [[nodiscard]] std::optional<std::int64_t> qi(const char *k) const { return entierLien(q(k)); }
    [[nodiscard]] bool may(const char *k) const
    {
        return user && peut(*user, QString::fromLatin1(k));
    }
    [[nodiscard]] int n() const { return static_cast<int>(segments.size()) - 1; }
    [[nodiscard]] QString s(int i) const { return i < segments.size() ? segments[i] : QString(); }
    [[nodiscard]] std::optional<std::int64_t> si(int i) const { return entierLien(s(i)); }
};

std::optional<QString> parSection(const Adresse &a)
{
    const QString s1 = a.s(1), s2 = a.s(2), s3 = a.s(3), s4 = a.s(4);
    const int n = a.n();
    const auto est = [&s1](const char *nom) { return s1 == QLatin1String(nom); };
    if (est("visio")) {
        const auto reunion = a.q("reunion");
        if (n >= 2 && s2 == QLatin1String("compte-rendu") && reunion
            && DeepLinks::premierUuid(*reunion))
            return AppRoutes::compteRendu(*reunion);
        if (const auto id = DeepLinks::premierUuid(a.chemin))
            return AppRoutes::reunion(*id, std::nullopt,
                                      a.q("arrivee") == QStringLiteral("porte")
                                          ? std::optional<QString>(QStringLiteral("porte"))
                                          : std::nullopt);
    } else if (est("kanban")) {
        auto carte = a.qi("card");
        if (!carte && n >= 3 && s2 == QLatin1String("card"))
            carte = a.si(3);
        if (carte)
            return AppRoutes::carte(*carte);
        if (n >= 2 && (s2 == QLatin1String("my-tasks") || s2 == QLatin1String("mes-taches")))
            return QStringLiteral("/taches");
    } else if (est("chat")) {
        const bool repondre = a.q("repondre") == QStringLiteral("1");
        if (const auto id = a.qi("user"))
            return AppRoutes::discussion(*id, repondre);
        if (const auto id = a.qi("group"))
            return AppRoutes::groupe(*id, repondre);
        if (n == 1)
            return AppRoutes::kMessagerie;
    } else if (est("orders")) {
        if (n >= 2 && a.si(2))
            return AppRoutes::commande(*a.si(2));
    } else if (est("dev")) {
        const bool git = a.may("git");
        if (git && n >= 3 && s2 == QLatin1String("chantiers") && a.si(3)
            && !(n >= 4 && s4 == QLatin1String("poste-build")))
            return AppRoutes::chantierDev(*a.si(3), a.qi("ci"), a.q("onglet").value_or(QString()));
        if (git && n == 1)
            return QStringLiteral("/dev");
        if (git && n >= 2 && s2 == QLatin1String("exploitation")) {
            if (n >= 3 && a.si(3))
                return AppRoutes::serviceExploite(*a.si(3), a.qi("erreur"),
                                                  n >= 4 && s4 == QLatin1String("shell")
                                                      ? std::optional<std::int64_t>(3)
                                                      : std::nullopt);
            return AppRoutes::module(QStringLiteral("git"));
        }
        if (git && n >= 4 && s2 == QLatin1String("projets") && s4 == QLatin1String("client")
            && a.si(3))
            return AppRoutes::clientDev(*a.si(3), a.qi("facture"), a.qi("proposition"));
        if ((git || (a.user && a.user->hasPerm(QStringLiteral("dev_suivi")))) && n >= 2
            && s2 == QLatin1String("suivi")) {
            const auto signaler = a.q("signaler");
            const bool connu =
                signaler == QStringLiteral("bug") || signaler == QStringLiteral("modification");
            return AppRoutes::devSuivi(a.qi("chantier"), a.qi("retour"),
                                       connu ? signaler : std::nullopt);
        }
    } else if (est("feedback")) {
        if (n >= 2 && a.si(2))
            return AppRoutes::retour(*a.si(2));
    } else if (est("inventory")) {
        if (n >= 3 && s2 == QLatin1String("nfc") && DeepLinks::premierUuid(s3)
            && a.may("inventory"))
            return AppRoutes::puceNfc(s3);
        if (n >= 3 && s2 == QLatin1String("productions") && a.may("production") && a.si(3))
            return AppRoutes::ordreFabrication(*a.si(3));
    } else if (est("billing")) {
        if (n >= 3 && a.si(3) && s2 == QLatin1String("devis"))
            return AppRoutes::devis(*a.si(3), a.q("relancer") == QStringLiteral("1"));
        if (n >= 3 && a.si(3) && s2 == QLatin1String("factures"))
            return AppRoutes::facture(*a.si(3));
        if (n == 2 && s2 == QLatin1String("catalogue"))
            return QStringLiteral("/facturation/catalogue");
        if (n >= 3 && a.si(3) && s2 == QLatin1String("avoirs"))
            return AppRoutes::avoir(*a.si(3));
        if (n == 2 && s2 == QLatin1String("settings") && a.url.fragment().isEmpty())
            return QStringLiteral("/facturation/reglages");
    } else if (est("publications")) {
        if (const auto id = DeepLinks::premierUuid(a.q("post").value_or(QString())))
            return AppRoutes::publication(*id);
    } else if (est("drive")) {
        if (a.qi("fichier") && n == 1 && a.user)
            return AppRoutes::fichierDrive(*a.qi("fichier"));
    } else if (est("connaissances")) {
        if (n == 1 && (a.qi("document") || a.qi("rubrique")) && a.user)
            return AppRoutes::natif(a.texte);
    } else if (est("docs") || est("sheets") || est("slides") || est("draw")) {
        if (n >= 2 && a.si(2))
            return AppRoutes::document(s1, QString::number(*a.si(2)));
    } else if (est("mail")) {
        if (n == 1 && a.may("mail")) {
            const QString boite = a.q("boite").value_or(QString()),
                          uid = a.q("uid").value_or(QString());
            if (boite.contains(u'@') && estEntierDecimal(uid))
                return AppRoutes::courriel(boite, uid);
            return QStringLiteral("/messagerie?volet=courriel");
        }
    } else if (est("mailbox") || est("mailer") || est("users")) {
        const QString cle = est("mailbox")  ? QStringLiteral("mailbox_dashboard")
                            : est("mailer") ? QStringLiteral("mailer_dashboard")
                                            : QStringLiteral("users");
        if (n == 1 && a.user && environnement().moduleDe(*a.user, cle))
            return AppRoutes::module(cle);
    } else if (est("crm")) {
        static const QStringList fiches = {QStringLiteral("societe"), QStringLiteral("contact"),
                                           QStringLiteral("lead"), QStringLiteral("affaire")};
        static const QStringList onglets = {QStringLiteral("pipeline"), QStringLiteral("leads"),
                                            QStringLiteral("contacts"), QStringLiteral("societes"),
                                            QStringLiteral("taches"),   QStringLiteral("rapports")};
        if (a.may("crm") && n >= 4 && s2 == QLatin1String("fiche") && fiches.contains(s3)
            && a.si(4))
            return AppRoutes::crmFiche(s3, *a.si(4));
        if (a.may("crm") && n == 2 && onglets.contains(s2))
            return AppRoutes::crm(s2 == QLatin1String("pipeline") ? QStringLiteral("affaires")
                                                                  : s2);
    } else if (est("live-robots")) {
        const bool ok = a.may("live_robots");
        if (ok && n >= 3 && s2 == QLatin1String("robot") && a.si(3))
            return AppRoutes::robotParc(*a.si(3));
        if (ok && n >= 3 && s2 == QLatin1String("proprietaires") && a.si(3))
            return AppRoutes::proprietaireParc(*a.si(3));
        if (ok && n == 2
            && (s2 == QLatin1String("proprietaires") || s2 == QLatin1String("journal")))
            return AppRoutes::parcRobots(s2);
    } else if (est("reseaux")) {
        if (n >= 3 && s2 == QLatin1String("posts") && a.si(3))
            return AppRoutes::postReseau(*a.si(3));
        if (const auto id = a.qi("conversation"))
            return AppRoutes::filReseau(QStringLiteral("conversation"), *id);
        if (const auto id = a.qi("commentaire"))
            return AppRoutes::filReseau(QStringLiteral("commentaire"), *id);
    } else if (est("consommation")) {
        const QString tab = n >= 2 ? s2 : a.q("tab").value_or(QString());
        static const QMap<QString, QString> cles = {
            {QStringLiteral("ensemble"), QStringLiteral("ensemble")},
            {QStringLiteral("stockage"), QStringLiteral("stockage")},
            {QStringLiteral("utilisateurs"), QStringLiteral("utilisateurs")},
            {QStringLiteral("ia-locale"), QStringLiteral("ia_locale")},
            {QStringLiteral("ia"), QStringLiteral("ia")},
            {QStringLiteral("ia_locale"), QStringLiteral("ia_locale")}};
        if (cles.contains(tab) && a.user)
            return AppRoutes::consommation(cles.value(tab));
    } else if (est("website")) {
        if (n == 2 && a.si(2) && a.may("website"))
            return AppRoutes::editeurSite(*a.si(2), a.qi("page"), a.qi("formulaires"),
                                          a.qi("reponse"), a.qi("commentaire"),
                                          a.q("zone").value_or(QString()));
    } else if (est("studio")) {
        static const QStringList reserves = {
            QStringLiteral("nouvelle"), QStringLiteral("apps"),     QStringLiteral("ws-token"),
            QStringLiteral("modeles"),  QStringLiteral("galerie"),  QStringLiteral("reglages"),
            QStringLiteral("outils"),   QStringLiteral("exemples"), QStringLiteral("barre")};
        if (n >= 3 && s2 == QLatin1String("apps"))
            return AppRoutes::appStudio(s3);
        if (n == 2 && !reserves.contains(s2))
            return AppRoutes::atelierStudio(s2);
        if (n == 3 && s3 == QLatin1String("donnees") && !reserves.contains(s2) && a.user)
            return AppRoutes::natif(a.texte);
    } else if (est("atelier3d")) {
        if (n >= 2 && s2 == QLatin1String("profils"))
            return QStringLiteral("/atelier3d/profils");
        if (n >= 2 && a.si(2))
            return AppRoutes::projetAtelier3d(*a.si(2));
    } else if (est("ai")) {
        if (n >= 2 && s2 == QLatin1String("agents-autonomes"))
            return QStringLiteral("/mes-agents/reglages");
    } else if (est("ai-assistant")) {
        const auto session = a.qi("session");
        if (a.q("valider") == QStringLiteral("1"))
            return session ? QStringLiteral("/assistant?session=%1&valider=1").arg(*session)
                           : QStringLiteral("/assistant?valider=1");
        return AppRoutes::assistant(session ? std::optional<QString>(QString::number(*session))
                                            : std::nullopt);
    } else if (est("notifications")) {
        return QStringLiteral("/notifications");
    }
    if (est("configuration") || est("reglages")) {
        if (a.user && n == 1)
            return a.qPlein("rubrique") ? AppRoutes::reglagesRubrique(*a.q("rubrique"))
                                        : QStringLiteral("/reglages");
        static const QStringList rubriques = {
            QStringLiteral("compte"),       QStringLiteral("demarrage"),
            QStringLiteral("societes"),     QStringLiteral("equipe"),
            QStringLiteral("applications"), QStringLiteral("paiements"),
            QStringLiteral("apparence"),    QStringLiteral("consommation"),
            QStringLiteral("email"),        QStringLiteral("expedition"),
            QStringLiteral("integrations"), QStringLiteral("plateforme"),
            QStringLiteral("donnees")};
        if (est("configuration") && a.user && n == 2 && rubriques.contains(s2))
            return AppRoutes::reglagesRubrique(s2);
    }
    return std::nullopt;
}

std::optional<QString> surLeCheminEntier(const Adresse &a)
{
    const QString &c = a.chemin;
    const bool racine = c == QLatin1String("/") || c == QLatin1String("/admin/");
    const QString scene = QStringLiteral("/admin/dashboard/bureau/scene/");
    if ((racine || c == QLatin1String("/admin/chat/")) && a.qPlein("agent"))
        return AppRoutes::agent(*a.q("agent"), a.qi("conversation"),
                                a.q("question").value_or(QString()), a.qi("tache"));
    if (racine && a.qPlein("mes_agents"))
        return AppRoutes::kMessagerie;
    if (racine && a.q("creation_espace")) {
        const QString sequence = a.q("sequence").value_or(QString());
        const QString reprise = a.q("reprise").value_or(QString());
        const int rang = static_cast<int>(a.qi("rang").value_or(0));
        QString l = AppRoutes::creationEspace(a.qi("creation_espace"),
                                              a.q("projet") == QStringLiteral("nouveau"), sequence,
                                              rang, reprise);
        const auto espace = a.q("espace");
        if (espace && (*espace == QLatin1String("entreprise") || entierLien(espace)))
            l += (l.contains(u'?') ? u'&' : u'?') + QStringLiteral("espace=") + *espace;
        return l;
    }
    const bool bureau = racine || c == scene;
    if (bureau && a.qPlein("etage") && a.qPlein("piece"))
        return AppRoutes::bureauPiece(*a.q("etage"), *a.q("piece"));
    if (bureau && (a.q("bureau") == QStringLiteral("1") || c == scene))
        return a.qPlein("poste") ? AppRoutes::bureauPoste(*a.q("poste"))
                                 : QStringLiteral("/bureau");
    if (racine)
        return AppRoutes::kAccueil;
    if (c == QLatin1String("/admin/profile/personnage/"))
        return QStringLiteral("/personnage");
    if (a.segments.isEmpty() || a.segments.first() != QLatin1String("admin"))
        return AppRoutes::natif(a.texte);
    return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> entierLien(const std::optional<QString> &texte)
{
    if (!texte)
        return std::nullopt;
    const QString t = texte->trimmed();
    if (t.startsWith(QLatin1String("0x")) || t.startsWith(QLatin1String("0X"))) {
        const QString hex = t.mid(2);
        if (hex.isEmpty() || hex.contains(QRegularExpression(QStringLiteral("[^0-9a-fA-F]"))))
            return std::nullopt;
        bool ok = false;
        const qulonglong v = hex.toULongLong(&ok, 16);
        if (!ok || v > static_cast<qulonglong>(INT64_MAX))
            return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    return entierChemin(t);
}

std::vector<ModuleTableau> modulesDuTableau(const UserModel &user)
{
    std::vector<ModuleTableau> sortie;
    for (const DashboardSection &section : user.dashboardSections)
        for (const DashboardModule &m : section.modules)
            sortie.push_back(m);
    return sortie;
}

void DeepLinks::setEnvironnement(Environnement env)
{
    CrochetsApp::instance().liens = std::move(env);
    (void)environnement();
}

void DeepLinks::reinitialiserEnvironnement() { environnement() = environnementParDefaut(); }

std::optional<QString> DeepLinks::premierUuid(const QString &texte)
{
    const auto m = motifUuid().match(texte);
    return m.hasMatch() ? std::optional<QString>(m.captured(0)) : std::nullopt;
}

bool DeepLinks::estModuleNatif(const ModuleTableau &module)
{
    static const QStringList routes = {
        QStringLiteral("chat"),          QStringLiteral("visio"),
        QStringLiteral("kanban"),        QStringLiteral("calendar"),
        QStringLiteral("drive"),         QStringLiteral("drive_shared"),
        QStringLiteral("vault"),         QStringLiteral("publications"),
        QStringLiteral("scanner_stock"), QStringLiteral("billetterie")};
    return environnement().cleNative(module.id)
           || (module.mobileRoute && routes.contains(*module.mobileRoute));
}

std::optional<ModuleTableau> DeepLinks::moduleForPath(const QString &chemin,
                                                      const std::optional<UserModel> &user)
{
    if (!user)
        return std::nullopt;
    std::optional<ModuleTableau> meilleur;
    qsizetype longueur = 0;
    for (const ModuleTableau &m : environnement().modules(*user)) {
        if (!m.adminPath || m.adminPath->isEmpty() || *m.adminPath == QLatin1String("/admin/"))
            continue;
        const QString normal = avecBarre(*m.adminPath);
        if (chemin.startsWith(normal) && normal.size() > longueur && estModuleNatif(m)) {
            meilleur = m;
            longueur = normal.size();
        }
    }
    return meilleur;
}

bool DeepLinks::estUnModule(const QString &chemin, const std::optional<UserModel> &user)
{
    if (!user)
        return false;
    for (const ModuleTableau &m : environnement().modules(*user))
        if (m.adminPath && avecBarre(*m.adminPath) == chemin && estModuleNatif(m))
            return true;
    return false;
}

QString DeepLinks::locationFor(const QString &texte, const std::optional<UserModel> &user)
{
    Adresse a;
    a.url = QUrl(texte.trimmed(), QUrl::StrictMode);
    if (!a.url.isValid())
        a.url = QUrl(QStringLiteral("/admin/"));
    a.texte = a.url.toString(QUrl::FullyEncoded);
    a.chemin = avecBarre(a.url.path(QUrl::FullyDecoded));
    for (const QString &brut : a.url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        a.segments << QUrl::fromPercentEncoding(brut.toUtf8());
    if (a.url.hasQuery())
        a.requete = lireRequeteFormulaire(a.url.query(QUrl::FullyEncoded));
    a.user = user;

    if (const auto l = surLeCheminEntier(a))
        return *l;
    if (const auto l = parSection(a))
        return *l;
    if (user && EcransNatifs::connait(a.texte, *user) && !estUnModule(a.chemin, user))
        return AppRoutes::natif(a.texte);
    const auto module = moduleForPath(a.chemin, user);
    if (!module)
        return AppRoutes::natif(a.texte);
    if (module->id == QLatin1String("communication")
        || module->mobileRoute == QStringLiteral("chat"))
        return AppRoutes::kMessagerie;
    return AppRoutes::module(module->id);
}

std::optional<QString> DeepLinks::locationForUri(const QUrl &uri,
                                                 const std::optional<UserModel> &user)
{
    // A meeting invitation: a meeting UUID in the path and a token in "t" or "token".
    if (const auto reunion = premierUuid(uri.path(QUrl::FullyDecoded))) {
        const auto requete = lireRequeteFormulaire(uri.query(QUrl::FullyEncoded));
        QString jeton = requete.value(QStringLiteral("t"));
        if (jeton.isEmpty())
            jeton = requete.value(QStringLiteral("token"));
        if (!jeton.isEmpty())
            return AppRoutes::invitationVisio(*reunion, jeton);
    }
    const QString requete = uri.hasQuery() ? u'?' + uri.query(QUrl::FullyEncoded) : QString();
    const QString schema = uri.scheme().toLower();
    if (schema != QLatin1String("http") && schema != QLatin1String("https"))
        return locationFor(
            u'/' + uri.host(QUrl::FullyEncoded) + uri.path(QUrl::FullyEncoded) + requete, user);
    const QUrl base(environnement().adresseServeur());
    if (base.isValid() && !base.host().isEmpty()
        && base.host().compare(uri.host(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return locationFor(uri.path(QUrl::FullyEncoded) + requete, user);
}

}  // namespace brivo
