// The access banner widget against the stand-in: hidden without a banner, the service's text
// and labels, the action button busy while the request runs, hiding with "Fermer".

#include "shared/acces/bandeau_rangees_entreprise.h"

#include "core/api/api_client.h"
#include "core/storage/app_preferences.h"
#include "core/storage/storage_test_support.h"
#include "design/components/brivo_button.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QSignalSpy>
#include <QVBoxLayout>

namespace brivo {
namespace {

using test::runTask;
using test::waitUntil;

class BandeauTest : public test::StorageFixture {
protected:
    test::ServiceLocalProcess service;

    void SetUp() override
    {
        StorageFixture::SetUp();
        ApiClient::reset();
        SavedServer s;
        s.id = QStringLiteral("srv-bandeau");
        s.url = service.baseUrl().toString();
        s.name = QStringLiteral("Local");
        s.addedAt = QDateTime(QDate(2026, 1, 2), QTime(10, 0));
        AppPreferences::saveServers({s});
        AppPreferences::setActiveServerId(s.id);
        ApiClient::init();
        const test::ServiceTokens tokens = service.mintTokens();
        runTask(SecureStorage::saveTokens(tokens.access, tokens.refresh, s.id));
    }
    void TearDown() override
    {
        ApiClient::reset();
        StorageFixture::TearDown();
    }
};

TEST_F(BandeauTest, ShowsTheServiceBannerAndHidesIt)
{
    QWidget page;
    page.resize(520, 200);
    auto *layout = new QVBoxLayout(&page);
    auto *sans = new BandeauRangeesEntreprise(QStringLiteral("vide"), &page);
    auto *bandeau = new BandeauRangeesEntreprise(QStringLiteral("code"), &page);
    layout->addWidget(sans);
    layout->addWidget(bandeau);
    layout->addStretch(1);
    page.show();
    ASSERT_TRUE(waitUntil([bandeau]() { return bandeau->isVisible(); }));
    EXPECT_FALSE(sans->isVisible());
    EXPECT_EQ(bandeau->texte(), QStringLiteral("Dépôts réservés."));
    EXPECT_EQ(bandeau->boutonAction()->state().label, QStringLiteral("Demander à l’admin"));
    EXPECT_EQ(bandeau->boutonFermer()->state().label, QStringLiteral("Fermer"));
    test::pumpEvents();
    test::saveScreenshot(&page, QStringLiteral("bandeau_rangees_entreprise"));

    test::click(bandeau->boutonAction());
    EXPECT_TRUE(bandeau->boutonAction()->state().loading);
    EXPECT_TRUE(bandeau->boutonFermer()->isActive());
    ASSERT_TRUE(waitUntil([bandeau]() { return !bandeau->etat().occupe(); }));
    EXPECT_FALSE(bandeau->boutonAction()->state().loading);
    EXPECT_TRUE(bandeau->isVisible());  // stays after a request

    QSignalSpy masque(&bandeau->etat(), &BandeauRangeesEtat::masquageTermine);
    test::click(bandeau->boutonFermer());
    EXPECT_FALSE(bandeau->isVisible());
    ASSERT_TRUE(waitUntil([&masque]() { return masque.count() > 0; }));
    EXPECT_FALSE(bandeau->isVisible());
}

}  // namespace
}  // namespace brivo
