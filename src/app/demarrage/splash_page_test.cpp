// The start decision against the local stand-in service over HTTP and an in-memory keychain.
#include "app/demarrage/splash_page.h"

#include "app/routeur/app_router.h"
#include "app/routeur/app_routes.h"
#include "app/routeur/router_view.h"
#include "core/api/api_client.h"
#include "core/session/app_session.h"
#include "core/storage/active_server_state.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

test::ServiceLocalProcess &service()
{
    static test::ServiceLocalProcess s;
    return s;
}

// A server that answers every request with one fixed JSON body.
class ServeurFixe final {
public:
    explicit ServeurFixe(QByteArray corps) : corps_(std::move(corps))
    {
        serveur_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&serveur_, &QTcpServer::newConnection, &serveur_, [this]() {
            QTcpSocket *s = serveur_.nextPendingConnection();
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s]() {
                s->readAll();
                s->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n"
                    "Content-Length: "
                    + QByteArray::number(corps_.size()) + "\r\n\r\n" + corps_);
                s->disconnectFromHost();
            });
        });
    }
    [[nodiscard]] QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(serveur_.serverPort());
    }

private:
    QByteArray corps_;
    QTcpServer serveur_;
};

class DecisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        BrivoMotion::setReduced(true);
        keychain_ = std::make_shared<InMemoryKeychain>();
        SecureStorage::setBackend(keychain_);
        QFile::remove(dir_.filePath(QStringLiteral("prefs.json")));
        PreferencesStore::setInstance(
            std::make_shared<PreferencesStore>(dir_.filePath(QStringLiteral("prefs.json"))));
        PreferencesStore::instance().setBool(SplashPage::kLogoVu, true);
        ActiveServerState::instance().reset();
        ApiClient::reset();
        AppSession::instance().setUser(std::nullopt);
        AppRouter::reinitialiser();
        SplashPage::reinitialiserSources();
        SplashPage::dejaDecide() = false;
        SplashPage::sources().migrer = []() -> QCoro::Task<bool> { co_return false; };
        SplashPage::sources().ouvrirSession = [this](UserModel user) -> QCoro::Task<void> {
            ouvertes_.append(user.id);
            AppSession::instance().setUser(user);
            co_return;
        };
        service().reset();
    }
    void TearDown() override
    {
        AppRouter::reinitialiser();
        fenetre_.reset();
        AppSession::instance().setUser(std::nullopt);
        SplashPage::reinitialiserSources();
        SecureStorage::setBackend(nullptr);
        PreferencesStore::setInstance(nullptr);
        ApiClient::reset();
        BrivoMotion::setReduced(false);
    }

    SavedServer serveur(const QString &id, const QString &url)
    {
        SavedServer s;
        s.id = id;
        s.url = url;
        s.name = QStringLiteral("Espace ") + id;
        s.addedAt = QDateTime::currentDateTimeUtc();
        return s;
    }
    void connecter(const QString &id)
    {
        const test::ServiceTokens t = service().mintTokens(1);
        test::runTask(SecureStorage::saveTokens(t.access, t.refresh, id));
    }
    // Shows "/" and waits until the page has decided: it left "/" or shows a block or chooser.
    SplashPage *decider()
    {
        fenetre_ = std::make_unique<QWidget>();
        fenetre_->resize(800, 600);
        fenetre_->show();
        AppRouter::instance().view()->setParent(fenetre_.get());
        AppRouter::instance().view()->resize(800, 600);
        AppRouter::instance().view()->show();
        AppRouter::go(QStringLiteral("/"));
        QPointer<SplashPage> page = page_();
        EXPECT_TRUE(test::waitUntil([&page]() {
            return !page || page->horsLigne() || page->choix().has_value()
                   || AppRouter::location() != QStringLiteral("/");
        }));
        test::pumpEvents();
        return page;
    }
    static SplashPage *page_()
    {
        auto *vue = qobject_cast<RouterView *>(AppRouter::instance().view());
        return qobject_cast<SplashPage *>(vue->racine()->currentWidget());
    }
    QString url() const { return service().baseUrl().toString(); }

    QTemporaryDir dir_;
    std::shared_ptr<InMemoryKeychain> keychain_;
    std::unique_ptr<QWidget> fenetre_;
    QList<std::int64_t> ouvertes_;
};

}  // namespace

