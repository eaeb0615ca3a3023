#include "app/pages/fiche_loader.h"

#include "app/pages/page_message.h"
#include "core/api/brivo_api_error.h"
#include "core/services/clock.h"
#include "testing/brivo_test.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brivo;

namespace {

struct Fiche {
    QString nom;
};

}  // namespace

TEST(FicheLoaderTest, LoadingThenMessageThenRetryThenScreen)
{
    FakeClock horloge;
    Clock::setInstance(&horloge);
    int appels = 0;
    // The first read fails on the network, the second on an internal check, the third works.
    std::function<QCoro::Task<Fiche>()> lire = [&appels]() -> QCoro::Task<Fiche> {
        const int n = ++appels;
        co_await delay(200);
        if (n == 1)
            throw BrivoApiError::reseau();
        if (n == 2)
            throw std::logic_error("Fiche incohérente.");
        co_return Fiche{QStringLiteral("Dupont SARL")};
    };
    std::function<QWidget *(const Fiche &)> construire = [](const Fiche &f) {
        auto *l = new QLabel(f.nom);
        l->setObjectName(QStringLiteral("fiche"));
        return l;
    };
    {
        FicheLoader *page = ficheLoader<Fiche>(QStringLiteral("Contact"), lire, construire);
        const std::unique_ptr<FicheLoader> garde(page);
        const auto attendu = [&](const QString &texte) {
            EXPECT_TRUE(qobject_cast<PageChargement *>(page->contenu()));
            horloge.advance(200);
            test::pumpEvents();
            auto *m = qobject_cast<PageMessage *>(page->contenu());
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->titre(), QStringLiteral("Contact"));
            EXPECT_EQ(m->texte(), texte);
            EXPECT_EQ(m->libelleAction(), FicheLoader::kReessayer);
            m->declencher();
        };
        attendu(BrivoApiError::reseau().display());
        attendu(QStringLiteral("Fiche incohérente."));
        EXPECT_TRUE(qobject_cast<PageChargement *>(page->contenu()));
        horloge.advance(200);
        test::pumpEvents();
        auto *ecran = qobject_cast<QLabel *>(page->contenu());
        ASSERT_NE(ecran, nullptr);
        EXPECT_EQ(ecran->text(), QStringLiteral("Dupont SARL"));
        EXPECT_EQ(appels, 3);

        // A reload that starts while another runs: only the newest result is shown.
        page->recharger();
        page->recharger();
        horloge.advance(200);
        test::pumpEvents();
        EXPECT_TRUE(qobject_cast<QLabel *>(page->contenu()));
        EXPECT_EQ(page->findChildren<QLabel *>(QStringLiteral("fiche")).size(), 1);
    }
    // The page closed while its load runs: the load ends without touching it.
    {
        std::unique_ptr<FicheLoader> page(
            ficheLoader<Fiche>(QStringLiteral("Contact"), lire, construire));
        page.reset();
        horloge.advance(200);
        test::pumpEvents();
    }
    Clock::setInstance(nullptr);
}
