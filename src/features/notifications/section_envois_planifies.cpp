#include "features/notifications/section_envois_planifies.h"

#include "core/api/brivo_api_error.h"
#include "core/notifications/notification_repository.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"

#include <QTimeZone>
#include <QVBoxLayout>

namespace brivo::notifications {

namespace {
const QString kBase = QStringLiteral("/api/v1/envois-planifies/");

QString libelleFuseau(const QString &cle)
{
    for (const auto &[k, libelle] : fuseauxProposes())
        if (k == cle)
            return libelle;
    return cle;
}
QString texteDe(const Json &o, const char *cle)
{
    const Json *v = member(o, cle);
    return (v && !v->is_null()) ? asText(*v) : QString();
}
}  // namespace

const std::vector<std::pair<QString, QString>> &fuseauxProposes()
{
    static const std::vector<std::pair<QString, QString>> f = {
        {QString(), QStringLiteral("Fuseau de l’entreprise")},
        {QStringLiteral("Europe/Paris"), QStringLiteral("Paris")},
        {QStringLiteral("Europe/London"), QStringLiteral("Londres")},
        {QStringLiteral("Europe/Brussels"), QStringLiteral("Bruxelles")},
        {QStringLiteral("Europe/Zurich"), QStringLiteral("Zurich")},
        {QStringLiteral("America/Montreal"), QStringLiteral("Montréal")},
        {QStringLiteral("America/New_York"), QStringLiteral("New York")},
        {QStringLiteral("America/Martinique"), QStringLiteral("Martinique")},
        {QStringLiteral("America/Guadeloupe"), QStringLiteral("Guadeloupe")},
        {QStringLiteral("America/Cayenne"), QStringLiteral("Guyane")},
        {QStringLiteral("Indian/Reunion"), QStringLiteral("La Réunion")},
        {QStringLiteral("Pacific/Noumea"), QStringLiteral("Nouméa")},
        {QStringLiteral("Pacific/Tahiti"), QStringLiteral("Tahiti")},
        {QStringLiteral("Africa/Casablanca"), QStringLiteral("Casablanca")},
        {QStringLiteral("Asia/Dubai"), QStringLiteral("Dubaï")},
        {QStringLiteral("UTC"), QStringLiteral("UTC")},
    };
    return f;
}

QString prochainEnvoiLisible(const std::optional<QString> &iso)
{
    if (!iso || iso->isEmpty())
        return {};
    const QDateTime d = QDateTime::fromString(*iso, Qt::ISODateWithMs);
    if (!d.isValid())
        return {};
    static const char *jours[] = {"lundi",    "mardi",  "mercredi", "jeudi",
                                  "vendredi", "samedi", "dimanche"};
    static const char *mois[] = {"janvier",   "février", "mars",     "avril",
                                 "mai",       "juin",    "juillet",  "août",
                                 "septembre", "octobre", "novembre", "décembre"};
    const QDateTime l = d.toLocalTime();
    return QString::fromUtf8(jours[l.date().dayOfWeek() - 1]) + QLatin1Char(' ')
           + QString::number(l.date().day()) + QLatin1Char(' ')
           + QString::fromUtf8(mois[l.date().month() - 1]) + QStringLiteral(" à ")
           + l.toString(QStringLiteral("HH:mm"));
}

QString SectionEnvoisPlanifies::sousTitreAbonnement(const Json &a)
{
    QStringList parts{texteDe(a, "quand")};
    if (boolOf(a, "actif").value_or(false)) {
        const QString prochain = prochainEnvoiLisible(textOf(a, "prochain"));
        if (!prochain.isEmpty())
            parts << QStringLiteral("prochain envoi ") + prochain;
    }
    if (const std::optional<QString> par = textOf(a, "impose_par"); par && !par->isEmpty())
        parts << QStringLiteral("abonné par ") + *par;
    if (boolOf(a, "automation_active") != true)
        parts << QStringLiteral("en pause");
    parts << QStringLiteral("fuseau : ") + libelleFuseau(textOf(a, "fuseau").value_or(QString()));
    return parts.join(QStringLiteral(" · "));
}

SectionEnvoisPlanifies::SectionEnvoisPlanifies(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("envois-planifies"));
    col_ = new QVBoxLayout(this);
    col_->setContentsMargins(0, 0, 0, 0);
    reconstruire();
    launch(this, charger());
}

QCoro::Task<void> SectionEnvoisPlanifies::charger()
{
    ScreenGuard guard(this);
    std::optional<Json> lu;
    try {
        const HttpResponse r = co_await guard(NotificationRepository::ou(nullptr)->get(kBase));
        if (r.json && r.json->is_object())
            lu = r.json;
    } catch (const std::exception &) {
    }
    if (lu) {
        donnees_ = lu;
        reconstruire();
    }
}

