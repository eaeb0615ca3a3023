// The access banner against the stand-in over real HTTP, through the principal client with
// the user's token: reading, hiding (and its failure), asking for access and its answers.

#include "core/acces/rangees_entreprise.h"

#include "core/api/api_client.h"
#include "core/storage/app_preferences.h"
#include "core/storage/storage_test_support.h"
#include "testing/brivo_test.h"
#include "testing/service_local_process.h"

#include <QSignalSpy>

namespace brivo {
namespace {

using test::runTask;
namespace t = textes_rangees;

class RangeesTest : public test::StorageFixture {
protected:
    test::ServiceLocalProcess service;

    void SetUp() override
    {
        StorageFixture::SetUp();
        ApiClient::reset();
        SavedServer s;
        s.id = QStringLiteral("srv-rangees");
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

TEST_F(RangeesTest, ReadingTheBanner)
{
    struct Cas {
        QString page;
        std::optional<RangeesEntreprise> attendu;
        QString bouton;
    };
    for (const Cas &c :
         {Cas{"signature",
              RangeesEntreprise{"Les signatures de l’entreprise te sont masquées.", ""},
              t::kDemanderAcces},
          Cas{"code", RangeesEntreprise{"Dépôts réservés.", "Demander à l’admin"},
              "Demander à l’admin"},
          Cas{"vide", std::nullopt, {}}, Cas{"sivane", std::nullopt, {}},
          Cas{"INVALIDE", std::nullopt, {}}}) {
        const auto lu = runTask(RangeesEntreprise::lire(c.page));
        EXPECT_EQ(lu, c.attendu) << c.page.toStdString();
        if (lu) {
            EXPECT_EQ(lu->libelleAction(), c.bouton);
        }
    }
}

TEST_F(RangeesTest, AskingForAccess)
{
    struct Cas {
        QString page;
        QString message;
        bool succes;
    };
    for (const Cas &c : {Cas{"signature", t::kPartie, true}, Cas{"code", t::kEchec, false},
                         Cas{"sivane", "Refusé par l’administrateur.", false},
                         Cas{"autre", "Demande transmise à Léa.", true}}) {
        BandeauRangeesEtat etat(c.page);
        QSignalSpy toasts(&etat, &BandeauRangeesEtat::toast);
        auto enCours = etat.demander();
        EXPECT_TRUE(etat.occupe());
        runTask(etat.demander());  // pressed again while busy: nothing more is sent
        runTask(std::move(enCours));
        EXPECT_FALSE(etat.occupe());
        ASSERT_EQ(toasts.count(), 1) << c.page.toStdString();
        EXPECT_EQ(toasts.at(0).at(0).toString(), c.message);
        EXPECT_EQ(toasts.at(0).at(1).toBool(), c.succes);
    }
}

TEST_F(RangeesTest, HidingAndItsFailure)
{
    BandeauRangeesEtat etat(QStringLiteral("signature"));
    runTask(etat.charger());
    ASSERT_TRUE(etat.bandeau());
    QSignalSpy toasts(&etat, &BandeauRangeesEtat::toast);
    // Offline: every attempt dropped (Qt itself re-sends once on a dropped kept-alive socket).
    service.addFault({{"kind", "drop"},
                      {"method", "POST"},
                      {"times", 2},
                      {"path_prefix", "/api/v1/rangees-entreprise/"}});
    auto enCours = etat.fermer();
    EXPECT_FALSE(etat.bandeau());  // hidden at once
    runTask(std::move(enCours));
    ASSERT_TRUE(etat.bandeau());  // back after the failure
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), t::kEchec);

    runTask(etat.fermer());
    EXPECT_FALSE(etat.bandeau());
    EXPECT_EQ(toasts.count(), 1);
}

}  // namespace
}  // namespace brivo
