#include "features/notifications/app_notification.h"
#include "features/notifications/notification_settings_screen.h"
#include "features/notifications/notifications_screen.h"
#include "features/notifications/reglages_notifications.h"
#include "features/notifications/section_envois_planifies.h"
#include "features/notifications/section_veille_mail.h"

#include "core/cache/brivo_cache.h"
#include "core/notifications/notification_service.h"
#include "core/notifications/notifications_test_support.h"
#include "core/realtime/stand_in_session_test_support.h"
#include "core/session/app_session.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_painted_list.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"

#include <QLineEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brivo::notifications {
namespace {

Json j(const char *text) { return *parseJson(QByteArray(text)); }

TEST(AppNotificationTest, ReadsRowsAndGroupsThemByDayInServiceOrder)
{
    const QDateTime now(QDate(2026, 12, 17), QTime(15, 0));
    const std::vector<AppNotification> l = parseNotifications(j(R"([
        {"id":1,"created_at":"pas une date"},
        {"id":2,"created_at":"2026-12-16T10:00:00","espace_id":12.0,"is_read":true},
        {"id":3,"created_at":"2026-12-17T09:00:00","espace_id":"12"},
        {"id":4,"created_at":"2026-12-18T09:00:00"},
        {"id":5,"created_at":"2025-12-26T09:00:00"}])"),
                                                              now);
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l[0].category, "system");
    EXPECT_EQ(l[0].icon, "🔔");
    EXPECT_FALSE(l[0].isRead);
    EXPECT_EQ(l[0].createdAt, now);
    EXPECT_EQ(l[1].espaceId, 12);
    EXPECT_FALSE(l[2].espaceId) << "a text is not a number";
    const std::vector<SectionJour> s = parJour(l, now);
    std::vector<QString> libelles;
    for (const SectionJour &x : s)
        libelles.push_back(x.libelle);
    EXPECT_EQ(libelles,
              (std::vector<QString>{"Aujourd'hui", "Hier", "Aujourd'hui", "Vendredi 18 décembre",
                                    "Vendredi 26 décembre 2025"}));
    EXPECT_TRUE(parseNotifications(Json(), now).empty());
    EXPECT_THROW((void)parseNotifications(j(R"([{"id":"7"}])"), now), BrivoApiError);
    EXPECT_THROW((void)parseNotifications(j(R"([3])"), now), BrivoApiError);
    EXPECT_THROW((void)parseNotifications(j(R"({"id":1})"), now), BrivoApiError);
}

TEST(ReglagesNotificationsTest, DevicesBadgesAndOptimisticCopy)
{
    const EtatAppareils e = EtatAppareils::fromJson(j(R"({"configure":true,"appareils":[
        {"id":1,"plateforme":"ios_voip","actif":true,"jeton_fin":"beef"},
        {"id":2,"plateforme":"macos","actif":true,"jeton_fin":""},
        {"id":3,"plateforme":"macos","actif":false,"jeton_fin":"dbeef"}]})"));
    // Neither the VoIP device nor the one with an empty token end is this computer.
    EXPECT_FALSE(cetAppareil(QStringLiteral("00beef"), e));
    EXPECT_EQ(badgeReception(e, QStringLiteral("00beef")).libelle, "Inscription en cours");
    EXPECT_EQ(badgeReception(e, QStringLiteral("0dbeef")).libelle, "Inscription retirée");
    EXPECT_EQ(badgeReception(e, std::nullopt).libelle, "Pas encore inscrit");
    EXPECT_EQ(
        badgeReception(EtatAppareils::fromJson(j(R"({"configure":false})")), QStringLiteral("x"))
            .libelle,
        "Serveur non configuré");
    const EtatAppareils erreur = EtatAppareils::fromJson(j(
        R"({"configure":true,"appareils":[{"id":4,"plateforme":"macos","actif":true,"jeton_fin":"ab","derniere_erreur":"BadDeviceToken"}]})"));
    EXPECT_EQ(badgeReception(erreur, QStringLiteral("ab")).libelle, "En erreur");

    const ReglagesNotifications r = ReglagesNotifications::fromJson(j(R"({"prereglage":"tout",
        "groupes":[{"cle":"g","reglages":[{"cle":"a","actif":true},{"cle":"b","actif":true,"verrouille":true}]}],
        "societes":[{"id":12,"nom":"X"}]})"));
    EXPECT_TRUE(r.societes[0].actif) << "a company without \"actif\" is on";
    const ReglagesNotifications c = r.avec({{"a", false}, {"b", false}}, {{"12", false}}, {});
    EXPECT_FALSE(c.prereglage);
    EXPECT_FALSE(c.groupes[0].reglages[0].actif);
    EXPECT_TRUE(c.groupes[0].reglages[1].actif) << "locked settings never change";
    EXPECT_FALSE(c.societes[0].actif);
}