TEST_F(DecisionTest, ServersSessionsAndTheChooser)
{
    struct Cas {
        const char *nom;
        QStringList serveurs;  // ids, saved in this order
        QStringList sessions;  // ids holding tokens
        std::optional<QString> actif;
        bool premiere;         // first decision of the process
        const char *location;  // where the page went ("/" when it stayed)
        std::optional<QString> actifApres;
        int choix;  // servers offered by the chooser, 0 without it
    };
    const std::vector<Cas> cas = {
        {"aucun serveur", {}, {}, {}, true, "/installation", {}, 0},
        {"un serveur, aucun actif", {"a"}, {"a"}, {}, true, "/accueil", QStringLiteral("a"), 0},
        {"un serveur sans jeton",
         {"a"},
         {},
         QStringLiteral("a"),
         true,
         "/installation",
         QStringLiteral("a"),
         0},
        {"deux sessions au premier lancement",
         {"a", "b"},
         {"a", "b"},
         QStringLiteral("a"),
         true,
         "/",
         QStringLiteral("a"),
         2},
        {"deux sessions, décision suivante",
         {"a", "b"},
         {"a", "b"},
         QStringLiteral("b"),
         false,
         "/accueil",
         QStringLiteral("b"),
         0},
        {"une seule session devient active",
         {"a", "b"},
         {"b"},
         QStringLiteral("a"),
         true,
         "/accueil",
         QStringLiteral("b"),
         0},
        {"aucune session, aucun actif", {"a", "b"}, {}, {}, true, "/instances", {}, 0},
        {"aucune session, un actif",
         {"a", "b"},
         {},
         QStringLiteral("b"),
         true,
         "/installation",
         QStringLiteral("b"),
         0},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.nom);
        SetUp();
        QList<SavedServer> liste;
        for (const QString &id : c.serveurs)
            liste.append(serveur(id, url()));
        AppPreferences::saveServers(liste);
        for (const QString &id : c.sessions)
            connecter(id);
        if (c.actif)
            AppPreferences::setActiveServerId(*c.actif);
        SplashPage::dejaDecide() = !c.premiere;

        SplashPage *page = decider();
        EXPECT_EQ(AppRouter::location().toStdString(), c.location);
        EXPECT_EQ(AppPreferences::getActiveServerId(), c.actifApres);
        EXPECT_EQ(page && page->choix() ? int(page->choix()->size()) : 0, c.choix);
        if (QString::fromUtf8(c.location) == QStringLiteral("/accueil")) {
            ASSERT_TRUE(AppSession::instance().user());
            EXPECT_EQ(AppSession::instance().user()->id, 1);
        }
        TearDown();
    }
}

TEST_F(DecisionTest, TheDecisionRunsWithoutThePage)
{
    // No widget: the decision says where to go, the page would only play the way out.
    for (const bool avecServeur : {false, true}) {
        SCOPED_TRACE(avecServeur ? "un serveur connecté" : "aucun serveur");
        SetUp();
        if (avecServeur) {
            AppPreferences::saveServers({serveur(QStringLiteral("a"), url())});
            connecter(QStringLiteral("a"));
        }
        const QString avant = AppRouter::location();
        SplashDecision decision;
        std::vector<SplashDecision::Sortie> sorties;
        QObject::connect(&decision, &SplashDecision::sortie,
                         [&sorties](const SplashDecision::Sortie &s) { sorties.push_back(s); });
        test::runTask(decision.demarrer());
        ASSERT_TRUE(test::waitUntil([&sorties]() { return !sorties.empty(); }));
        ASSERT_EQ(sorties.size(), 1u);
        if (avecServeur) {
            EXPECT_EQ(sorties[0].route, std::nullopt) << "into the app";
            EXPECT_EQ(ouvertes_, QList<std::int64_t>{1});
            EXPECT_EQ(ApiClient::instance().activeServer()->id, QStringLiteral("a"));
        } else {
            EXPECT_EQ(sorties[0].route, QStringLiteral("/installation"));
        }
        EXPECT_EQ(AppRouter::location(), avant) << "the decision navigates nowhere";
        TearDown();
    }
}

