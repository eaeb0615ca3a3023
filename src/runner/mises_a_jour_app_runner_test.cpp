// App's update feed and hot key carried out by Runner: the daily check on the clock, the offer
// of a verified update only, and the assistant's hot key where the desktop allows it.

#include "app/bureau/plateau_mac.h"
#include "core/bureau/canal_mac_app.h"
#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/session/app_session.h"
#include "core/session/theme_controller.h"
#include "core/storage/preferences_store.h"
#include "runner/mises_a_jour_peer.h"
#include "runner/plateau_bureau.h"
#include "runner/plateau_test_support.h"
#include "runner/veille_mises_a_jour.h"
#include "testing/brivo_test.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

const QByteArray kArchive = QByteArray("Brivo-DAV-2.4.0.tar.zst ") + QByteArray(4000, 'z');

QByteArray flux(quint16 port, const QByteArray &signature)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><item><title>Version 2.4</title><sparkle:version>240</sparkle:version>
<sparkle:shortVersionString>2.4.0</sparkle:shortVersionString>
<enclosure url="http://127.0.0.1:%1/Brivo-DAV-2.4.0.tar.zst" length="%2" sparkle:edSignature="%3"/></item>
</channel></rss>)")
        .arg(port)
        .arg(kArchive.size())
        .arg(QString::fromLatin1(signature))
        .toUtf8();
}

QAction *offre(const QMenu *menu)
{
    for (QAction *a : menu->actions())
        if (a->text().startsWith(QStringLiteral("Installer la mise à jour")))
            return a;
    return nullptr;
}

