#include "features/notifications/notification_settings_screen.h"

#include "core/api/http_types.h"
#include "core/notifications/notification_repository.h"
#include "core/notifications/notification_service.h"
#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_detail_kit.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/format/brivo_format.h"
#include "design/kit/screen_task.h"
#include "features/notifications/section_envois_planifies.h"
#include "features/notifications/section_veille_mail.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo::notifications {

namespace {
constexpr std::int64_t kRelectureTestMs = 2000;

// The preset's radio mark: filled in the brand colour when it is the one in force.
class Radio final : public QWidget {
public:
    explicit Radio(bool plein) : plein_(plein) { setFixedSize(20, 20); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens &t = BrivoTheme::instance().tokens();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(QColor(plein_ ? t.brand : t.text3), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(r);
        if (plein_) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.brand));
            p.drawEllipse(r.adjusted(3.5, 3.5, -3.5, -3.5));
        }
    }

private:
    bool plein_;
};

BrivoTextLabel *discret(const QString &texte, int lignes = 4)
{
    const BrivoTokens &t = BrivoTheme::instance().tokens();
    auto *l = new BrivoTextLabel(texte, BrivoType(t).body(t.text3, 0.86), lignes);
    l->setContentsMargins(16, 4, 16, 12);
    return l;
}

Json carte(const Changements &c)
{
    Json o = Json::object();
    for (auto it = c.constBegin(); it != c.constEnd(); ++it)
        o[ss(it.key())] = it.value();
    return o;
}
}  // namespace

QString messageEchec(std::exception_ptr erreur)
{
    try {
        std::rethrow_exception(erreur);
    } catch (const HttpError &h) {
        if (h.response() && h.response()->json && h.response()->json->is_object())
            if (std::optional<QString> e = textOf(*h.response()->json, "error"))
                return *e;
    } catch (...) {
    }
    return NotificationSettingsScreen::kNonEnregistre;
}

EtatSysteme::Textes EtatSysteme::textes(AutorisationPush etat)
{
    switch (etat) {
    case AutorisationPush::NonDemandee:
        return {
            QStringLiteral("Pas encore activées"), QStringLiteral("À activer"),
            QStringLiteral(
                "Autorise Brivo DAV à te prévenir de tes messages, mentions, tâches et appels."),
            BrivoTone::Neutral};
    case AutorisationPush::Accordee:
        return {QStringLiteral("Notifications activées"), QStringLiteral("Activées"),
                QStringLiteral("Bannières, sons et pastille de l’icône sont autorisés par iOS."),
                BrivoTone::Success};
    case AutorisationPush::Provisoire:
        return {QStringLiteral("Livraison discrète"), QStringLiteral("Discrètes"),
                QStringLiteral(
                    "Les notifications arrivent sans bruit dans le centre de notifications."),
                BrivoTone::Warning};
    case AutorisationPush::Refusee:
        return {
            QStringLiteral("Notifications coupées"), QStringLiteral("Coupées"),
            QStringLiteral("iOS ne nous laisse plus te le demander : réactive-les dans Réglages › "
                           "Brivo DAV › Notifications."),
            BrivoTone::Danger};
    case AutorisationPush::Inconnue: break;
    }
    return {QStringLiteral("État inconnu"), QStringLiteral("—"),
            QStringLiteral("L’état des notifications de cet appareil n’a pas pu être lu."),
            BrivoTone::Neutral};
}

EtatSysteme::EtatSysteme(AutorisationPush etat, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("etat-systeme"));
    const Textes x = textes(etat);
    const BrivoTokens &t = BrivoTheme::instance().tokens();
    auto *corps = new QWidget;
    auto *col = new QVBoxLayout(corps);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *ligne = new QHBoxLayout;
    ligne->addWidget(new BrivoTextLabel(x.titre, BrivoType(t).display(1.15)), 1);
    ligne->addWidget(new BrivoBadge(x.badge, x.ton));
    col->addLayout(ligne);
    col->addWidget(new BrivoTextLabel(x.texte, BrivoType(t).body(t.text3, 0.93), 3));
    BrivoCard::Options o;
    o.child = corps;
    auto *c = new BrivoCard(o);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 18);
    outer->addWidget(c);
}

NotificationSettingsScreen::NotificationSettingsScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("reglages-notifications"));
    auto *contenu = new QWidget;
    col_ = new QVBoxLayout(contenu);
    col_->setContentsMargins(0, 8, 0, 0);
    col_->setSpacing(0);
    BrivoPage::Options o;
    o.title = kTitre;
    o.sections = {contenu};
    o.onRefresh = [this]() -> QCoro::Task<void> { co_await load(); };
    o.showCompany = false;
    auto *page = new BrivoPage(std::move(o));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(page);
    connect(&NotificationService::instance(), &NotificationService::autorisationChanged, this,
            [this]() {
                reconstruire();
                launch(this, chargerAppareils());
            });
    reconstruire();
    launch(this, load());
}

