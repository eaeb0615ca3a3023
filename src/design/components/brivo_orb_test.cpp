#include "design/components/brivo_orb.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_demarrage_ia.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_orbe_mini.h"
#include "design/components/design_marks_test_support.h"
#include "design/kit/brivo_horloge.h"
#include "design/kit/brivo_motion.h"

#include "testing/brivo_test.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace brivo;

namespace {

// Every AI mark test runs on a fake clock, with motion allowed unless it says otherwise.
class AiMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock);
        BrivoMotion::setReduced(false);
    }
    void TearDown() override
    {
        BrivoMotion::setReduced(false);
        Clock::setInstance(nullptr);
    }
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC)};
};

QImage draw(QWidget &w)
{
    QImage img(w.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    w.render(&img);
    return img;
}

// Bounding box of the pixels with some coverage.
QRect inked(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

TEST_F(AiMarks, OrbKeyframes)
{
    const std::array<double, 8> setA0{47, 53, 45, 55, 55, 47, 53, 45};
    EXPECT_EQ(BrivoOrbPainter::morph(0, 0.0), setA0);
    const std::array<double, 4> still{0, 0, 0, 1};
    EXPECT_EQ(BrivoOrbPainter::wander(0, 0.0), still);
    // Blob 3 runs backwards: at 1.1 s its phase is 0.8, a keyframe of set A.
    const std::array<double, 8> setA08{35, 65, 74, 26, 64, 31, 69, 36};
    const auto m = BrivoOrbPainter::morph(2, 1.1);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(m[i], setA08[i], 1e-9);
    // A wander keyframe is met exactly: blob 2 at a quarter of its 11 s period.
    const auto w = BrivoOrbPainter::wander(1, 2.75);
    EXPECT_NEAR(w[0], -0.27, 1e-9);
    EXPECT_NEAR(w[2], -70, 1e-9);
    // Between keyframes the ease-in-out keeps the middle at the middle.
    const auto mid = BrivoOrbPainter::morph(0, 0.7);  // phase 0.1: halfway from 0 to 0.2
    EXPECT_NEAR(mid[0], (47 + 78) / 2.0, 1e-6);
    // Every frame keeps the corner pairs of a side summing to 100.
    for (double t : {0.3, 3.3, 17.7, 1234.5}) {
        for (int b = 0; b < 4; ++b) {
            const auto v = BrivoOrbPainter::morph(b, t);
            EXPECT_NEAR(v[0] + v[1], 100, 1e-9);
            EXPECT_NEAR(v[4] + v[7], 100, 1e-9);
        }
    }
}

TEST_F(AiMarks, OrbIsCentredInItsBox)
{
    QImage img(130, 260, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        BrivoOrbPainter{0.0, false, false, {0, 0}}.paint(p, QRectF(0, 0, 130, 260));
    }
    const QRect box = inked(img);
    ASSERT_FALSE(box.isEmpty());
    // s = 100: the ring (1.12 s wide) bounds the drawing, centred on (65, 130).
    EXPECT_NEAR(box.center().x(), 65, 3);
    EXPECT_NEAR(box.center().y(), 130, 6);
    EXPECT_LE(box.width(), 114);
    EXPECT_GE(box.width(), 100);
}

TEST_F(AiMarks, OrbClockScaleAndReducedMotion)
{
    BrivoOrb orb(60);
    EXPECT_EQ(orb.sizeHint(), QSize(117, 117));
    ASSERT_TRUE(orb.horloge()->isRunning());
    clock.advance(2000);
    EXPECT_NEAR(orb.painter().t, 2.0, 1e-6);
    const QImage at2 = draw(orb);
    BrivoMotion::setReduced(true);
    clock.advance(5000);
    EXPECT_NEAR(orb.painter().t, 2.0, 1e-6);  // frozen, still drawn
    EXPECT_EQ(draw(orb), at2);
    BrivoMotion::setReduced(false);
    clock.advance(1000);
    EXPECT_NEAR(orb.painter().t, 3.0, 1e-6);

    orb.setActive(true);
    EXPECT_DOUBLE_EQ(orb.targetScale(), 1.12);
    EXPECT_TRUE(orb.painter().strongGlow);
    orb.setEmphasized(true);
    EXPECT_DOUBLE_EQ(orb.targetScale(), 1.5);
    clock.advance(250);
    EXPECT_GT(orb.shownScale(), 1.12);
    EXPECT_LT(orb.shownScale(), 1.5);
    clock.advance(300);
    EXPECT_DOUBLE_EQ(orb.shownScale(), 1.5);
    // The clock wraps after an hour.
    clock.advance(3600 * 1000);
    EXPECT_LT(orb.painter().t, 3600.0);
}

TEST_F(AiMarks, MiniOrb)
{
    EXPECT_DOUBLE_EQ(BrivoOrbeMiniPainter::diametre(14), 13.44);
    EXPECT_DOUBLE_EQ(BrivoOrbeMiniPainter::diametre(24), 20.16);
    // Light: no halo outside the disc; dark: a lilac halo beyond it.
    for (const bool sombre : {false, true}) {
        QImage img(48, 48, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            BrivoOrbeMiniPainter{sombre, 0}.paint(p, QRectF(0, 0, 48, 48));
        }
        const int beyond = qAlpha(img.pixel(24, 2));  // disc of 40.32 starts at 3.84
        if (sombre)
            EXPECT_GT(beyond, 0);
        else
            EXPECT_EQ(beyond, 0);
    }
    // The busy pulse: four per cycle, 14 % at most; three turns per cycle.
    EXPECT_DOUBLE_EQ(BrivoOrbeMini::echelle(0), 1.0);
    EXPECT_NEAR(BrivoOrbeMini::echelle(0.125), 1.14, 1e-9);
    EXPECT_NEAR(BrivoOrbeMini::angle(1.0 / 3), 2 * M_PI, 1e-9);

    BrivoOrbeMini busy(24, {}, true);
    EXPECT_TRUE(busy.anime());
    BrivoMotion::setReduced(true);
    EXPECT_FALSE(busy.anime());  // the still orb
    BrivoOrbeMini still(24);
    EXPECT_EQ(draw(busy), draw(still));
}

TEST_F(AiMarks, GlyphViewAndWaitingLine)
{
    std::unique_ptr<QWidget> sparkles(brivoGlyphe(QStringLiteral("ai"), kBlack, {}, 20));
    EXPECT_NE(dynamic_cast<BrivoOrbeMini *>(sparkles.get()), nullptr);
    std::unique_ptr<QWidget> other(brivoGlyphe(QStringLiteral("mail"), kBlack, {}, 20));
    EXPECT_NE(dynamic_cast<BrivoIcon *>(other.get()), nullptr);

    BrivoChatoie chatoie(QStringLiteral("L’IA réfléchit"));
    EXPECT_TRUE(chatoie.brille());
    BrivoMotion::setReduced(true);
    EXPECT_FALSE(chatoie.brille());
    EXPECT_FALSE(chatoie.horloge()->isRunning());
    BrivoMotion::setReduced(false);

    BrivoAttenteIA attente(QStringLiteral(
        "Je rassemble les devis de l’année, je compare les montants et je prépare une synthèse "
        "que tu pourras relire avant de l’envoyer à ton comptable."));
    const QStringList lignes = attente.chatoie()->lignes(220);
    ASSERT_EQ(lignes.size(), 2);
    EXPECT_TRUE(lignes.last().endsWith(QChar(0x2026)));
}

TEST_F(AiMarks, StartUpProgress)
{
    using S = BrivoDemarrageIA::State;
    const auto etapes = [](int n) {
        std::vector<EtapeDemarrageIA> out;
        for (int i = 0; i < n; ++i)
            out.push_back({QStringLiteral("Étape %1").arg(i), QString()});
        return out;
    };
    const QDateTime now = clock.now();
    struct Row {
        const char *name;
        S state;
        double progress;
        QString line;
    };
    const Row rows[] = {
        {"running", S{"Démarrage", "", etapes(5), 1, now.addSecs(-67), false, ""}, 0.3,
         "Étape 2 sur 5 · 1:07"},
        {"failed", S{"x", "", etapes(5), 1, now.addSecs(-67), true, ""}, 0.2, "1:07"},
        {"no steps", S{"x", "détail", {}, 0, std::nullopt, false, ""}, 0.5,
         "Étape 1 sur 1 · 0:00 · détail"},
        {"index beyond", S{"x", "", etapes(2), 7, now, false, ""}, 1.0, "Étape 8 sur 2 · 0:00"},
        {"future start", S{"x", "", etapes(2), 0, now.addSecs(30), false, ""}, 0.25,
         "Étape 1 sur 2 · 0:00"},
        {"hundred hours", S{"x", "", etapes(2), 0, now.addSecs(-100 * 3600), true, ""}, 0.0,
         "5999:59"},
    };
    for (const Row &r : rows) {
        EXPECT_NEAR(BrivoDemarrageIA::progression(r.state), r.progress, 1e-9) << r.name;
        EXPECT_EQ(BrivoDemarrageIA::ligne(r.state, now), r.line) << r.name;
    }

    // The elapsed time moves on each second while running, not after a failure.
    BrivoDemarrageIA card(rows[0].state);
    clock.advance(1000);
    EXPECT_EQ(card.ligneAffichee(), QStringLiteral("Étape 2 sur 5 · 1:08"));
    S failed = rows[0].state;
    failed.echec = true;
    card.setState(failed);
    clock.advance(300);  // the bar moves from 30 % toward 20 % over 600 ms
    EXPECT_LT(card.barreAffichee(), 0.3);
    EXPECT_GT(card.barreAffichee(), 0.2);
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Démarrage : Démarrage"));
    EXPECT_EQ(card.findChild<BrivoChatoie *>(), nullptr);  // the title no longer shimmers
    ASSERT_NE(card.findChild<BrivoOrbeMini *>(), nullptr);
    EXPECT_FALSE(card.findChild<BrivoOrbeMini *>()->anime());
    clock.advance(1000);
    EXPECT_NEAR(card.barreAffichee(), 0.2, 1e-9);
}

TEST_F(AiMarks, Screenshots)
{
    // The orb at fixed times, idle, active and emphasized, light and dark.
    {
        auto page = std::make_unique<QWidget>();
        auto *grid = new QGridLayout(page.get());
        for (int row = 0; row < 2; ++row) {
            auto *half = new test::MarksPage(row == 1);
            auto *line = new QHBoxLayout(half);
            line->setContentsMargins(16, 16, 16, 16);
            for (int i = 0; i < 5; ++i) {
                auto *orb = new BrivoOrb(70, i == 3, i == 4);
                orb->horloge()->stop();
                orb->horloge()->setValue(
                    std::array<double, 5>{0, 2.5, 7.0, 20.0, 41.0}[std::size_t(i)] / 3600.0);
                line->addWidget(orb);
            }
            grid->addWidget(half, row, 0);
        }
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        page->show();
        clock.advance(600);
        test::saveScreenshot(page.get(), QStringLiteral("orbe_ia_temps_fixes"));
    }
    // Mini orbs, the ring, the waiting line and the start-up card.
    for (const bool sombre : {false, true}) {
        auto page = std::make_unique<test::MarksPage>(sombre);
        page->resize(560, 10);
        auto *column = new QVBoxLayout(page.get());
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        auto *minis = new QHBoxLayout;
        minis->setSpacing(14);
        for (double size : {14.0, 18.0, 24.0, 32.0, 48.0})
            minis->addWidget(new BrivoOrbeMini(size), 0, Qt::AlignVCenter);
        minis->addWidget(new BrivoOrbeMini(32, {}, true), 0, Qt::AlignVCenter);
        minis->addWidget(new BrivoAnneauIA(28), 0, Qt::AlignVCenter);
        minis->addStretch();
        column->addLayout(minis);
        const BrivoTokens t = BrivoTokens::fallback(sombre ? Brightness::Dark : Brightness::Light);
        column->addWidget(
            new BrivoAttenteIA(QStringLiteral("Brivo IA prépare ta réponse…"), {}, 18));
        column->addWidget(new BrivoAttenteIA(
            QStringLiteral(
                "Je rassemble les devis de l’année, je compare les montants et je prépare "
                "une synthèse que tu pourras relire avant de l’envoyer à ton comptable."),
            {}, 18));
        using S = BrivoDemarrageIA::State;
        const std::vector<EtapeDemarrageIA> steps{{"Préparation", "fait"},
                                                  {"Dépendances", "fait"},
                                                  {"Base de données", "en_cours"},
                                                  {"Serveur", ""},
                                                  {"Aperçu", ""}};
        column->addWidget(new BrivoDemarrageIA(S{"Installation des dépendances", "npm install",
                                                 steps, 2, clock.now().addSecs(-67), false, ""}));
        std::vector<EtapeDemarrageIA> failedSteps = steps;
        failedSteps[2].etat = QStringLiteral("echec");
        auto *retry = new BrivoButton(
            {QStringLiteral("Relancer"), BrivoButtonVariant::Secondary, BrivoButtonSize::Sm},
            [] {});
        column->addWidget(new BrivoDemarrageIA(S{"Le chantier n’a pas démarré", "", failedSteps, 2,
                                                 clock.now().addSecs(-75), true, ""},
                                               retry));
        column->addStretch();
        page->show();
        page->adjustSize();
        clock.advance(700);
        test::saveScreenshot(page.get(), sombre ? QStringLiteral("marques_ia_sombre")
                                                : QStringLiteral("marques_ia_clair"));
        (void)t;
    }
}
