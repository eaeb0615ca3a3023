#include "features/notifications/section_veille_mail.h"

#include "core/api/brivo_api_error.h"
#include "core/notifications/notification_repository.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_toast.h"
#include "design/kit/screen_task.h"

#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

namespace brivo::notifications {

namespace {
const QString kChemin = QStringLiteral("/api/v1/ai/taches/veille/");

const Json &objet(const Json &parent, const char *cle)
{
    static const Json vide = Json::object();
    const Json *v = member(parent, cle);
    return (v && v->is_object()) ? *v : vide;
}
}  // namespace

QString creditsVeille(const Json &valeur)
{
    double n = 0;
    if (valeur.is_number())
        n = valeur.get<double>();
    else if (valeur.is_string()) {
        bool ok = false;
        n = QString::fromStdString(valeur.get<std::string>()).trimmed().toDouble(&ok);
        if (!ok)
            n = 0;
    }
    if (!std::isfinite(n))
        n = 0;
    const double dixiemes = std::round(n * 10);
    if (std::fmod(dixiemes, 10) == 0)
        return QString::number(qint64(dixiemes / 10));
    return QString::number(dixiemes / 10, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

std::vector<SectionVeilleMail::Rang> SectionVeilleMail::rangs(const Json &etat)
{
    const Json *boites = member(etat, "boites");
    if (!boites || !boites->is_array() || boites->empty())
        return {};
    const Json &instance = objet(etat, "instance");
    std::vector<Rang> r;
    r.push_back({QStringLiteral("Les agents lisent tes courriels"),
                 QStringLiteral(
                     "Un courriel qui demande une action part chez le bon agent : il le lit, te "
                     "propose ce qu’il faut faire et te prévient. Rien n’est créé ni envoyé sans "
                     "ta validation ; les messages automatiques sont écartés sans coût."),
                 std::nullopt});
    const bool actif = boolOf(instance, "actif") == true;
    if (boolOf(instance, "peut_regler") == true) {
        const Json *depense = member(instance, "depense_mois_credits");
        r.push_back({QStringLiteral("Activer pour toute l’entreprise"),
                     creditsVeille(depense ? *depense : Json())
                         + QStringLiteral(" crédits IA dépensés ce mois-ci."),
                     actif, Rang::Geste::Entreprise});
        r.push_back({QStringLiteral("Plafond mensuel"),
                     QString::number(intOf(instance, "budget_mensuel_credits").value_or(0))
                         + QStringLiteral(" crédits IA"),
                     std::nullopt, Rang::Geste::Plafond});
    } else if (!actif) {
        r.push_back(
            {QStringLiteral("Pas encore activée"),
             QStringLiteral("Demande à un superutilisateur de l’activer pour l’entreprise."),
             std::nullopt});
    }
    for (const Json &b : *boites) {
        if (!b.is_object())
            continue;
        const QString adresse = textOf(b, "adresse").value_or(QString());
        if (adresse.isEmpty())
            continue;
        r.push_back({QStringLiteral("Analyser ") + adresse, textOf(b, "nom").value_or(QString()),
                     boolOf(b, "analyse") == true, Rang::Geste::Boite, adresse});
    }
    return r;
}

SectionVeilleMail::SectionVeilleMail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("veille-mail"));
    col_ = new QVBoxLayout(this);
    col_->setContentsMargins(0, 0, 0, 0);
    launch(this, charger());
}

QCoro::Task<void> SectionVeilleMail::charger()
{
    ScreenGuard guard(this);
    std::optional<Json> lu;
    try {
        const HttpResponse r = co_await guard(NotificationRepository::ou(nullptr)->get(kChemin));
        if (r.json && r.json->is_object())
            lu = r.json;
    } catch (const std::exception &) {
    }
    if (lu) {
        etat_ = std::move(lu);
        reconstruire();
    }
}

std::int64_t SectionVeilleMail::plafondActuel() const
{
    return etat_ ? intOf(objet(*etat_, "instance"), "budget_mensuel_credits").value_or(0) : 0;
}

void SectionVeilleMail::reconstruire()
{
    while (QLayoutItem *item = col_->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (!etat_)
        return;
    const std::vector<Rang> tous = rangs(*etat_);
    if (tous.empty())
        return;
    std::vector<QWidget *> lignes;
    for (const Rang &rang : tous) {
        BrivoLigne::Options o;
        o.title = rang.titre;
        o.subtitle = rang.sousTitre;
        o.subtitleLineLimit = rang.geste == Rang::Geste::Aucun ? 5 : 2;
        o.value = rang.interrupteur;
        o.enabled = !occupe_ || rang.geste == Rang::Geste::Aucun;
        switch (rang.geste) {
        case Rang::Geste::Entreprise:
            o.onChanged = [this](bool on) {
                if (!occupe_)
                    launch(this, enregistrer(Json{{"actif", on}}));
            };
            break;
        case Rang::Geste::Plafond:
            o.chevron = true;
            o.onTap = [this]() {
                if (!occupe_)
                    launch(this, plafond());
            };
            break;
        case Rang::Geste::Boite:
            o.onChanged = [this, adresse = rang.adresse](bool on) {
                if (!occupe_)
                    launch(this, enregistrer(Json{{"boites", Json{{ss(adresse), on}}}}));
            };
            break;
        case Rang::Geste::Aucun: break;
        }
        auto *ligne = new BrivoLigne(o);
        ligne->setAccessibleName(rang.titre);
        lignes.push_back(ligne);
    }
    BrivoListSection::Options s;
    s.title = kTitre;
    s.rows = std::move(lignes);
    col_->addWidget(new BrivoListSection(std::move(s)));
    col_->addStretch(1);  // rows keep their height when the section has room to spare
}

QCoro::Task<void> SectionVeilleMail::enregistrer(Json corps)
{
    occupe_ = true;
    reconstruire();
    ScreenGuard guard(this);
    std::optional<QString> echec;
    try {
        const HttpResponse r =
            co_await guard(NotificationRepository::envoyer("POST", kChemin, std::move(corps)));
        if (!r.json || !r.json->is_object())
            throw BrivoApiError(r.status, QStringLiteral("reponse"),
                                QStringLiteral("Réponse inattendue du serveur."));
        etat_ = r.json;
        BrivoToast::success(this, QStringLiteral("Enregistré."));
    } catch (const std::exception &e) {
        echec = BrivoApiError::from(e).message();
    }
    if (echec)
        BrivoToast::error(this, *echec);
    occupe_ = false;
    reconstruire();
}

namespace {
// The ceiling sheet's options and content; its action closes it with the field's text.
std::pair<BrivoSheetOptions, std::function<QWidget *(BrivoSheet &)>> feuillePlafond(
    std::int64_t actuel)
{
    BrivoSheetOptions o;
    o.title = QStringLiteral("Plafond mensuel");
    o.subtitle = QStringLiteral(
        "En crédits IA. Au-delà, les courriels ne sont plus analysés jusqu’au mois suivant.");
    auto champ = std::make_shared<QPointer<BrivoField>>();
    o.actions.push_back({QStringLiteral("Enregistrer"), [champ](BrivoSheet &feuille) {
                             feuille.close(*champ ? (*champ)->text() : QString());
                         }});
    std::function<QWidget *(BrivoSheet &)> contenu = [champ, actuel](BrivoSheet &) -> QWidget * {
        BrivoField::Options f;
        f.label = QStringLiteral("Crédits IA par mois");
        f.initial = QString::number(actuel);
        f.numeric = true;
        f.autofocus = true;
        auto *c = new BrivoField(f);
        c->setObjectName(QStringLiteral("plafond-veille"));
        *champ = c;
        return c;
    };
    return {std::move(o), std::move(contenu)};
}

std::int64_t plafondLu(const QVariant &choix, std::int64_t actuel)
{
    bool ok = false;
    const qint64 lu = choix.toString().trimmed().toLongLong(&ok);
    return ok ? lu : actuel;
}
}  // namespace

QCoro::Task<void> SectionVeilleMail::plafond()
{
    const std::int64_t actuel = plafondActuel();
    auto [options, contenu] = feuillePlafond(actuel);
    ScreenGuard guard(this);
    QCoro::Task<QVariant> feuille = showBrivoSheet(this, std::move(contenu), std::move(options));
    const QVariant choix = co_await guard(std::move(feuille));
    if (!choix.isValid())
        co_return;
    Json corps = Json::object();
    corps["budget_credits"] = plafondLu(choix, actuel);
    co_await guard(enregistrer(std::move(corps)));
}

}  // namespace brivo::notifications
