#include "app/demarrage/premier_lancement.h"

#include "core/api/api_client.h"
#include "core/services/clock.h"
#include "core/session/theme_controller.h"
#include "core/storage/preferences_store.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/window_root.h"
#include "design/theme/brivo_theme.h"
#include "testing/brivo_test.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

class PremierLancementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("p.json"))));
        PremierLancement::reinitialiser();
        PremierLancement::crochets() = {};
        PremierLancement::crochets().autorisation = [this]() -> QCoro::Task<AutorisationPush> {
            co_return etat_;
        };
        fenetre_.resize(900, 700);
        fenetre_.show();
    }
    void TearDown() override
    {
        PremierLancement::crochets() = {};
        PremierLancement::reinitialiser();
        PreferencesStore::setInstance(nullptr);
        BrivoMotion::setReduced(false);
    }
    BrivoSheet *feuille()
    {
        test::waitUntil([this]() { return fenetre_.findChild<BrivoSheet *>() != nullptr; }, 2000);
        for (QWidget *w : fenetre_.overlay()->entries())
            if (auto *s = qobject_cast<OverlaySheet *>(w))
                s->finishTransition();
        test::pumpEvents();
        return fenetre_.findChild<BrivoSheet *>();
    }
    bool montre(const QString &texte)
    {
        for (const BrivoTextLabel *l : fenetre_.findChildren<BrivoTextLabel *>())
            if (l->text() == texte)
                return true;
        return false;
    }

    QTemporaryDir dir_;
    WindowRoot fenetre_;
    AutorisationPush etat_ = AutorisationPush::NonDemandee;
    QStringList journal_;
};

}  // namespace

TEST_F(PremierLancementTest, TheSeriesInOrderOnceAtATime)
{
    FakeClock horloge;
    Clock::setInstance(&horloge);
    etat_ = AutorisationPush::Accordee;  // no notification offer in this test
    bool envol = true;
    PremierLancement::Crochets &k = PremierLancement::crochets();
    k.proposerChiffrement = [this](QWidget *, UserModel u) -> QCoro::Task<void> {
        journal_ << QStringLiteral("chiffrement %1").arg(u.id);
        co_await delay(1000);
    };
    k.proposerAccueilEquipe = [this](QWidget *) -> QCoro::Task<void> {
        journal_ << QStringLiteral("equipe");
        co_return;
    };
    k.proposerAccueilEnvol = [this, &envol](QWidget *) -> QCoro::Task<bool> {
        journal_ << QStringLiteral("envol");
        co_return envol;
    };
    k.proposerCreation = [this](QWidget *) -> QCoro::Task<void> {
        journal_ << QStringLiteral("creation");
        co_return;
    };
    UserModel u;
    u.id = 5;
    auto serie = PremierLancement::deroulerPremierLancement(&fenetre_, u);
    // A second call while the series runs does nothing.
    test::runTask(PremierLancement::deroulerPremierLancement(&fenetre_, u));
    EXPECT_EQ(journal_, QStringList{QStringLiteral("chiffrement 5")});
    horloge.advance(1000);
    test::runTask(std::move(serie));
    // A handover welcome skips the workspace creation.
    EXPECT_EQ(journal_, (QStringList{QStringLiteral("chiffrement 5"), QStringLiteral("equipe"),
                                     QStringLiteral("envol")}));

    journal_.clear();
    envol = false;
    auto encore = PremierLancement::deroulerPremierLancement(&fenetre_, u);
    horloge.advance(1000);
    test::runTask(std::move(encore));
    EXPECT_EQ(journal_, (QStringList{QStringLiteral("chiffrement 5"), QStringLiteral("equipe"),
                                     QStringLiteral("envol"), QStringLiteral("creation")}));

    // A failing step ends the series, which can run again later.
    journal_.clear();
    k.proposerAccueilEquipe = [](QWidget *) -> QCoro::Task<void> {
        throw std::runtime_error("échec");
        co_return;
    };
    auto echec = PremierLancement::deroulerPremierLancement(&fenetre_, u);
    horloge.advance(1000);
    EXPECT_THROW(test::runTask(std::move(echec)), std::runtime_error);
    auto apres = PremierLancement::deroulerPremierLancement(&fenetre_, u);
    EXPECT_EQ(journal_.size(), 2);
    horloge.advance(1000);
    EXPECT_THROW(test::runTask(std::move(apres)), std::runtime_error);
    Clock::setInstance(nullptr);
}