TEST(SectionEnvoisPlanifiesTest, NextSendAndSubscriptionTexts)
{
    const QByteArray tz = qgetenv("TZ");
    qputenv("TZ", "Europe/Paris");
    tzset();
    EXPECT_EQ(prochainEnvoiLisible(QStringLiteral("2025-03-06T07:05:00Z")), "jeudi 6 mars à 08:05");
    EXPECT_EQ(prochainEnvoiLisible(QStringLiteral("n'importe")), "");
    EXPECT_EQ(SectionEnvoisPlanifies::sousTitreAbonnement(
                  j(R"({"quand":"Chaque lundi","actif":false,"prochain":"2025-03-06T07:05:00Z"})")),
              "Chaque lundi · en pause · fuseau : Fuseau de l’entreprise");
    EXPECT_EQ(
        SectionEnvoisPlanifies::sousTitreAbonnement(j(
            R"({"quand":"Q","actif":true,"impose_par":"Hugo","automation_active":true,"fuseau":"Asia/Tokyo"})")),
        "Q · abonné par Hugo · fuseau : Asia/Tokyo");
    qputenv("TZ", tz);
    tzset();
}

TEST(EtatSystemeTest, EachPermissionStateHasItsCard)
{
    struct Cas {
        AutorisationPush etat;
        const char *titre;
        const char *badge;
        BrivoTone ton;
    };
    const std::vector<Cas> cas = {
        {AutorisationPush::Inconnue, "État inconnu", "—", BrivoTone::Neutral},
        {AutorisationPush::NonDemandee, "Pas encore activées", "À activer", BrivoTone::Neutral},
        {AutorisationPush::Accordee, "Notifications activées", "Activées", BrivoTone::Success},
        {AutorisationPush::Provisoire, "Livraison discrète", "Discrètes", BrivoTone::Warning},
        {AutorisationPush::Refusee, "Notifications coupées", "Coupées", BrivoTone::Danger},
    };
    for (const Cas &c : cas) {
        const EtatSysteme::Textes t = EtatSysteme::textes(c.etat);
        EXPECT_EQ(t.titre, QString::fromUtf8(c.titre));
        EXPECT_EQ(t.badge, QString::fromUtf8(c.badge));
        EXPECT_EQ(t.ton, c.ton);
    }
}

TEST(SectionVeilleMailTest, CreditsAndTheRowsOfEachState)
{
    const std::vector<std::pair<Json, const char *>> credits = {
        {Json(12.34), "12,3"}, {Json(7.96), "8"},       {Json(), "0"},
        {Json("3.25"), "3,3"}, {Json("beaucoup"), "0"}, {Json(-0.04), "0"},
    };
    for (const auto &[valeur, texte] : credits)
        EXPECT_EQ(creditsVeille(valeur), QString::fromUtf8(texte)) << valeur.dump();

    using G = SectionVeilleMail::Rang::Geste;
    const auto titres = [](const char *etat) {
        std::vector<std::string> out;
        for (const SectionVeilleMail::Rang &r : SectionVeilleMail::rangs(j(etat)))
            out.push_back(r.titre.toStdString()
                          + (r.interrupteur ? (*r.interrupteur ? " [on]" : " [off]") : ""));
        return out;
    };
    const std::string expl = "Les agents lisent tes courriels";
    struct Cas {
        const char *nom;
        const char *etat;
        std::vector<std::string> titres;
    };
    const std::vector<Cas> cas = {
        {"no mailbox, even for a superuser",
         R"({"boites":[],"instance":{"peut_regler":true,"actif":true}})",
         {}},
        {"no mailbox key", R"({"instance":{}})", {}},
        {"may not set it, watch off",
         R"({"boites":[{"adresse":"a@b.fr","analyse":true}],"instance":{"actif":false}})",
         {expl, "Pas encore activée", "Analyser a@b.fr [on]"}},
        {"may not set it, watch on",
         R"({"boites":[{"adresse":"a@b.fr"}],"instance":{"actif":true}})",
         {expl, "Analyser a@b.fr [off]"}},
        {"may set it",
         R"({"boites":[{"adresse":"a@b.fr","analyse":true}],"instance":{"actif":true,"peut_regler":true}})",
         {expl, "Activer pour toute l’entreprise [on]", "Plafond mensuel", "Analyser a@b.fr [on]"}},
        {"entries of other types are left out",
         R"({"boites":[3,{"adresse":7},{"adresse":"a@b.fr"}],"instance":"oui"})",
         {expl, "Pas encore activée", "Analyser a@b.fr [off]"}},
    };
    for (const Cas &c : cas)
        EXPECT_EQ(titres(c.etat), c.titres) << c.nom;
    const std::vector<SectionVeilleMail::Rang> r = SectionVeilleMail::rangs(j(
        R"({"boites":[{"adresse":"a@b.fr","nom":"Camille"}],"instance":{"peut_regler":true,"budget_mensuel_credits":250.7,"depense_mois_credits":"12.34"}})"));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].sousTitre, "12,3 crédits IA dépensés ce mois-ci.");
    EXPECT_EQ(r[2].sousTitre, "250 crédits IA");
    EXPECT_EQ(r[2].geste, G::Plafond);
    EXPECT_EQ(r[3].sousTitre, "Camille");
    EXPECT_EQ(r[3].adresse, "a@b.fr");
}