TEST_F(DecisionTest, PickingInTheChooserOpensThatServer)
{
    AppPreferences::saveServers(
        {serveur(QStringLiteral("a"), url()), serveur(QStringLiteral("b"), url())});
    connecter(QStringLiteral("a"));
    connecter(QStringLiteral("b"));
    std::optional<std::int64_t> memorise;
    SplashPage::sources().memoriserProjet =
        [&memorise](const QString &, std::optional<std::int64_t> w) { memorise = w; };
    SplashPage *page = decider();
    ASSERT_TRUE(page && page->choix());
    test::saveScreenshot(fenetre_.get(), QStringLiteral("splash_choix"));
    page->choisir(page->choix()->at(1), 2);
    ASSERT_TRUE(
        test::waitUntil([]() { return AppRouter::location() == QStringLiteral("/accueil"); }));
    EXPECT_EQ(AppPreferences::getActiveServerId(), QStringLiteral("b"));
    EXPECT_EQ(memorise, 2);

    // A pending meeting or a switch in flight means no chooser.
    TearDown();
    SetUp();
    AppPreferences::saveServers(
        {serveur(QStringLiteral("a"), url()), serveur(QStringLiteral("b"), url())});
    connecter(QStringLiteral("a"));
    connecter(QStringLiteral("b"));
    AppPreferences::setActiveServerId(QStringLiteral("a"));
    SplashPage::sources().reunionEnAttente = []() { return true; };
    decider();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/accueil"));
    EXPECT_EQ(AppPreferences::getActiveServerId(), QStringLiteral("a"));
}

TEST_F(DecisionTest, KeychainRefusalsDeleteNothingAndRetryAsksAgain)
{
    // Refused while listing the sessions for the chooser, then while opening one server.
    for (const bool chooser : {true, false}) {
        SCOPED_TRACE(chooser ? "choix" : "ouverture");
        SetUp();
        QList<SavedServer> liste{serveur(QStringLiteral("a"), url())};
        if (chooser)
            liste.append(serveur(QStringLiteral("b"), url()));
        AppPreferences::saveServers(liste);
        connecter(QStringLiteral("a"));
        AppPreferences::setActiveServerId(QStringLiteral("a"));
        keychain_->setFailingKeys({SecureStorage::accessKey(QStringLiteral("a"))});
        const auto avant = keychain_->entries();

        SplashPage *page = decider();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->horsLigne());
        EXPECT_TRUE(page->trousseauRefuse());
        EXPECT_EQ(keychain_->entries(), avant);
        EXPECT_EQ(AppPreferences::getServers().size(), liste.size());
        if (!chooser)
            test::saveScreenshot(fenetre_.get(), QStringLiteral("splash_trousseau_refuse"));

        keychain_->setFailingKeys({});
        page->reessayer();
        ASSERT_TRUE(
            test::waitUntil([]() { return AppRouter::location() == QStringLiteral("/accueil"); }));
        TearDown();
    }
}

