#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/brivo_motion.h"

#include "testing/brivo_test.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace brivo;

namespace {

// Paints the page background, as a screen does.
class Page final : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), BrivoTokens::of(this).bg.qcolor());
    }
};

QHBoxLayout *row(QVBoxLayout *column)
{
    auto *r = new QHBoxLayout;
    r->setSpacing(8);
    column->addLayout(r);
    return r;
}

BrivoButton *button(
    const QString &label, BrivoButtonVariant v, std::function<void()> fn = [] {},
    BrivoButtonSize size = BrivoButtonSize::Md)
{
    return new BrivoButton({label, v, size}, std::move(fn));
}

// One screen of buttons, badges, alerts, loading states and the connection banner, drawn with
// the current theme.
std::unique_ptr<QWidget> referenceScreen(const QString &name)
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    auto page = std::make_unique<Page>();
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(14);
    column->addWidget(new BrivoTextLabel(name, BrivoTexte(t).title2()));

    using V = BrivoButtonVariant;
    QHBoxLayout *r = row(column);
    r->addWidget(button(QStringLiteral("Enregistrer"), V::Primary));
    r->addWidget(button(QStringLiteral("Annuler"), V::Secondary));
    r->addWidget(button(QStringLiteral("Plus tard"), V::Ghost));
    r->addWidget(button(QStringLiteral("Supprimer"), V::Danger));
    r->addWidget(button(QStringLiteral("Retirer"), V::DangerGhost));
    r->addWidget(button(QStringLiteral("Valider"), V::Success));
    r->addStretch();

    r = row(column);
    r->addWidget(button(
        QStringLiteral("Petit"), V::Primary, [] {}, BrivoButtonSize::Sm));
    r->addWidget(new BrivoButton(
        {QStringLiteral("Nouveau client"), V::Primary, BrivoButtonSize::Lg, QStringLiteral("crm")},
        [] {}));
    r->addWidget(new BrivoButton({QString(),
                                  V::Secondary,
                                  BrivoButtonSize::Md,
                                  QStringLiteral("settings"),
                                  {},
                                  false,
                                  false,
                                  QStringLiteral("Réglages")},
                                 [] {}));
    r->addWidget(new BrivoButton(
        {QStringLiteral("Envoi…"), V::Primary, BrivoButtonSize::Md, {}, {}, true}, [] {}));
    r->addWidget(new BrivoButton({QStringLiteral("Indisponible"), V::Primary}, nullptr));
    r->addStretch();

    r = row(column);
    r->addWidget(new BrivoBadge(QStringLiteral("Brouillon"), BrivoTone::Neutral));
    r->addWidget(new BrivoBadge(QStringLiteral("Envoyée"), BrivoTone::Primary));
    r->addWidget(new BrivoBadge(QStringLiteral("Payée"), BrivoTone::Success, BrivoSymbole::Check));
    r->addWidget(new BrivoBadge(QStringLiteral("En retard"), BrivoTone::Warning));
    r->addWidget(new BrivoBadge(QStringLiteral("Annulée"), BrivoTone::Danger));
    r->addWidget(new BrivoBadge(QStringLiteral("CRM"), BrivoTone::Neutral, {},
                                BrivoColor::argb(0xFF2A9D8F)));
    r->addWidget(new BrivoCountBadge(7));
    r->addWidget(new BrivoCountBadge(2500));
    r->addStretch();

    column->addWidget(
        new BrivoAlert(QStringLiteral("La facture F-2025-014 a été envoyée à ton client."),
                       BrivoTone::Success, QStringLiteral("Facture envoyée"), [] {}));
    column->addWidget(new BrivoAlert(QStringLiteral("Ton abonnement se termine dans 3 jours."),
                                     BrivoTone::Warning, {}, {},
                                     button(QStringLiteral("Renouveler"), V::Secondary)));
    column->addWidget(new BrivoAlert(QStringLiteral("Le paiement a été refusé par la banque."),
                                     BrivoTone::Danger));
    column->addWidget(new BrivoAlert(QStringLiteral("Les numéros de facture se suivent sans trou."),
                                     BrivoTone::Primary));

    r = row(column);
    r->addWidget(BrivoSquelette::liste(3, true), 1);
    auto *spinners = new QVBoxLayout;
    auto *spinner = new BrivoSpinner;
    spinner->setFixedSize(24, 24);
    spinners->addWidget(spinner);
    auto *ring = new BrivoSpinner(0.4);
    ring->setFixedSize(28, 28);
    spinners->addWidget(ring);
    spinners->addStretch();
    r->addLayout(spinners);

    column->addWidget(new BrivoConnexionBandeau(BrivoConnexionEtat::reconnexion));
    column->addWidget(new BrivoConnexionBandeau(BrivoConnexionEtat::horsLigne, [] {}));
    column->addStretch();
    page->resize(760, 940);
    return page;
}