// The screens on the stand-in, signed in as the demo user, in a window.
class EcransNotificationsTest : public test::StandInSessionFixture {
protected:
    std::unique_ptr<WindowRoot> racine;
    test::FaciliteRetenue *facilite = nullptr;

    void SetUp() override
    {
        StandInSessionFixture::SetUp();
        clock.setNow(QDateTime::currentDateTime());  // the stand-in dates its rows from now
        BrivoMotion::setReduced(true);
        BrivoCache::instance().clearAll();
        UserModel user;
        user.id = 1;
        user.isStaff = true;
        AppSession::instance().setUser(user);
        NotificationService &s = NotificationService::instance();
        s.reinitialiser();
        auto f = std::make_unique<test::FaciliteRetenue>();
        facilite = f.get();
        s.setFacilite(std::move(f));
        test::runTask(s.init());
        racine = std::make_unique<WindowRoot>();
    }
    void TearDown() override
    {
        racine.reset();
        test::waitUntil([] { return NotificationService::instance().enVol() == 0; });
        NotificationService::instance().reinitialiser();
        AppSession::instance().setUser(std::nullopt);
        BrivoMotion::setReduced(false);
        StandInSessionFixture::TearDown();
    }
    template <typename Ecran>
    Ecran *montrer(int largeur)
    {
        racine->resize(largeur, 820);
        auto *ecran = new Ecran;
        // The push completes when the screen leaves.
        launch(racine.get(),
               racine->navigator()->push(
                   Route{QStringLiteral("ecran"), [ecran](const QVariant &) { return ecran; }}));
        racine->show();
        test::pumpEvents();
        return ecran;
    }
    bool toast(const QString &message) const
    {
        for (BrivoToast *t : racine->findChildren<BrivoToast *>())
            if (t->message() == message)
                return true;
        return false;
    }
};

TEST_F(EcransNotificationsTest, CentreSideBySideChoosesReadsAndMarksAll)
{
    auto *centre = montrer<NotificationsScreen>(1300);
    ASSERT_TRUE(test::waitUntil([&] { return centre->etat() == QStringLiteral("liste"); }));
    EXPECT_TRUE(centre->listeDetail());
    EXPECT_EQ(centre->notificationsAffichees().size(), 8u);
    EXPECT_TRUE(centre->boutonToutLire()->isVisible());
    test::saveScreenshot(racine.get(), QStringLiteral("notifications_centre_1300"));
    // Down arrow with nothing chosen takes the first, which is read at once.
    centre->liste()->setFocus();
    test::pressKey(centre->liste(), Qt::Key_Down);
    EXPECT_EQ(centre->choisieId(), 12);
    EXPECT_TRUE(centre->notificationsAffichees()[0].isRead);
    ASSERT_TRUE(test::waitUntil([&] { return !logged("/notifications/mark-read/").empty(); }));
    EXPECT_EQ(logged("/notifications/mark-read/")[0]["body"].dump(), R"({"ids":[12]})");
    test::saveScreenshot(racine.get(), QStringLiteral("notifications_centre_1300_detail"));
    const std::vector<BrivoMenuAction> menu = centre->menu(centre->notificationsAffichees()[4]);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_FALSE(menu[0].onTap) << "a target \"#\" opens nothing";
    EXPECT_FALSE(menu[1].onTap) << "already read";
    test::runTask(centre->markAllRead());
    EXPECT_FALSE(centre->boutonToutLire()->isVisible());
    EXPECT_EQ(centre->menu(centre->notificationsAffichees()[0]).size(), 2u);
}