TEST_F(PremierLancementTest, TheNotificationOfferRestsFiveDaysOnceDeclined)
{
    // Already granted, or asked and refused: no offer.
    for (AutorisationPush e : {AutorisationPush::Accordee, AutorisationPush::Refusee}) {
        etat_ = e;
        test::runTask(PremierLancement::proposerNotificationsSiOpportun(&fenetre_));
        EXPECT_EQ(fenetre_.findChild<BrivoSheet *>(), nullptr);
    }
    etat_ = AutorisationPush::NonDemandee;
    const QDateTime maintenant = QDateTime::currentDateTime();
    PreferencesStore::instance().setString(PremierLancement::kNotificationsProposees,
                                           maintenant.addDays(-4).toString(Qt::ISODate));
    test::runTask(PremierLancement::proposerNotificationsSiOpportun(&fenetre_));
    EXPECT_EQ(fenetre_.findChild<BrivoSheet *>(), nullptr);

    PreferencesStore::instance().setString(PremierLancement::kNotificationsProposees,
                                           maintenant.addDays(-6).toString(Qt::ISODate));
    auto offre = PremierLancement::proposerNotificationsSiOpportun(&fenetre_);
    BrivoSheet *f = feuille();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(montre(QStringLiteral("Ne manque plus rien")));
    EXPECT_TRUE(montre(QStringLiteral("Tu gardes la main")));
    test::saveScreenshot(&fenetre_, QStringLiteral("premier_lancement_notifications"));
    // "Continuer" while the system still has not asked: declined, dated now.
    ASSERT_FALSE(f->footerButtons().empty());
    test::click(f->footerButtons().back());
    test::runTask(std::move(offre));
    const QDateTime le =
        QDateTime::fromString(PreferencesStore::instance()
                                  .string(PremierLancement::kNotificationsProposees)
                                  .value_or(QString()),
                              Qt::ISODate);
    EXPECT_LT(std::abs(le.secsTo(QDateTime::currentDateTime())), 60);
    // Once per process.
    PreferencesStore::instance().remove(PremierLancement::kNotificationsProposees);
    test::pumpEvents();
    test::runTask(PremierLancement::proposerNotificationsSiOpportun(&fenetre_));
    EXPECT_FALSE(PreferencesStore::instance().contains(PremierLancement::kNotificationsProposees));
}

TEST_F(PremierLancementTest, TheSheetForRefusedAndForGrantedNotifications)
{
    etat_ = AutorisationPush::Refusee;
    int reglages = 0;
    PremierLancement::crochets().ouvrirReglagesSysteme = [&reglages]() { ++reglages; };
    auto refus = PremierLancement::ouvrirFeuilleNotifications(&fenetre_);
    BrivoSheet *f = feuille();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(montre(QStringLiteral("Les notifications sont coupées")));
    EXPECT_EQ(f->footerButtons().back()->state().label, QStringLiteral("Ouvrir les Réglages"));
    test::saveScreenshot(&fenetre_, QStringLiteral("premier_lancement_notifications_coupees"));
    test::click(f->footerButtons().back());
    EXPECT_FALSE(test::runTask(std::move(refus)));
    EXPECT_EQ(reglages, 1);
    test::pumpEvents();

    // Granted by the system while the sheet was shown: true.
    etat_ = AutorisationPush::NonDemandee;
    auto accord = PremierLancement::ouvrirFeuilleNotifications(&fenetre_);
    test::waitUntil(
        [this]() {
            BrivoSheet *s = fenetre_.findChild<BrivoSheet *>();
            return s && s->footerButtons().back()->state().label == QStringLiteral("Continuer");
        },
        2000);
    etat_ = AutorisationPush::Provisoire;
    test::click(fenetre_.findChild<BrivoSheet *>()->footerButtons().back());
    EXPECT_TRUE(test::runTask(std::move(accord)));
}