class Components : public ::testing::Test {
protected:
    void SetUp() override { saved_ = BrivoTheme::instance().tokens(); }
    void TearDown() override
    {
        BrivoTheme::instance().setTokens(saved_);
        BrivoMotion::setReduced(false);
    }
    BrivoTokens saved_;
};

}  // namespace

TEST_F(Components, ReferenceScreenInTheFourPalettes)
{
    struct Palette {
        const char *name;
        Brightness brightness;
        bool contrast;
    };
    const Palette palettes[] = {{"reference-clair", Brightness::Light, false},
                                {"reference-sombre", Brightness::Dark, false},
                                {"reference-clair-contraste", Brightness::Light, true},
                                {"reference-sombre-contraste", Brightness::Dark, true}};
    BrivoMotion::setReduced(true);  // still frames
    for (const Palette &p : palettes) {
        BrivoTheme::instance().setTokens(BrivoTokens::fallback(p.brightness, p.contrast));
        auto screen = referenceScreen(QString::fromLatin1(p.name));
        screen->show();
        test::pumpEvents();
        const QImage shot(test::saveScreenshot(screen.get(), QString::fromLatin1(p.name)));
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.pixelColor(4, 4), BrivoTheme::instance().tokens().bg.qcolor()) << p.name;
    }
}