TEST_F(EcransNotificationsTest, CentreNarrowAndItsStates)
{
    auto *centre = montrer<NotificationsScreen>(900);
    ASSERT_TRUE(test::waitUntil([&] { return centre->etat() == QStringLiteral("liste"); }));
    EXPECT_FALSE(centre->listeDetail());
    EXPECT_FALSE(centre->volet()->isVisible());
    test::saveScreenshot(racine.get(), QStringLiteral("notifications_centre_900"));
    // A failed "Tout lire" leaves the list and says so.
    service->addFault({{"kind", "refusal"},
                       {"status", 500},
                       {"path_prefix", "/notifications/mark-read/"},
                       {"body", {{"detail", "x"}}}});
    test::runTask(centre->markAllRead());
    EXPECT_TRUE(toast(NotificationsScreen::kToutLireEchec));
    EXPECT_TRUE(centre->boutonToutLire()->isVisible());
}

TEST_F(EcransNotificationsTest, CentreErrorWithNothingCached)
{
    service->addFault({{"kind", "refusal"},
                       {"status", 500},
                       {"path_prefix", "/notifications/"},
                       {"times", 5},
                       {"body", {{"detail", "x"}}}});
    auto *centre = montrer<NotificationsScreen>(900);
    ASSERT_TRUE(test::waitUntil([&] { return centre->etat() == QStringLiteral("erreur"); }));
}

TEST_F(EcransNotificationsTest, SettingsShowAndRollBackAFailedSave)
{
    NotificationService::instance().injecterJeton(QStringLiteral("0a1b2c3d4e5f"));
    ASSERT_TRUE(test::waitUntil([&] { return !logged("/notifications/device-token/").empty(); }));
    for (int largeur : {900, 1300}) {
        racine = std::make_unique<WindowRoot>();
        auto *ecran = montrer<NotificationSettingsScreen>(largeur);
        ASSERT_TRUE(test::waitUntil([&] { return !ecran->chargement() && ecran->reglages(); }));
        test::waitUntil([&] {
            return ecran->findChild<QWidget *>(QStringLiteral("badge-reception")) != nullptr;
        });
        test::pumpEvents(10);
        test::saveScreenshot(racine.get(),
                             QStringLiteral("notifications_reglages_%1").arg(largeur));
        if (largeur == 900) {
            ecran->basculerGroupe(QStringLiteral("messages"));
            test::pumpEvents(10);
            test::saveScreenshot(racine.get(), QStringLiteral("notifications_reglages_groupe_900"));
        }
    }
    auto *ecran = racine->findChild<NotificationSettingsScreen *>();
    ASSERT_TRUE(ecran);
    auto *badge = ecran->findChild<QWidget *>(QStringLiteral("badge-reception"));
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->accessibleName(), "Active");
    // A refused save puts the switch back and shows the service's words.
    service->addFault({{"kind", "refusal"},
                       {"status", 400},
                       {"method", "PATCH"},
                       {"path_prefix", "/notifications/reglages/"},
                       {"body", {{"error", "Refusé par le serveur."}}}});
    QCoro::Task<void> t = ecran->enregistrer({{"chat_message", false}}, {}, {});
    EXPECT_FALSE(ecran->reglages()->groupes[0].reglages[0].actif) << "the switch moves at once";
    EXPECT_FALSE(ecran->reglages()->prereglage);
    test::runTask(std::move(t));
    EXPECT_TRUE(ecran->reglages()->groupes[0].reglages[0].actif);
    EXPECT_EQ(ecran->reglages()->prereglage, "tout");
    EXPECT_TRUE(toast(QStringLiteral("Refusé par le serveur.")));
    EXPECT_FALSE(ecran->enregistrement());
    // A company is sent under its id as text; the answer is what the service holds.
    test::runTask(ecran->enregistrer({}, {{"2", false}}, {}));
    const std::vector<Json> patch = logged("/notifications/reglages/");
    ASSERT_FALSE(patch.empty());
    EXPECT_EQ(patch.back()["body"].dump(), R"({"societes":{"2":false}})");
    EXPECT_FALSE(ecran->reglages()->societes[1].actif);
}

