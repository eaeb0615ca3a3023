#include "app/demarrage/sequence_demarrage.h"

#include "app/demarrage/restauration_ecran.h"

#include "app/demarrage/splash_page.h"
#include "app/routeur/app_router.h"
#include "core/crdt/crdt_bridge.h"
#include "core/erreurs/rapporteur_erreurs.h"
#include "core/services/clock.h"
#include "core/session/theme_controller.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"
#include "design/theme/brivo_theme.h"

#include <QApplication>
#include <QPalette>
#include "design/kit/brivo_motion.h"
#include "design/kit/window_root.h"
#include "testing/brivo_test.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brivo;

namespace {

QStringList journal;

QCoro::Task<void> attendreEtNoter(QString nom, std::int64_t ms)
{
    journal << nom + QStringLiteral(" début");
    co_await delay(ms);
    journal << nom + QStringLiteral(" fin");
}

}  // namespace

// Each step finishes before the next starts, whatever its own duration; an error that
// escapes a step ends the sequence there.
TEST(SequenceDemarrageTest, StepsRunInOrderEachAwaited)
{
    // Kept for the process: the error reporter may hold a timer of this clock.
    static FakeClock horloge;
    Clock::setInstance(&horloge);
    journal.clear();
    std::vector<EtapeDemarrage> etapes = {
        {QStringLiteral("theme"), []() { return attendreEtNoter(QStringLiteral("theme"), 300); }},
        {QStringLiteral("api"), []() { return attendreEtNoter(QStringLiteral("api"), 10); }},
        {QStringLiteral("panne"),
         []() -> QCoro::Task<void> {
             journal << QStringLiteral("panne");
             throw std::runtime_error("étape en échec");
             co_return;
         }},
        {QStringLiteral("jamais"), []() { return attendreEtNoter(QStringLiteral("jamais"), 0); }},
    };
    bool fini = false;
    auto tache = [](std::vector<EtapeDemarrage> e, bool &f) -> QCoro::Task<void> {
        co_await SequenceDemarrage::executer(std::move(e));
        f = true;
    }(std::move(etapes), fini);
    test::pumpEvents();
    EXPECT_EQ(journal, QStringList{QStringLiteral("theme début")});
    horloge.advance(299);
    test::pumpEvents();
    EXPECT_EQ(journal.size(), 1);
    horloge.advance(1);
    test::pumpEvents();
    EXPECT_EQ(journal.last(), QStringLiteral("api début"));
    horloge.advance(10);
    test::pumpEvents();
    EXPECT_TRUE(fini);
    EXPECT_EQ(journal, (QStringList{QStringLiteral("theme début"), QStringLiteral("theme fin"),
                                    QStringLiteral("api début"), QStringLiteral("api fin"),
                                    QStringLiteral("panne")}));
    Clock::setInstance(nullptr);
}

// Without the document engine the start writes its debug line and every later step runs:
// the root application shows the start page, which goes on to the set-up flow.
TEST(SequenceDemarrageTest, StartSurvivesAMissingEngine)
{
    QTemporaryDir dir;
    // The engine's loader, looking for the library in a folder that does not hold it.
    const QString vide = dir.path();
    const auto chargerAvant = SequenceDemarrage::chargerMoteur();
    SequenceDemarrage::chargerMoteur() = [vide]() -> QCoro::Task<void> {
        CrdtBridge moteur(vide);
        moteur.initialiser();
        co_return;
    };
    PreferencesStore::setInstance(
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("p.json"))));
    SecureStorage::setBackend(std::make_shared<InMemoryKeychain>());
    BrivoMotion::setReduced(true);
    AppRouter::reinitialiser();
    SplashPage::dejaDecide() = false;
    SplashPage::sources().migrer = []() -> QCoro::Task<bool> { co_return false; };

    static QStringList messages;
    messages.clear();
    const QtMessageHandler avant = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { messages << m; });
    WindowRoot racine;
    racine.resize(900, 600);
    std::vector<EtapeDemarrage> etapes = SequenceDemarrage::etapes(&racine);
    QStringList noms;
    for (const EtapeDemarrage &e : etapes)
        noms << e.nom;
    EXPECT_EQ(
        noms,
        (QStringList{
            QStringLiteral("rapporteur"), QStringLiteral("features"), QStringLiteral("theme"),
            QStringLiteral("api"), QStringLiteral("moteur"), QStringLiteral("verrou"),
            QStringLiteral("fin-session"), QStringLiteral("applications-societe"),
            QStringLiteral("appels"), QStringLiteral("liens"), QStringLiteral("systeme"),
            QStringLiteral("application"), QStringLiteral("reprise"), QStringLiteral("bureau"),
            QStringLiteral("restauration"), QStringLiteral("envoi-rapports")}));
    test::runTask(SequenceDemarrage::executer(std::move(etapes)));
    const bool pret =
        test::waitUntil([]() { return AppRouter::location() == QStringLiteral("/installation"); });
    RapporteurErreurs::instance().desinstaller();
    qInstallMessageHandler(avant);
    EXPECT_TRUE(pret);
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QString &m) {
        return m.startsWith(SequenceDemarrage::kMoteurIndisponible);
    })) << messages.join(QLatin1Char('\n')).toStdString();

    AppRouter::reinitialiser();
    RestaurationEcran::reinitialiser();
    SplashPage::reinitialiserSources();
    SecureStorage::setBackend(nullptr);
    PreferencesStore::setInstance(nullptr);
    BrivoMotion::setReduced(false);
    SequenceDemarrage::chargerMoteur() = chargerAvant;
}

// The app theme follows the saved appearance as soon as it changes.
TEST(SequenceDemarrageTest, ThemeFollowsTheSavedAppearance)
{
    QTemporaryDir dir;
    PreferencesStore::setInstance(
        std::make_shared<PreferencesStore>(dir.filePath(QStringLiteral("p.json"))));
    SequenceDemarrage::installerTheme();
    ThemeController::instance().setMode(ThemeMode::Dark);
    EXPECT_TRUE(BrivoTheme::instance().tokens().dark());
    ThemeController::instance().setMode(ThemeMode::Light);
    EXPECT_FALSE(BrivoTheme::instance().tokens().dark());
    EXPECT_EQ(QApplication::palette().color(QPalette::Window),
              BrivoTheme::instance().tokens().bg.qcolor());
    ThemeController::instance().reset();
    PreferencesStore::setInstance(nullptr);
}