QCoro::Task<void> NotificationSettingsScreen::load()
{
    ScreenGuard guard(this);
    co_await guard(NotificationService::instance().rafraichirAutorisation());
    QCoro::Task<void> a = chargerPreferences();
    QCoro::Task<void> b = chargerAppareils();
    co_await guard(std::move(a));
    co_await guard(std::move(b));
    chargement_ = false;
    reconstruire();
}

QCoro::Task<void> NotificationSettingsScreen::chargerPreferences()
{
    ScreenGuard guard(this);
    try {
        const Json r = co_await guard(NotificationRepository::fetchReglages());
        reglages_ = ReglagesNotifications::fromJson(r);
    } catch (const std::exception &) {
    }
}

QCoro::Task<void> NotificationSettingsScreen::chargerAppareils()
{
    ScreenGuard guard(this);
    try {
        const Json r = co_await guard(NotificationRepository::fetchAppareils());
        appareils_ = EtatAppareils::fromJson(r);
    } catch (const std::exception &) {
    }
    reconstruire();
}

void NotificationSettingsScreen::reconstruire()
{
    while (QLayoutItem *item = col_->takeAt(0)) {
        if (QWidget *w = item->widget(); w && w != envois_ && w != veille_)
            w->deleteLater();
        delete item;
    }
    if (chargement_) {
        col_->addWidget(brivoListSkeleton(5, true));
        return;
    }
    col_->addWidget(new EtatSysteme(NotificationService::instance().autorisation()));
    col_->addWidget(sectionAppareil());
    if (!reglages_) {
        col_->addWidget(discret(kIndisponibles));
    } else {
        if (!reglages_->prereglages.empty())
            col_->addWidget(sectionPrereglages());
        for (const GroupeReglages &g : reglages_->groupes)
            col_->addWidget(sectionGroupe(g));
        if (!reglages_->boites.empty())
            col_->addWidget(sectionBoites());
        if (!veille_)
            veille_ = new SectionVeilleMail;
        col_->addWidget(veille_);
        if (!envois_)
            envois_ = new SectionEnvoisPlanifies;
        col_->addWidget(envois_);
        if (!reglages_->societes.empty())
            col_->addWidget(sectionSocietes());
    }
    col_->addWidget(discret(QStringLiteral(
        "Une notification désactivée n’est plus envoyée du tout : ni sur ce téléphone, ni sur tes "
        "autres appareils, ni dans la cloche sur ordinateur. Le contenu des messages chiffrés "
        "n’apparaît jamais dans une notification.")));
}

QWidget *NotificationSettingsScreen::sectionAppareil()
{
    const std::optional<QString> &jeton = NotificationService::instance().jetonAppareil();
    const std::optional<AppareilPush> c = cetAppareil(jeton, appareils_);
    const std::optional<bool> configure =
        appareils_ ? std::optional(appareils_->configure) : std::nullopt;
    std::vector<QWidget *> lignes;
    const BadgeReception b = badgeReception(appareils_, jeton);
    BrivoLigne::Options reception;
    reception.title = QStringLiteral("Réception");
    auto *badge = new BrivoBadge(b.libelle, b.ton);
    badge->setObjectName(QStringLiteral("badge-reception"));
    badge->setAccessibleName(b.libelle);
    reception.trailing = badge;
    lignes.push_back(new BrivoLigne(reception));
    lignes.push_back(
        new BrivoKV({QStringLiteral("Serveur"),
                     !configure   ? QStringLiteral("…")
                     : *configure ? QStringLiteral("Notifications push actives")
                                  : QStringLiteral("Notifications push indisponibles")}));
    lignes.push_back(
        new BrivoKV({QStringLiteral("Version"), QStringLiteral("App Store / TestFlight")}));
    if (c && c->dernierSucces)
        lignes.push_back(new BrivoKV(
            {QStringLiteral("Dernier envoi réussi"), BrivoFormat::relative(*c->dernierSucces)}));
    if (c && !c->derniereErreurMessage.isEmpty())
        lignes.push_back(new BrivoAlert(c->derniereErreurMessage, BrivoTone::Warning));
    BrivoButton::State s;
    s.label = QStringLiteral("Envoyer une notification de test");
    s.variant = BrivoButtonVariant::Secondary;
    s.brivoIcon = QStringLiteral("notifications");
    s.loading = testEnCours_;
    s.expand = true;
    const bool possible = configure != false && jeton.has_value();
    auto *test = new BrivoButton(
        s, possible ? std::function<void()>([this]() { launch(this, envoyerTest()); })
                    : std::function<void()>());
    test->setObjectName(QStringLiteral("envoyer-test"));
    auto *boite = new QWidget;
    auto *l = new QVBoxLayout(boite);
    l->setContentsMargins(16, 10, 16, 12);
    l->addWidget(test);
    lignes.push_back(boite);
    if (configure == false)
        lignes.push_back(discret(QStringLiteral(
            "Ce serveur n’a pas de clé Apple : les notifications n’arrivent que lorsque "
            "l’application est ouverte.")));
    BrivoListSection::Options o;
    o.title = QStringLiteral("Réception sur cet appareil");
    o.rows = std::move(lignes);
    return new BrivoListSection(std::move(o));
}