// Left open while the theme changes, the explanation takes the new palette.
TEST_F(PremierLancementTest, TheExplanationFollowsThemeChanges)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    const BrivoTokens clair = BrivoTokens::fallback(Brightness::Light);
    const BrivoTokens sombre = BrivoTokens::fallback(Brightness::Dark);
    BrivoTheme::instance().setTokens(clair);
    ExplicationNotifications vue(false);
    vue.resize(420, 640);
    vue.show();
    test::pumpEvents();
    for (const BrivoTokens *t : {&sombre, &clair}) {
        BrivoTheme::instance().setTokens(*t);
        test::pumpEvents();
        const BrivoTextLabel *titre = nullptr;
        for (const BrivoTextLabel *l : vue.findChildren<BrivoTextLabel *>())
            if (l->text() == QStringLiteral("Ne manque plus rien"))
                titre = l;
        ASSERT_NE(titre, nullptr);
        EXPECT_EQ(titre->textStyle().color, t->text);
        const auto icones = vue.findChildren<BrivoIcon *>();
        ASSERT_FALSE(icones.empty());
        for (BrivoIcon *icone : icones)
            EXPECT_TRUE(test::paintsColour(icone, t->brand.qcolor()));
        if (t == &sombre)
            test::saveScreenshot(&vue, QStringLiteral("premier_lancement_explication_sombre"));
    }
    BrivoTheme::instance().setTokens(saved);
}

TEST_F(PremierLancementTest, TheStyleChoiceIsRecordedAndReported)
{
    const std::pair<const char *, Json> deja[] = {
        {"", Json()},
        {"premier_lancement_theme_herite_v1", Json(true)},
        {"brivo-design-theme", Json("")},
        {"premier_lancement_theme_v1", Json(false)},
    };
    for (const auto &[cle, valeur] : deja) {
        PreferencesStore::instance().remove(PremierLancement::kThemeHerite);
        PreferencesStore::instance().remove(PremierLancement::kThemeDesign);
        PreferencesStore::instance().remove(PremierLancement::kThemeChoisi);
        if (*cle)
            PreferencesStore::instance().setValue(QString::fromLatin1(cle), valeur);
        const bool attendu = *cle && valeur != Json(false);
        EXPECT_EQ(test::runTask(PremierLancement::styleDejaChoisi()), attendu) << cle;
    }

    // A real HTTP peer on loopback receives the report.
    QTcpServer serveur;
    ASSERT_TRUE(serveur.listen(QHostAddress::LocalHost));
    QByteArray recu;
    QObject::connect(&serveur, &QTcpServer::newConnection, &serveur, [&serveur, &recu]() {
        QTcpSocket *s = serveur.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [s, &recu]() {
            recu += s->readAll();
            const qsizetype fin = recu.indexOf("\r\n\r\n");
            if (fin < 0 || !recu.contains("}"))
                return;
            s->write(
                "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            s->disconnectFromHost();
        });
    });
    ApiClient::updateBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(serveur.serverPort()),
                             std::nullopt);
    ThemeController::instance().setMode(ThemeMode::Dark);
    PreferencesStore::instance().remove(PremierLancement::kThemeHerite);
    PreferencesStore::instance().remove(PremierLancement::kThemeDesign);
    PreferencesStore::instance().remove(PremierLancement::kThemeChoisi);
    int ouvertures = 0;
    PremierLancement::crochets().ouvrirApparence = [&ouvertures](QWidget *) -> QCoro::Task<void> {
        ++ouvertures;
        co_return;
    };
    test::runTask(PremierLancement::choisirStyle(&fenetre_));
    EXPECT_EQ(ouvertures, 1);
    EXPECT_TRUE(test::runTask(PremierLancement::styleDejaChoisi()));
    EXPECT_TRUE(recu.startsWith("POST /api/v1/premiere-tache/style/ ")) << recu.toStdString();
    const QByteArray corps = recu.mid(recu.indexOf("\r\n\r\n") + 4);
    EXPECT_EQ(Json::parse(corps.toStdString()),
              Json::parse(R"({"design": "doux", "mode": "dark"})"));

    // A service that cannot be reached loses only the report.
    serveur.close();
    ThemeController::instance().setMode(ThemeMode::Light);
    test::runTask(PremierLancement::choisirStyle(&fenetre_));
    EXPECT_EQ(ouvertures, 2);
    ThemeController::instance().reset();
    ApiClient::reset();
}