TEST_F(Components, ButtonsReactOnlyWhenEnabled)
{
    int presses = 0;
    auto count = [&presses]() { ++presses; };
    BrivoButton enabled({QStringLiteral("OK")}, count);
    BrivoButton disabled({QStringLiteral("OK")}, nullptr);
    BrivoButton loading(
        {QStringLiteral("OK"), BrivoButtonVariant::Primary, BrivoButtonSize::Md, {}, {}, true},
        count);
    // Half opacity when disabled: the primary fill shows faded over white.
    const BrivoTokens t = BrivoTheme::instance().tokens();
    auto centreOf = [](BrivoButton &b) {
        b.resize(b.sizeHint());
        QImage img(b.size(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        b.render(&img);
        return img.pixelColor(5, b.height() / 2);  // inside the pill, before the label
    };
    EXPECT_EQ(centreOf(enabled), t.brand.qcolor());
    EXPECT_GT(centreOf(disabled).lightness(), t.brand.qcolor().lightness() + 40);
    EXPECT_EQ(centreOf(loading), t.brand.qcolor());

    for (BrivoButton *b : {&enabled, &disabled, &loading}) {
        b->resize(b->sizeHint());
        test::click(b);
    }
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(disabled.isActive());
    EXPECT_FALSE(loading.isActive());

    // Icon-only md is a 28 circle; the tooltip is its accessible name.
    BrivoButton icon({QString(),
                      BrivoButtonVariant::Secondary,
                      BrivoButtonSize::Md,
                      QStringLiteral("settings"),
                      {},
                      false,
                      false,
                      QStringLiteral("Réglages")},
                     count);
    EXPECT_EQ(icon.sizeHint(), QSize(28, 28));
    EXPECT_EQ(icon.accessibleName(), QStringLiteral("Réglages"));
    EXPECT_EQ(BrivoButton::metrics(BrivoButtonSize::Sm).height, 22);
    EXPECT_DOUBLE_EQ(BrivoType(t).body(std::nullopt, 0.8).size, 11.0);

    // Space on a focused button presses it.
    test::pressKey(&enabled, Qt::Key_Space);
    EXPECT_EQ(presses, 2);
}

TEST_F(Components, BadgesAndAlertsTakeTheirColoursFromTheTokens)
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    struct Row {
        int count;
        QString text;
    };
    for (const Row &r : {Row{0, ""}, Row{99, "99"}, Row{100, "99+"}, Row{2500, "99+"}})
        EXPECT_EQ(BrivoCountBadge::text(r.count), r.text);
    EXPECT_EQ(BrivoCountBadge(0).sizeHint(), QSize(0, 0));
    EXPECT_EQ(BrivoCountBadge(3).sizeHint().height(), 18);

    const BrivoColor teal = BrivoColor::argb(0xFF2A9D8F);
    const auto [bg, fg] = BrivoBadge(QStringLiteral("CRM"), BrivoTone::Neutral, {}, teal).colours();
    EXPECT_EQ(bg, colorMix(teal, t.surface, 14));
    EXPECT_EQ(fg, colorMix(teal, t.text, 82));
    EXPECT_EQ(BrivoBadge(QStringLiteral("x"), BrivoTone::Warning).colours().first, t.warningTint);

    BrivoAlert danger(QStringLiteral("Refusé"), BrivoTone::Danger);
    EXPECT_EQ(BrivoAlert::glyphFor(BrivoTone::Danger), BrivoSymbole::ExclamationCercle);
    EXPECT_EQ(danger.borderColour(), t.danger.withAlpha(t.danger.a * 0.35));
    EXPECT_EQ(BrivoAlert(QStringLiteral("i"), BrivoTone::Primary).borderColour(), t.brandLine);

    int closed = 0;
    BrivoAlert closable(QStringLiteral("Message"), BrivoTone::Neutral, QStringLiteral("Titre"),
                        [&closed]() { ++closed; });
    closable.resize(320, 80);
    closable.show();
    test::pumpEvents();
    auto *cross = closable.findChildren<BrivoSymbol *>().last();
    test::click(&closable, cross->geometry().center());
    EXPECT_EQ(closed, 1);
}

TEST_F(Components, LoadingStates)
{
    struct Row {
        double w, h, radius;
    };
    for (const Row &r : {Row{14, 14, 7}, Row{11, 11, 6}, Row{INFINITY, INFINITY, 10}})
        EXPECT_DOUBLE_EQ(BrivoSpinner::radiusFor(r.w, r.h), r.radius);

    BrivoMotion::setReduced(true);
    BrivoSquelette still(100, 20);
    EXPECT_FALSE(still.isBreathing());
    EXPECT_DOUBLE_EQ(still.opacity(), 0.775);
    BrivoMotion::setReduced(false);
    EXPECT_TRUE(still.isBreathing());

    std::unique_ptr<QWidget> list(BrivoSquelette::liste(4, false));
    std::vector<int> widths;
    for (auto *s : list->findChildren<BrivoSquelette *>())
        widths.push_back(s->width());
    EXPECT_EQ(widths, (std::vector<int>{120, 180, 157, 233, 194, 206, 141, 259}));
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Chargement"));
    std::unique_ptr<QWidget> empty(BrivoSquelette::liste(0));
    EXPECT_TRUE(empty->findChildren<BrivoSquelette *>().isEmpty());

    int retries = 0;
    BrivoConnexionBandeau banner(BrivoConnexionEtat::horsLigne, [&retries]() { ++retries; });
    EXPECT_EQ(banner.texte(), QStringLiteral("Hors ligne"));
    ASSERT_NE(banner.retryButton(), nullptr);
    banner.retryButton()->resize(80, 36);
    test::click(banner.retryButton());
    EXPECT_EQ(retries, 1);
    banner.setEtat(BrivoConnexionEtat::reconnexion);
    EXPECT_EQ(banner.texte(), QStringLiteral("Reconnexion…"));
    EXPECT_EQ(banner.retryButton(), nullptr);
    EXPECT_EQ(banner.findChildren<BrivoSpinner *>().size(), 1);
    banner.setEtat(BrivoConnexionEtat::connecte);
    EXPECT_EQ(banner.maximumHeight(), 0);
    BrivoConnexionBandeau noRetry(BrivoConnexionEtat::horsLigne);
    EXPECT_FALSE(noRetry.retryButton()->isActive());
}

TEST_F(Components, IconsAndGlass)
{
    EXPECT_EQ(BrivoIcon::count(), 59);
    EXPECT_EQ(BrivoIcon::path(QStringLiteral("copier")),
              BrivoIcon::path(QStringLiteral("dashboard")));
    EXPECT_EQ(BrivoIcon::path(QStringLiteral("mail")),
              BrivoIcon::path(QStringLiteral("mail_client")));
    EXPECT_EQ(BrivoIcon::path(QStringLiteral("dev")),
              BrivoIcon::path(QStringLiteral("saas_developpement")));
    const QImage drawn = BrivoIcon::render(BrivoIcon::path(QStringLiteral("chat")), 48, kBlack);
    int painted = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x)
            if (drawn.pixelColor(x, y).alpha() > 0) {
                ++painted;
                EXPECT_EQ(drawn.pixelColor(x, y).rgb(), QColor(Qt::black).rgb());
            }
    EXPECT_GT(painted, 200);

    // Plain glass under high contrast: field background and the strong line.
    const BrivoTokens hc = BrivoTokens::fallback(Brightness::Light, true);
    QImage img(100, 60, QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    {
        QPainter p(&img);
        BrivoGlass::paint(p, QRectF(0, 0, 100, 60), 14, hc, false, false);
    }
    EXPECT_EQ(img.pixelColor(50, 30), hc.fieldBg().qcolor());
    EXPECT_EQ(img.pixelColor(50, 0), hc.line2.qcolor());

    const BrivoTokens light = BrivoTokens::fallback(Brightness::Light);
    EXPECT_NEAR(BrivoGlass::fond(light, true).a, 0.9, 1e-12);
    EXPECT_EQ(BrivoGlass::fond(BrivoTokens::fallback(Brightness::Dark)).a, 0.64);
    BrivoGlassBar bar;
    bar.resize(200, 40);
    bar.setOpacity(0);
    const QImage clear = bar.grab().toImage();
    EXPECT_EQ(clear.pixelColor(100, 39), light.bg.qcolor());
}