TEST(MisesAJourAppRunner, DailyCheckOffersOnlyAVerifiedUpdate)
{
    const test::Signatures s = test::signerAvecPeer(kArchive);
    ASSERT_FALSE(s.cle.isEmpty());
    BureauRelie b;
    QByteArray corps;
    std::vector<QUrlQuery> requetes;
    QHttpServer serveur;
    serveur.route(QStringLiteral("/saas/telechargements/macos/appcast.xml"),
                  [&corps, &requetes](const QHttpServerRequest &r) {
                      requetes.push_back(r.query());
                      return corps;
                  });
    serveur.route(QStringLiteral("/Brivo-DAV-2.4.0.tar.zst"), []() { return kArchive; });
    const quint16 port = serveur.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    corps = flux(port, s.signature);

    VeilleMisesAJour &veille = VeilleMisesAJour::partage();
    veille.setServeur(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    veille.setCle(QByteArray::fromBase64(s.cle));
    veille.setDossier(b.dossier.filePath(QStringLiteral("Téléchargements")));
    QStringList montres;
    veille.setOuvreur([&montres](const QString &chemin) { montres << chemin; });
    PlateauBureau &plateau = PlateauBureau::partage();

    // Start-up checks at once, with the installation's anonymous id and no beta channel.
    BureauMac::instance().init();
    ASSERT_TRUE(test::waitUntil([&plateau]() { return plateau.menu() && offre(plateau.menu()); }));
    ASSERT_EQ(requetes.size(), 1u);
    const std::optional<QString> id =
        PreferencesStore::instance().string(QStringLiteral("brivo_mac_id_anonyme"));
    ASSERT_TRUE(id && !QUuid::fromString(*id).isNull());
    EXPECT_EQ(requetes[0].toString(), QStringLiteral("id=%1&build=0").arg(*id));
    EXPECT_EQ(offre(plateau.menu())->text(), QStringLiteral("Installer la mise à jour 2.4.0…"));
    EXPECT_EQ(plateau.menu()->actions().value(1)->isSeparator(), true);
    test::saveScreenshot(plateau.menu(), QStringLiteral("plateau_mise_a_jour"));

    // Choosing it saves the verified archive whole and shows where.
    offre(plateau.menu())->trigger();
    ASSERT_EQ(montres.size(), 1);
    QFile archive(montres[0]);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_EQ(archive.readAll(), kArchive);
    EXPECT_TRUE(montres[0].endsWith(QStringLiteral("/Téléchargements/Brivo-DAV-2.4.0.tar.zst")));

    // The beta channel changes the feed and checks again; toggled back, the feed drops "canal".
    test::runTask(BureauMac::instance().basculerBeta());
    ASSERT_TRUE(test::waitUntil([&requetes]() { return requetes.size() == 2; }));
    EXPECT_EQ(requetes[1].queryItemValue(QStringLiteral("canal")), QStringLiteral("beta"));
    EXPECT_TRUE(BureauMac::instance().beta());
    EXPECT_EQ(PreferencesStore::instance().boolean(QStringLiteral("brivo_mac_beta")), true);
    test::runTask(BureauMac::instance().basculerBeta());
    ASSERT_TRUE(test::waitUntil([&requetes]() { return requetes.size() == 3; }));
    EXPECT_FALSE(requetes[2].hasQueryItem(QStringLiteral("canal")));
    ASSERT_TRUE(test::waitUntil([&plateau]() { return plateau.menu() && offre(plateau.menu()); }));

    // A day later the feed signs other bytes: the update is refused and the offer withdrawn.
    corps = flux(port, s.autre);
    b.horloge.advance(VeilleMisesAJour::kIntervalleS * 1000 - 1);
    test::pumpEvents();
    EXPECT_EQ(requetes.size(), 3u);
    b.horloge.advance(1);
    ASSERT_TRUE(test::waitUntil(
        [&veille]() { return veille.dernierEtat() == ResultatMiseAJour::Etat::Refusee; }));
    EXPECT_EQ(requetes.size(), 4u);
    EXPECT_FALSE(veille.offre());
    EXPECT_EQ(offre(plateau.menu()), nullptr);
    EXPECT_FALSE(plateau.menu()->actions().value(0)->isSeparator());
    QString message;
    EXPECT_FALSE(veille.installer(&message));
    EXPECT_EQ(message, QStringLiteral("Aucune mise à jour vérifiée n’est disponible."));
}

TEST(MisesAJourAppRunner, HotKeyStaysOffSystemWideAndWorksInAppWithTheFocus)
{
    BureauRelie b;
    QWidget fenetre;
    PlateauBureau &plateau = PlateauBureau::partage();
    plateau.setFenetre(&fenetre);
    FakeMethodHandler mac(&b.paire.runnerEnd(), QStringLiteral("brivo/mac"));
    // A stored key that names no key is ignored: Option + Space, which the desktop cannot
    // register system-wide.
    PreferencesStore::instance().setString(
        QStringLiteral("brivo_mac_raccourci_assistant"),
        QStringLiteral(R"({"key":{},"modifiers":["alt"],"scope":"system"})"));
    BureauMac &bureau = BureauMac::instance();
    bureau.init();
    test::pumpEvents();
    EXPECT_EQ(bureau.raccourci(), RaccourciClavier::parDefaut());
    EXPECT_FALSE(bureau.raccourciEnregistre());
    EXPECT_FALSE(plateau.raccourci().enregistre());
    EXPECT_EQ(BureauMac::libelleRaccourci(bureau.raccourci()), QStringLiteral("⌥ Espace"));

    // An in-app key (K with Command and Shift) is live while the application has the focus.
    RaccourciClavier k;
    k.identifiant = QStringLiteral("k");
    k.keyId = 'k';
    k.modificateurs = {QStringLiteral("meta"), QStringLiteral("shift")};
    k.portee = QStringLiteral("inapp");
    test::runTask(bureau.changerRaccourci(k));
    ASSERT_TRUE(test::waitUntil([&bureau]() { return bureau.raccourciEnregistre(); }));
    EXPECT_EQ(BureauMac::libelleRaccourci(bureau.raccourci()), QStringLiteral("⇧⌘K"));
    const std::optional<QString> stocke =
        PreferencesStore::instance().string(QStringLiteral("brivo_mac_raccourci_assistant"));
    ASSERT_TRUE(stocke);
    EXPECT_EQ(RaccourciClavier::lire(parseJson(stocke->toUtf8()).value_or(Json())), k);
    ASSERT_TRUE(test::waitUntil([&plateau]() { return plateau.menu() != nullptr; }));
    fenetre.show();
    fenetre.activateWindow();
    ASSERT_TRUE(test::waitUntil([&fenetre]() { return fenetre.isActiveWindow(); }));
    test::pressKey(&fenetre, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(
        test::waitUntil([&mac]() { return !mac.callsOf(QStringLiteral("montrer")).empty(); }));

    // The window follows the app's appearance.
    ThemeController::instance().setMode(ThemeMode::Dark);
    ThemeController::instance().setMode(ThemeMode::Light);
    ThemeController::instance().setMode(ThemeMode::System);
    test::pumpEvents();
    QStringList apparences;
    for (const MethodCall &c : mac.callsOf(QStringLiteral("apparence")))
        apparences << c.arguments.toString();
    EXPECT_EQ(apparences, (QStringList{QStringLiteral("systeme"), QStringLiteral("sombre"),
                                       QStringLiteral("clair"), QStringLiteral("systeme")}));

    // No key: the preference goes and Option + Space is back, unregistered.
    test::runTask(bureau.changerRaccourci(std::nullopt));
    test::pumpEvents();
    EXPECT_FALSE(
        PreferencesStore::instance().string(QStringLiteral("brivo_mac_raccourci_assistant")));
    EXPECT_EQ(BureauMac::libelleRaccourci(bureau.raccourci()), QStringLiteral("⌥ Espace"));
    EXPECT_FALSE(bureau.raccourciEnregistre());
    EXPECT_FALSE(plateau.raccourci().enregistre());
}

}  // namespace
}  // namespace brivo::runner