QWidget *NotificationSettingsScreen::sectionPrereglages()
{
    std::vector<QWidget *> lignes;
    for (const Prereglage &p : reglages_->prereglages) {
        BrivoLigne::Options o;
        o.title = p.libelle;
        o.subtitle = p.description;
        o.subtitleLineLimit = 2;
        const bool courant = reglages_->prereglage == p.cle;
        o.leading = new Radio(courant);
        o.enabled = !enregistrement_;
        const QString cle = p.cle;
        o.onTap = [this, cle]() { launch(this, appliquerPrereglage(cle)); };
        auto *ligne = new BrivoLigne(o);
        ligne->setAccessibleDescription(courant ? QStringLiteral("Réglage actuel") : QString());
        lignes.push_back(ligne);
    }
    if (!reglages_->prereglage)
        lignes.push_back(
            discret(QStringLiteral("Tes choix actuels sont faits sur mesure, groupe par groupe.")));
    BrivoListSection::Options o;
    o.title = QStringLiteral("Ce que tu veux recevoir");
    o.rows = std::move(lignes);
    return new BrivoListSection(std::move(o));
}

void NotificationSettingsScreen::basculerGroupe(const QString &cle)
{
    if (groupesOuverts_.contains(cle))
        groupesOuverts_.remove(cle);
    else
        groupesOuverts_.insert(cle);
    reconstruire();
}

QWidget *NotificationSettingsScreen::sectionGroupe(const GroupeReglages &g)
{
    std::vector<QWidget *> lignes;
    const int actifs = int(std::count_if(g.reglages.begin(), g.reglages.end(),
                                         [](const ReglageNotification &r) { return r.actif; }));
    const bool ouvert = groupesOuverts_.contains(g.cle);
    BrivoLigne::Options tete;
    tete.title = g.libelle;
    tete.subtitle = QStringLiteral("%1 sur %2 activées").arg(actifs).arg(g.reglages.size());
    tete.chevron = true;
    const QString cle = g.cle;
    tete.onTap = [this, cle]() { basculerGroupe(cle); };
    auto *titre = new BrivoLigne(tete);
    titre->setObjectName(QStringLiteral("groupe-") + g.cle);
    lignes.push_back(titre);
    if (ouvert) {
        const std::vector<ReglageNotification> modifiables = g.modifiables();
        if (modifiables.size() > 1) {
            BrivoLigne::Options tout;
            tout.title = QStringLiteral("Tout le groupe");
            tout.value = std::all_of(modifiables.begin(), modifiables.end(),
                                     [](const ReglageNotification &r) { return r.actif; });
            tout.enabled = !enregistrement_;
            QStringList cles;
            for (const ReglageNotification &r : modifiables)
                cles << r.cle;
            tout.onChanged = [this, cles](bool on) {
                Changements types;
                for (const QString &c : cles)
                    types.insert(c, on);
                launch(this, enregistrer(types, {}, {}));
            };
            lignes.push_back(new BrivoLigne(tout));
        }
        for (const ReglageNotification &r : g.reglages) {
            BrivoLigne::Options o;
            o.title = r.libelle;
            o.subtitle = r.verrouille ? r.raisonVerrou : r.description;
            o.subtitleLineLimit = 3;
            if (r.verrouille)
                o.icon = QStringLiteral("coffre_fort");
            o.value = r.actif;
            o.enabled = !enregistrement_ && !r.verrouille;
            const QString c = r.cle;
            o.onChanged = [this, c](bool on) { launch(this, enregistrer({{c, on}}, {}, {})); };
            auto *ligne = new BrivoLigne(o);
            ligne->setObjectName(QStringLiteral("reglage-") + r.cle);
            lignes.push_back(ligne);
        }
    }
    BrivoListSection::Options o;
    o.rows = std::move(lignes);
    return new BrivoListSection(std::move(o));
}