TEST_F(EcransNotificationsTest, ScheduledSendsFollowTheGestures)
{
    auto *section = montrer<SectionEnvoisPlanifies>(900);
    ASSERT_TRUE(test::waitUntil([&] { return section->findChild<QWidget *>() != nullptr; }));
    test::runTask(section->geste(QStringLiteral("retirer/"), Json{{"abonnement", 1}},
                                 QStringLiteral("Tu ne le recevras plus.")));
    EXPECT_EQ(BrivoToast::derniereAnnonce(), "Tu ne le recevras plus.")
        << "successes are announced";
    EXPECT_EQ(logged("/api/v1/envois-planifies/retirer/").back()["body"].dump(),
              R"({"abonnement":1})");
    test::runTask(section->geste(QStringLiteral("abonner/"), Json{{"automation", 32}},
                                 QStringLiteral("C’est noté : tu le recevras.")));
    const test::HttpResult r =
        service->request("GET", QStringLiteral("/api/v1/envois-planifies/"), std::nullopt,
                         {{"Authorization", "Bearer " + storeTokens(serverId).access.toUtf8()}});
    EXPECT_EQ(r.json["abonnements"][0]["actif"], false);
    EXPECT_EQ(r.json["abonnements"].size(), 2u) << "the proposal became a subscription";
    EXPECT_TRUE(r.json["proposes"].empty());
    // A refused gesture says why and leaves the controls usable.
    test::runTask(section->geste(QStringLiteral("retirer/"), Json{{"abonnement", 999}},
                                 QStringLiteral("Tu ne le recevras plus.")));
    EXPECT_TRUE(toast(QStringLiteral("Abonnement introuvable.")));
    EXPECT_FALSE(section->occupe());
}

TEST_F(EcransNotificationsTest, MailWatchSavesOneChangeAtATime)
{
    auto *section = montrer<SectionVeilleMail>(900);
    ASSERT_TRUE(test::waitUntil([&] { return section->etat().has_value(); }));
    const std::string adresse = "camille.durand@brivo-demo.fr";
    EXPECT_EQ((*section->etat())["boites"][0]["analyse"], true);
    EXPECT_EQ((*section->etat())["instance"]["peut_regler"], true);
    test::saveScreenshot(racine.get(), QStringLiteral("notifications_veille_900"));

    QCoro::Task<void> t = section->enregistrer(Json{{"boites", Json{{adresse, false}}}});
    EXPECT_TRUE(section->occupe()) << "every switch waits for the save";
    test::runTask(std::move(t));
    EXPECT_FALSE(section->occupe());
    EXPECT_EQ((*section->etat())["boites"][0]["analyse"], false);
    EXPECT_EQ(logged("/api/v1/ai/taches/veille/").back()["body"].dump(),
              R"({"boites":{"camille.durand@brivo-demo.fr":false}})");
    EXPECT_EQ(BrivoToast::derniereAnnonce(), "Enregistré.");
    test::runTask(section->enregistrer(Json{{"actif", true}}));
    EXPECT_EQ((*section->etat())["instance"]["actif"], true);

    // A refusal keeps the state the switches show and says why.
    service->addFault({{"kind", "refusal"},
                       {"status", 403},
                       {"method", "POST"},
                       {"path_prefix", "/api/v1/ai/taches/veille/"},
                       {"body", {{"detail", "Réservé aux superutilisateurs."}}}});
    const Json avant = *section->etat();
    test::runTask(section->enregistrer(Json{{"actif", false}}));
    EXPECT_EQ(*section->etat(), avant);
    EXPECT_TRUE(toast(QStringLiteral("Réservé aux superutilisateurs.")));

    // The ceiling sheet: letters typed save the current ceiling unchanged; a number saves it.
    for (const auto &[saisie, attendu] : std::vector<std::pair<QString, int>>{
             {QStringLiteral("douze"), 500}, {QStringLiteral(" 800 "), 800}}) {
        launch(section, section->plafond());
        QLineEdit *ligne = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            for (BrivoField *champ :
                 racine->findChildren<BrivoField *>(QStringLiteral("plafond-veille")))
                if (champ->isVisible())
                    ligne = champ->findChild<QLineEdit *>();
            return ligne != nullptr;
        }));
        ligne->setText(saisie);
        BrivoButton *enregistrer = nullptr;
        for (BrivoButton *b : racine->findChildren<BrivoButton *>())
            if (b->state().label == QStringLiteral("Enregistrer") && b->isVisible())
                enregistrer = b;
        ASSERT_TRUE(enregistrer);
        test::click(enregistrer);
        ASSERT_TRUE(test::waitUntil([&] {
            return logged("/api/v1/ai/taches/veille/").back()["body"].contains("budget_credits")
                   && !section->occupe()
                   && (*section->etat())["instance"]["budget_mensuel_credits"] == attendu;
        })) << saisie.toStdString();
        EXPECT_EQ(logged("/api/v1/ai/taches/veille/").back()["body"].dump(),
                  "{\"budget_credits\":" + std::to_string(attendu) + "}");
    }
}

}  // namespace
}  // namespace brivo::notifications
