#include "design/components/brivo_tuile.h"

#include "core/services/clock.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/components/design_marks_test_support.h"
#include "design/kit/brivo_horloge.h"
#include "design/kit/brivo_motion.h"

#include "testing/brivo_test.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

QPointF enTuile(double x, double y) { return {21 + 2.417 * x, 21 + 2.417 * y}; }

QImage dessin(BrivoTuile &tuile)
{
    QImage img(tuile.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    tuile.render(&img);
    return img;
}

}  // namespace

TEST(BrivoTuile, KeyOfAModule)
{
    const QString chat = *BrivoIcon::find(QStringLiteral("chat"));
    struct Row {
        QString cle, icon, attendu;
    };
    const Row rows[] = {
        {"kanban", chat, "kanban"},                             // a table key wins
        {"messagerie_x", chat, "communication"},                // alias "chat" indexes the path
        {"messagerie_x", "  " + chat + "\n", "communication"},  // trimmed first
        {"messagerie_x", "", "messagerie_x"},
        {"messagerie_x", "M0 0h1v1z", "messagerie_x"},  // a path nobody has
        {"configuration", "", "configuration"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(BrivoTuile::cleDe(r.cle, r.icon), r.attendu) << r.cle.toStdString();
    EXPECT_FALSE(BrivoTuile::cleDuChemin(QString()).has_value());
    // A module tile from a module key and a glyph key of the icon set.
    std::unique_ptr<BrivoTuile> module(
        BrivoTuile::module(QStringLiteral("messagerie_x"), QStringLiteral("chat"), {}, 40));
    EXPECT_EQ(module->cle(), QStringLiteral("communication"));
    std::unique_ptr<BrivoTuile> orders(
        BrivoTuile::module(QStringLiteral("orders"), QStringLiteral("orders"), {}, 40));
    EXPECT_EQ(orders->cle(), QStringLiteral("orders"));
    EXPECT_TRUE(orders->glyphePath().has_value());
    EXPECT_EQ(tuilesTable().size(), 58u);
    EXPECT_TRUE(BrivoTuile::connue(QStringLiteral("saas_ai_stats")));
    EXPECT_FALSE(BrivoTuile::connue(QStringLiteral("orders")));
    // The default entry is the grey of "configuration".
    const DonneesTuile &defaut = BrivoTuile::donnees(QStringLiteral("orders"));
    const DonneesTuile &config = BrivoTuile::donnees(QStringLiteral("configuration"));
    EXPECT_EQ(defaut.haut, config.haut);
    EXPECT_EQ(defaut.bas, config.bas);
    EXPECT_EQ(defaut.genre, config.genre);
}

// Own glyph, then the service's icon, then the alias; cut-outs and additions shape the glyph.
TEST(BrivoTuile, GlyphResolution)
{
    const QString orders = *BrivoIcon::find(QStringLiteral("orders"));
    const auto glyphe = [](const QString &cle, const QString &icon) {
        return BrivoTuile::glyphe(cle, BrivoTuile::donnees(cle), icon);
    };
    // An own glyph ignores the icon given by the service.
    ASSERT_TRUE(glyphe("mail", "").has_value());
    EXPECT_EQ(*glyphe("mail", orders), *glyphe("mail", ""));
    // The icon beats the alias.
    EXPECT_EQ(glyphe("configuration", orders)->boundingRect(),
              glyphe("orders", "")->boundingRect());
    EXPECT_NE(glyphe("configuration", "")->boundingRect(), glyphe("orders", "")->boundingRect());
    // Without own glyph, icon or icon entry there is nothing; a malformed icon draws nothing.
    EXPECT_FALSE(glyphe("dev_suivi", "").has_value());
    EXPECT_TRUE(glyphe("dev_suivi", orders).has_value());
    EXPECT_FALSE(glyphe("dev_suivi", "M0 0 L").has_value());
    EXPECT_FALSE(glyphe("cle_inconnue", "").has_value());

    // The envelope's flap is cut out; the shop bag's handle is cut out inside the bag and
    // added back above it.
    const QPainterPath mail = *glyphe("mail", "");
    EXPECT_FALSE(mail.contains(enTuile(12, 13.2)));
    EXPECT_TRUE(mail.contains(enTuile(12, 17)));
    const QPainterPath shop = *glyphe("commerce_shop", "");
    EXPECT_TRUE(shop.contains(enTuile(9.2, 7.3)));
    EXPECT_FALSE(shop.contains(enTuile(9.2, 9.0)));
    EXPECT_TRUE(shop.contains(enTuile(12, 16)));
    // The 24-unit box lands on 21..79 of the tile.
    const QRectF box = glyphe("communication", "")->boundingRect();
    EXPECT_GT(box.left(), 21);
    EXPECT_LT(box.right(), 79.1);
}

TEST(BrivoTuile, CalendarAndOrbKinds)
{
    FakeClock clock(QDateTime(QDate(2026, 8, 1), QTime(10, 0)));
    Clock::setInstance(&clock);
    {
        BrivoTuile calendrier(QStringLiteral("calendar"), 60);
        EXPECT_EQ(calendrier.moisAffiche(), QStringLiteral("AOÛT"));
        EXPECT_EQ(calendrier.jourAffiche(), QStringLiteral("1"));
        EXPECT_FALSE(calendrier.glyphePath().has_value());
        EXPECT_EQ(BrivoTuile::mois(1), QStringLiteral("JANV"));
        EXPECT_EQ(BrivoTuile::mois(2), QStringLiteral("FÉVR"));
        EXPECT_EQ(BrivoTuile::mois(12), QStringLiteral("DÉC"));

        for (const char *cle : {"ai", "ai_consumption", "saas_ai_stats"}) {
            BrivoTuile orbe(QString::fromLatin1(cle), 60);
            ASSERT_NE(orbe.horloge(), nullptr) << cle;
            EXPECT_EQ(BrivoTuile::donnees(orbe.cle()).haut, 0xFF3A3470u);
        }
        BrivoTuile orbe(QStringLiteral("ai"), 60);
        clock.advance(4000);
        EXPECT_NEAR(orbe.horloge()->value(), 0.25, 1e-9);
        const QImage quart = dessin(orbe);
        // Reduced motion stops the turn where it stands.
        BrivoMotion::setReduced(true);
        EXPECT_FALSE(orbe.horloge()->isRunning());
        clock.advance(4000);
        EXPECT_NEAR(orbe.horloge()->value(), 0.25, 1e-9);
        EXPECT_EQ(dessin(orbe), quart);
        BrivoMotion::setReduced(false);
        EXPECT_TRUE(orbe.horloge()->isRunning());
        clock.advance(4000);
        EXPECT_NEAR(orbe.horloge()->value(), 0.5, 1e-9);
        EXPECT_NE(dessin(orbe), quart);
    }
    Clock::setInstance(nullptr);
}

// Dark tiles turn graphite whatever the module; the orb tile keeps its violet.
TEST(BrivoTuile, DarkAppearance)
{
    test::MarksPage sombre(true);
    sombre.resize(100, 100);
    auto *mail = new BrivoTuile(QStringLiteral("mail"), 100, {}, &sombre);
    auto *orbe = new BrivoTuile(QStringLiteral("ai"), 100, {}, &sombre);
    const QColor fondMail = dessin(*mail).pixelColor(50, 6);
    EXPECT_LT(std::abs(fondMail.red() - fondMail.blue()), 8);
    EXPECT_LT(fondMail.red(), 60);
    const QColor fondOrbe = dessin(*orbe).pixelColor(50, 6);
    EXPECT_GT(fondOrbe.blue(), fondOrbe.green() + 30);
}

TEST(BrivoTuile, Screenshots)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    Clock::setInstance(&clock);
    for (const bool sombre : {false, true}) {
        auto page = std::make_unique<test::MarksPage>(sombre);
        auto *grid = new QGridLayout(page.get());
        grid->setContentsMargins(20, 20, 20, 20);
        grid->setHorizontalSpacing(10);
        grid->setVerticalSpacing(12);
        QStringList cles;
        for (const auto &entry : tuilesTable())
            cles << entry.first;
        cles << QStringLiteral("orders") << QStringLiteral("contacts") << QStringLiteral("inconnu");
        const BrivoTokens t = BrivoTokens::fallback(sombre ? Brightness::Dark : Brightness::Light);
        const BrivoTextStyle legende = BrivoType(t).body(t.text2, 0.7);
        int i = 0;
        for (const QString &cle : cles) {
            auto *cell = new QVBoxLayout;
            cell->setSpacing(4);
            cell->addWidget(new BrivoTuile(cle, 56), 0, Qt::AlignHCenter);
            auto *label = new BrivoTextLabel(cle, legende);
            label->setFixedWidth(92);
            label->setAlignment(Qt::AlignHCenter);
            cell->addWidget(label, 0, Qt::AlignHCenter);
            grid->addLayout(cell, i / 10, i % 10);
            ++i;
        }
        page->show();
        clock.advance(3000);
        test::saveScreenshot(
            page.get(), sombre ? QStringLiteral("tuiles_sombre") : QStringLiteral("tuiles_clair"));
    }
    Clock::setInstance(nullptr);
}