TEST_F(DecisionTest, FailuresOfTheServer)
{
    // No network: the offline block, the session stays.
    AppPreferences::saveServers(
        {serveur(QStringLiteral("a"), QStringLiteral("http://127.0.0.1:9"))});
    connecter(QStringLiteral("a"));
    SplashPage *page = decider();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->horsLigne());
    EXPECT_FALSE(page->trousseauRefuse());
    EXPECT_TRUE(keychain_->entries().count(SecureStorage::accessKey(QStringLiteral("a"))));
    test::saveScreenshot(fenetre_.get(), QStringLiteral("splash_hors_ligne"));
    TearDown();

    // 403: the set-up flow, the tokens stay.
    SetUp();
    AppPreferences::saveServers({serveur(QStringLiteral("a"), url())});
    connecter(QStringLiteral("a"));
    service().addFault({{"kind", "refusal"},
                        {"path_prefix", "/accounts/me/"},
                        {"status", 403},
                        {"body", {{"detail", "Accès refusé."}}}});
    decider();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/installation"));
    EXPECT_TRUE(keychain_->entries().count(SecureStorage::accessKey(QStringLiteral("a"))));
    TearDown();

    // An account that is not staff: that server's tokens go, then the set-up flow.
    SetUp();
    ServeurFixe pasStaff(R"({"id": 7, "email": "client@exemple.fr", "is_staff": false})");
    AppPreferences::saveServers({serveur(QStringLiteral("a"), pasStaff.url())});
    test::runTask(SecureStorage::saveTokens(QStringLiteral("jeton"), QStringLiteral("rafraichi"),
                                            QStringLiteral("a")));
    decider();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/installation"));
    EXPECT_FALSE(keychain_->entries().count(SecureStorage::accessKey(QStringLiteral("a"))));
    EXPECT_TRUE(ouvertes_.isEmpty());
}

TEST_F(DecisionTest, PendingTargetsComeFirst)
{
    AppPreferences::saveServers({serveur(QStringLiteral("a"), url())});
    connecter(QStringLiteral("a"));

    // A device-link request wins over the session migration.
    SplashPage::sources().migrer = []() -> QCoro::Task<bool> { co_return true; };
    AppRouter::garderLiaison(QStringLiteral("demande"));
    decider();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/liaison"));
    EXPECT_FALSE(AppRouter::liaisonEnAttente().isValid());
    EXPECT_EQ(AppRouter::liaisonCourante().toString(), QStringLiteral("demande"));

    // Then the migration's new sign-in.
    TearDown();
    SetUp();
    SplashPage::sources().migrer = []() -> QCoro::Task<bool> { co_return true; };
    decider();
    EXPECT_EQ(AppRouter::location(), QStringLiteral("/nouvelle-connexion"));

    // A public pending location goes first; one that is not public waits for the app.
    TearDown();
    SetUp();
    AppPreferences::saveServers({serveur(QStringLiteral("a"), url())});
    connecter(QStringLiteral("a"));
    const QString invitation =
        AppRoutes::invitation(QStringLiteral("https://brivo.fr"), QStringLiteral("abc"));
    AppRouter::garderLien(invitation);
    decider();
    EXPECT_EQ(AppRouter::location(), invitation);
    EXPECT_FALSE(AppRouter::lienARejouer());
    TearDown();
    SetUp();
    AppPreferences::saveServers({serveur(QStringLiteral("a"), url())});
    connecter(QStringLiteral("a"));
    AppRouter::garderLien(AppRoutes::carte(9));
    decider();
    ASSERT_TRUE(test::waitUntil(
        []() { return AppRouter::location() == QStringLiteral("/accueil/kanban/carte/9"); }));
}

TEST_F(DecisionTest, EraseAllAsksThenForgetsEverythingLocal)
{
    AppPreferences::saveServers(
        {serveur(QStringLiteral("a"), QStringLiteral("http://127.0.0.1:9"))});
    connecter(QStringLiteral("a"));
    bool reponse = false;
    SplashPage::sources().confirmer = [&reponse](QWidget *) -> QCoro::Task<bool> {
        co_return reponse;
    };
    SplashPage *page = decider();
    ASSERT_TRUE(page && page->horsLigne());

    page->toutEffacer(nullptr);
    test::pumpEvents();
    EXPECT_TRUE(page->horsLigne());
    EXPECT_EQ(AppPreferences::getServers().size(), 1);

    reponse = true;
    page->toutEffacer(nullptr);
    ASSERT_TRUE(
        test::waitUntil([]() { return AppRouter::location() == QStringLiteral("/installation"); }));
    EXPECT_TRUE(AppPreferences::getServers().isEmpty());
    EXPECT_FALSE(AppPreferences::getActiveServerId());
    EXPECT_TRUE(keychain_->entries().empty());
    EXPECT_EQ(PreferencesStore::instance().boolean(SplashPage::kLogoVu), true);
}