void SectionEnvoisPlanifies::reconstruire()
{
    while (QLayoutItem *item = col_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const Json vide = Json::array();
    const Json &abos =
        donnees_ && member(*donnees_, "abonnements") && (*donnees_)["abonnements"].is_array()
            ? (*donnees_)["abonnements"]
            : vide;
    const Json &proposes =
        donnees_ && member(*donnees_, "proposes") && (*donnees_)["proposes"].is_array()
            ? (*donnees_)["proposes"]
            : vide;
    if (abos.empty() && proposes.empty())
        return;
    std::vector<QWidget *> lignes;
    BrivoLigne::Options tete;
    tete.title = QStringLiteral("Récapitulatifs par e-mail");
    tete.subtitle = QStringLiteral(
        "Tes tâches, ton agenda… envoyés à heure fixe, calculés avec tes "
        "droits. Rien à signaler : pas d’e-mail.");
    tete.subtitleLineLimit = 3;
    lignes.push_back(new BrivoLigne(tete));
    for (const Json &a : abos) {
        BrivoLigne::Options o;
        o.title = texteDe(a, "nom");
        o.subtitle = sousTitreAbonnement(a);
        o.subtitleLineLimit = 4;
        o.value = boolOf(a, "actif").value_or(false);
        o.enabled = !occupe_;
        const Json copie = a;
        o.onChanged = [this, copie](bool on) {
            if (occupe_)
                return;
            Json corps = Json::object();
            if (on)
                corps["automation"] = copie.value("automation", Json());
            else
                corps["abonnement"] = copie.value("id", Json());
            launch(this, geste(on ? QStringLiteral("abonner/") : QStringLiteral("retirer/"), corps,
                               on ? QStringLiteral("Tu le recevras de nouveau.")
                                  : QStringLiteral("Tu ne le recevras plus.")));
        };
        o.onTap = [this, copie]() {
            if (!occupe_)
                launch(this, choisirFuseau(copie));
        };
        auto *ligne = new BrivoLigne(o);
        ligne->setAccessibleName(QStringLiteral("Recevoir « ") + o.title + QStringLiteral(" »"));
        lignes.push_back(ligne);
    }
    for (const Json &p : proposes) {
        BrivoLigne::Options o;
        o.title = texteDe(p, "nom");
        o.subtitle = texteDe(p, "quand");
        if (const std::optional<QString> par = textOf(p, "proprietaire"); par && !par->isEmpty())
            o.subtitle += QStringLiteral(" · proposé par ") + *par;
        BrivoButton::State s;
        s.label = QStringLiteral("Le recevoir");
        s.variant = BrivoButtonVariant::Secondary;
        s.size = BrivoButtonSize::Sm;
        const Json automation = p.value("automation", Json());
        o.trailing = new BrivoButton(
            s, occupe_ ? std::function<void()>() : [this, automation]() {
                Json corps = Json::object();
                corps["automation"] = automation;
                launch(this, geste(QStringLiteral("abonner/"), corps,
                                   QStringLiteral("C’est noté : tu le recevras.")));
            });
        lignes.push_back(new BrivoLigne(o));
    }
    BrivoListSection::Options s;
    s.title = QStringLiteral("Mes envois planifiés");
    s.rows = std::move(lignes);
    col_->addWidget(new BrivoListSection(std::move(s)));
}

QCoro::Task<void> SectionEnvoisPlanifies::geste(QString action, Json corps, QString succes)
{
    occupe_ = true;
    reconstruire();
    ScreenGuard guard(this);
    std::optional<QString> echec;
    try {
        co_await guard(NotificationRepository::envoyer("POST", kBase + action, std::move(corps)));
        BrivoToast::success(this, succes);
        co_await guard(charger());
    } catch (const std::exception &e) {
        echec = BrivoApiError::from(e).message();
    }
    if (echec)
        BrivoToast::error(this, *echec);
    occupe_ = false;
    reconstruire();
}

QCoro::Task<void> SectionEnvoisPlanifies::choisirFuseau(Json abonnement)
{
    const QString actuel = textOf(abonnement, "fuseau").value_or(QString());
    BrivoSheetOptions o;
    o.title = QStringLiteral("Fuseau horaire");
    o.subtitle = QStringLiteral("« ") + texteDe(abonnement, "nom")
                 + QStringLiteral(" » partira à l’heure prévue dans ce fuseau.");
    ScreenGuard guard(this);
    std::function<QWidget *(BrivoSheet &)> contenu = [actuel](BrivoSheet &feuille) -> QWidget * {
        std::vector<QWidget *> lignes;
        for (const auto &[cle, libelle] : fuseauxProposes()) {
            BrivoLigne::Options l;
            l.title = libelle;
            if (cle == actuel)
                l.icon = QStringLiteral("check");
            const QString k = cle;
            l.onTap = [&feuille, k]() { feuille.close(k); };
            lignes.push_back(new BrivoLigne(l));
        }
        return new BrivoListe(std::move(lignes));
    };
    QCoro::Task<QVariant> feuille = showBrivoSheet(this, std::move(contenu), o);
    const QVariant choix = co_await guard(std::move(feuille));
    if (!choix.isValid() || choix.toString() == actuel)
        co_return;
    Json corps = Json::object();
    corps["abonnement"] = abonnement.value("id", Json());
    corps["fuseau"] = ss(choix.toString());
    co_await guard(geste(QStringLiteral("regler/"), corps, QStringLiteral("Fuseau enregistré.")));
}

}  // namespace brivo::notifications
