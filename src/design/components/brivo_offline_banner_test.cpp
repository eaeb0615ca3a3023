#include "design/components/brivo_offline_banner.h"

#include "core/api/brivo_api_error.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "design/theme/brivo_type.h"
#include "testing/brivo_test.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

using namespace brivo;

namespace {

// Runs with the Paris time zone so that the daylight-saving cases are real.
class ParisTime {
public:
    ParisTime() : old_(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/Paris");
        tzset();
    }
    ~ParisTime()
    {
        if (old_.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", old_);
        tzset();
    }

private:
    QByteArray old_;
};

QDateTime local(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

}  // namespace

TEST(OfflineBanner, TimeOfTheCopyInCalendarDays)
{
    ParisTime paris;
    struct Case {
        const char *name;
        QDateTime saved, now;
        const char *expected;
    };
    const Case cases[] = {
        {"same day", local(2026, 12, 17, 9, 5), local(2026, 12, 17, 18, 0), "09:05"},
        {"yesterday 23:50, read at 00:10", local(2026, 12, 16, 23, 50), local(2026, 12, 17, 0, 10),
         "hier 23:50"},
        {"spring forward night", local(2026, 3, 28, 23, 50), local(2026, 3, 29, 0, 10),
         "hier 23:50"},
        // 25 h 40 of real time across the autumn change are still two calendar days.
        {"autumn back, two days", local(2026, 10, 24, 23, 30), local(2026, 10, 26, 0, 10),
         "24 oct. 23:30"},
        {"future copy", local(2026, 12, 20, 8, 0), local(2026, 12, 17, 8, 0), "20 déc. 08:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BrivoOfflineBanner::quand(c.saved, c.now).toStdString(), c.expected) << c.name;

    CacheStatus offline{
        local(2026, 12, 17, 9, 5), true,
        BrivoApiError(0, QStringLiteral("reseau"), QStringLiteral("Pas de réseau"))};
    ASSERT_TRUE(offline.noNetwork());
    EXPECT_EQ(BrivoOfflineBanner::texte(offline, local(2026, 12, 17, 10, 0)),
              QStringLiteral("Hors ligne — données de 09:05"));
}

TEST(OfflineBanner, ShowsOnlyForAFailedRefreshOfCachedData)
{
    CacheStatus running{QDateTime::currentDateTime(), true, std::nullopt};
    EXPECT_FALSE(BrivoOfflineBanner::visibleFor(running));
    EXPECT_FALSE(BrivoOfflineBanner::visibleFor(std::nullopt));
    BrivoOfflineBanner none(running);
    EXPECT_EQ(none.size(), QSize(0, 0));
    EXPECT_EQ(none.retryButton(), nullptr);

    CacheStatus failed{
        QDateTime::currentDateTime(), true,
        BrivoApiError(503, QStringLiteral("indisponible"), QStringLiteral("Indisponible"))};
    BrivoOfflineBanner noRetry(failed);
    ASSERT_NE(noRetry.retryButton(), nullptr);
    EXPECT_FALSE(noRetry.retryButton()->isActive());
    EXPECT_TRUE(
        noRetry.accessibleName().startsWith(QStringLiteral("Instance injoignable — données de ")));
    int retries = 0;
    BrivoOfflineBanner banner(failed, [&retries]() { ++retries; });
    banner.show();
    test::click(banner.retryButton());
    EXPECT_EQ(retries, 1);
}

TEST(SheetChrome, WayOutTestAndLeadingHeader)
{
    struct Case {
        const char *label;
        BrivoButtonVariant variant;
        bool wayOut;
    };
    const Case cases[] = {
        {"Fermer", BrivoButtonVariant::Secondary, true},
        {"Plus tard", BrivoButtonVariant::Ghost, true},
        {"OK", BrivoButtonVariant::Primary, false},
        {"Retour à la liste", BrivoButtonVariant::Secondary, true},
        {"OK, compris", BrivoButtonVariant::Secondary, true},
        {"Enregistrer", BrivoButtonVariant::Primary, false},
        {"annuler", BrivoButtonVariant::Secondary, false},  // case-sensitive prefix
    };
    for (const Case &c : cases) {
        QWidget row;
        auto *l = new QHBoxLayout(&row);
        l->addWidget(new BrivoButton({QString::fromUtf8(c.label), c.variant}, []() {}));
        EXPECT_EQ(renonce(&row), c.wayOut) << c.label;
    }
    EXPECT_FALSE(renonce(nullptr));
}

TEST(SheetChrome, Screenshots)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    BrivoMotion::setReduced(true);
    for (const Brightness b : {Brightness::Light, Brightness::Dark}) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(b));
        const QString mode =
            b == Brightness::Light ? QStringLiteral("clair") : QStringLiteral("sombre");
        auto root = std::make_unique<WindowRoot>();
        root->resize(760, 520);
        launch(nullptr, root->navigator()->push(Route{
                            QStringLiteral("accueil"), [](const QVariant &) -> QWidget * {
                                auto *page = new QWidget;
                                auto *column = new QVBoxLayout(page);
                                column->setContentsMargins(24, 24, 24, 24);
                                CacheStatus offline{QDateTime::currentDateTime().addSecs(-3600),
                                                    true,
                                                    BrivoApiError(0, QStringLiteral("reseau"),
                                                                  QStringLiteral("Pas de réseau"))};
                                CacheStatus down{QDateTime::currentDateTime().addDays(-1), true,
                                                 BrivoApiError(502, QStringLiteral("passerelle"),
                                                               QStringLiteral("Passerelle"))};
                                column->addWidget(new BrivoOfflineBanner(offline, []() {}));
                                column->addWidget(new BrivoOfflineBanner(down));
                                column->addStretch();
                                return page;
                            }}));
        root->show();
        test::pumpEvents();
        test::saveScreenshot(root.get(), QStringLiteral("bandeau-hors-ligne-") + mode);

        BrivoSheetOptions o;
        o.title = QStringLiteral("Nouvelle remise");
        o.subtitle = QStringLiteral("Client Atelier Dupré");
        o.icon = QStringLiteral("billing");
        o.actions = {{QStringLiteral("Aperçu"), [](BrivoSheet &) {}, BrivoButtonVariant::Ghost},
                     {QStringLiteral("Créer"), [](BrivoSheet &s) { s.close(1); },
                      BrivoButtonVariant::Primary}};
        auto sheetTask = showBrivoSheet(
            root.get(),
            [](BrivoSheet &s) -> QWidget * {
                const BrivoTokens t = BrivoTokens::of(&s);
                return new BrivoTextLabel(
                    QStringLiteral(
                        "La remise s’applique aux factures émises à partir d’aujourd’hui."),
                    BrivoType(t).body(t.text2), 3);
            },
            o);
        test::pumpEvents();
        for (QWidget *w : root->overlay()->entries())
            if (auto *s = qobject_cast<OverlaySheet *>(w))
                s->finishTransition();
        test::pumpEvents();
        test::saveScreenshot(root.get(), QStringLiteral("feuille-cadre-") + mode);
        root.reset();
        test::pumpEvents();
    }
    BrivoTheme::instance().setTokens(saved);
    BrivoMotion::setReduced(false);
}