QWidget *NotificationSettingsScreen::sectionBoites()
{
    std::vector<QWidget *> lignes;
    for (const BoiteSuivie &b : reglages_->boites) {
        BrivoLigne::Options o;
        o.title = b.adresse;
        o.subtitle = b.libelle + (b.nom.isEmpty() ? QString() : QStringLiteral(" · ") + b.nom);
        o.value = b.actif;
        o.enabled = !enregistrement_;
        const QString a = b.adresse;
        o.onChanged = [this, a](bool on) { launch(this, enregistrer({}, {}, {{a, on}})); };
        lignes.push_back(new BrivoLigne(o));
    }
    BrivoListSection::Options o;
    o.title = QStringLiteral("Boîtes mail suivies");
    o.rows = std::move(lignes);
    return new BrivoListSection(std::move(o));
}

QWidget *NotificationSettingsScreen::sectionSocietes()
{
    std::vector<QWidget *> lignes;
    for (const SocieteReglage &s : reglages_->societes) {
        BrivoLigne::Options o;
        o.title = s.nom;
        o.subtitle = QStringLiteral("Les annonces arrivent toujours.");
        o.value = s.actif;
        o.enabled = !enregistrement_;
        const QString id = QString::number(s.id);
        o.onChanged = [this, id](bool on) { launch(this, enregistrer({}, {{id, on}}, {})); };
        auto *ligne = new BrivoLigne(o);
        ligne->setObjectName(QStringLiteral("societe-") + id);
        lignes.push_back(ligne);
    }
    BrivoListSection::Options o;
    o.title = QStringLiteral("Projets");
    o.rows = std::move(lignes);
    return new BrivoListSection(std::move(o));
}

QCoro::Task<void> NotificationSettingsScreen::enregistrer(Changements types, Changements societes,
                                                          Changements boites)
{
    if (!reglages_ || enregistrement_)
        co_return;
    const ReglagesNotifications avant = *reglages_;
    reglages_ = avant.avec(types, societes, boites);
    enregistrement_ = true;
    reconstruire();
    ScreenGuard guard(this);
    std::exception_ptr echec;
    try {
        std::optional<Json> t, s, b;
        if (!types.isEmpty())
            t = carte(types);
        if (!societes.isEmpty())
            s = carte(societes);
        if (!boites.isEmpty())
            b = carte(boites);
        QCoro::Task<Json> envoi = NotificationRepository::enregistrerReglages(t, s, b);
        const Json r = co_await guard(std::move(envoi));
        reglages_ = ReglagesNotifications::fromJson(r);
    } catch (const std::exception &) {
        echec = std::current_exception();
    }
    if (echec) {
        reglages_ = avant;  // the switch goes back to where it was
        BrivoToast::error(this, messageEchec(echec));
    }
    enregistrement_ = false;
    reconstruire();
}

QCoro::Task<void> NotificationSettingsScreen::appliquerPrereglage(QString cle)
{
    if (!reglages_ || enregistrement_ || reglages_->prereglage == cle)
        co_return;
    enregistrement_ = true;
    reconstruire();
    ScreenGuard guard(this);
    std::exception_ptr echec;
    try {
        const Json r = co_await guard(NotificationRepository::appliquerPrereglage(cle));
        reglages_ = ReglagesNotifications::fromJson(r);
    } catch (const std::exception &) {
        echec = std::current_exception();
    }
    if (echec)
        BrivoToast::error(this, messageEchec(echec));
    enregistrement_ = false;
    reconstruire();
}

QCoro::Task<void> NotificationSettingsScreen::envoyerTest()
{
    testEnCours_ = true;
    reconstruire();
    ScreenGuard guard(this);
    std::pair<bool, QString> resultat{false, NotificationRepository::kTestEchoue};
    try {
        resultat = co_await guard(NotificationService::instance().envoyerTest());
    } catch (const std::exception &) {
    }
    testEnCours_ = false;
    reconstruire();
    if (resultat.first)
        BrivoToast::success(this,
                            QStringLiteral("Envoyée, mais iOS ne l’affichera pas tant que les "
                                           "notifications sont coupées."));
    else
        BrivoToast::error(this, resultat.second);
    co_await guard(delay(kRelectureTestMs));
    co_await guard(chargerAppareils());
}

}  // namespace brivo::notifications
