// Screens left open while the theme changes take the new palette's colours.

#include "design/components/brivo_button.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_date_picker.h"
#include "design/components/brivo_detail_kit.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_list_row.h"
#include "design/components/brivo_list_section.h"
#include "design/components/brivo_menu_bouton.h"
#include "design/components/brivo_offline_banner.h"
#include "design/components/brivo_page.h"
#include "design/components/brivo_sheet.h"
#include "design/components/brivo_spinner.h"
#include "design/components/brivo_states.h"
#include "design/components/brivo_text_label.h"
#include "design/components/feuille_raccourcis.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_host.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"
#include "testing/brivo_test.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace brivo {
namespace {

BrivoTextLabel *labelOf(QWidget *root, const QString &text)
{
    for (auto *l : root->findChildren<BrivoTextLabel *>())
        if (l->text() == text)
            return l;
    return nullptr;
}

// Whether the widget's painted pixels include the colour (anti-aliasing aside).
bool paintsIn(QWidget *widget, const BrivoColor &color, int tolerance = 8)
{
    return test::paintsColour(widget, color.qcolor(), tolerance);
}

TEST(SuiviTheme, OpenScreensTakeTheNewPalette)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    const BrivoTokens clair = BrivoTokens::fallback(Brightness::Light);
    const BrivoTokens sombre = BrivoTokens::fallback(Brightness::Dark);
    ASSERT_NE(clair.text, sombre.text);
    BrivoTheme::instance().setTokens(clair);

    QWidget page;
    page.resize(480, 420);
    auto *column = new QVBoxLayout(&page);
    BrivoEmptyState::Options o;
    o.title = QStringLiteral("Aucun devis");
    o.message = QStringLiteral("Crée ton premier devis.");
    column->addWidget(new BrivoEmptyState(o));
    const BrivoColor propre{1.0, 0.2, 0.4, 0.6};  // a colour of the widget's own, not a role
    column->addWidget(new BrivoTextLabel(QStringLiteral("Propre"), BrivoType(clair).body(propre)));
    page.show();
    test::pumpEvents();

    // Light, then dark, then light again: each switch repaints in the palette now in force.
    for (const BrivoTokens *t : {&sombre, &clair}) {
        BrivoTheme::instance().setTokens(*t);
        test::pumpEvents();
        BrivoTextLabel *titre = labelOf(&page, o.title);
        BrivoTextLabel *message = labelOf(&page, *o.message);
        ASSERT_TRUE(titre && message);
        EXPECT_EQ(titre->textStyle().color, t->text);
        EXPECT_EQ(message->textStyle().color, t->text2);
        EXPECT_TRUE(paintsIn(titre, t->text));
        EXPECT_EQ(labelOf(&page, QStringLiteral("Propre"))->textStyle().color, propre);
    }
    BrivoTheme::instance().setTokens(saved);
}

// Whether pixel, drawn over under, leans from it towards ink (a faint or half-transparent ink).
bool leans(const QColor &pixel, const QColor &under, const QColor &ink)
{
    const double p[3] = {double(pixel.red() - under.red()), double(pixel.green() - under.green()),
                         double(pixel.blue() - under.blue())};
    const double d[3] = {double(ink.red() - under.red()), double(ink.green() - under.green()),
                         double(ink.blue() - under.blue())};
    const double dot = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
    const double np = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    const double nd = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    return np > 0 && nd > 0 && dot > 0.7 * np * nd;
}

// The most inked pixel of the widget is ink at half opacity over the background (its top-left
// pixel).
bool halfInk(QWidget *w, const QColor &ink)
{
    const QImage image = w->grab().toImage();
    const QColor fond = image.pixelColor(0, 0);
    QColor far = fond;
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int e = std::abs(c.red() - fond.red()) + std::abs(c.green() - fond.green())
                          + std::abs(c.blue() - fond.blue());
            if (e > best) {
                best = e;
                far = c;
            }
        }
    return std::abs(2 * far.red() - fond.red() - ink.red())
               + std::abs(2 * far.green() - fond.green() - ink.green())
               + std::abs(2 * far.blue() - fond.blue() - ink.blue())
           <= 24;
}

template <typename W>
W *first(QWidget *root)
{
    return root->findChild<W *>();
}

// One kind of open widget: how to open it in the window, and what it must use and paint in
// the palette t.
struct Cas {
    const char *name;
    std::function<QWidget *(WindowRoot &)> open;
    std::function<void(QWidget *, const BrivoTokens &)> check;
};

// The label showing text in the widget, checked for its colour and its pixels.
void labelIn(QWidget *w, const QString &text, const BrivoColor &color)
{
    BrivoTextLabel *l = labelOf(w, text);
    ASSERT_TRUE(l) << text.toStdString();
    EXPECT_EQ(l->textStyle().color, color) << text.toStdString();
    EXPECT_TRUE(paintsIn(l, color)) << text.toStdString();
}

QWidget *onPage(WindowRoot &root, QWidget *w)
{
    auto *page = new QWidget;
    auto *column = new QVBoxLayout(page);
    column->addWidget(w);
    column->addStretch();
    launch(&root, root.navigator()->push(
                      Route{QStringLiteral("suivi"), [page](const QVariant &) { return page; }}));
    return w;
}

// The top dialog of the window, opened by a task that stays pending while the test looks.
QWidget *dialogOf(WindowRoot &root)
{
    test::pumpEvents();
    for (QWidget *w : root.overlay()->entries())
        if (auto *s = qobject_cast<OverlaySheet *>(w)) {
            s->finishTransition();
            test::pumpEvents();
            return s;
        }
    return nullptr;
}

// The dialogs' tasks, and whether each has ended.
struct Pending {
    QCoro::Task<> task;
    std::shared_ptr<bool> done;
};
std::vector<Pending> pending;

template <typename T>
void keep(QCoro::Task<T> task)
{
    auto done = std::make_shared<bool>(false);
    pending.push_back({[](QCoro::Task<T> t, std::shared_ptr<bool> d) -> QCoro::Task<> {
                           (void)co_await std::move(t);
                           *d = true;
                       }(std::move(task), done),
                       done});
}

TEST(SuiviTheme, EachKindOfOpenWidgetTakesTheNewPalette)
{
    const BrivoTokens saved = BrivoTheme::instance().tokens();
    const BrivoTokens clair = BrivoTokens::fallback(Brightness::Light);
    const BrivoTokens sombre = BrivoTokens::fallback(Brightness::Dark);
    BrivoMotion::setReduced(true);
    const auto texte = [](const char *s) { return QString::fromUtf8(s); };
    const BrivoApiError reseau(0, QStringLiteral("reseau"), QStringLiteral("Pas de réseau"));
    CacheStatus horsLigne{QDateTime::currentDateTime().addSecs(-600), true, reseau};

    const Cas cases[] = {
        {"button with an ink",
         [](WindowRoot &root) {
             BrivoButton::State s{QStringLiteral("Réessayer"), BrivoButtonVariant::Ghost};
             s.ink = BrivoTokens::of(&root).brand;
             return onPage(root, new BrivoButton(s, [] {}));
         },
         [](QWidget *w, const BrivoTokens &t) {
             auto *b = static_cast<BrivoButton *>(w);
             EXPECT_EQ(b->state().ink, t.brand);
             EXPECT_TRUE(paintsIn(b, t.brand));
         }},
        {"offline banner",
         [&](WindowRoot &root) { return onPage(root, new BrivoOfflineBanner(horsLigne, [] {})); },
         [](QWidget *w, const BrivoTokens &t) {
             auto *b = first<BrivoButton>(w);
             ASSERT_TRUE(b);
             EXPECT_EQ(b->state().ink, t.brand);
             EXPECT_TRUE(paintsIn(b, t.brand));
         }},
        {"connection banner, offline",
         [](WindowRoot &root) {
             return onPage(root, new BrivoConnexionBandeau(BrivoConnexionEtat::horsLigne, [] {}));
         },
         [](QWidget *w, const BrivoTokens &t) {
             auto *glyph = first<BrivoSymbol>(w);
             ASSERT_TRUE(glyph);
             EXPECT_TRUE(paintsIn(glyph, t.warning));
             const BrivoTokens autre =
                 BrivoTokens::fallback(t.dark() ? Brightness::Light : Brightness::Dark);
             EXPECT_FALSE(paintsIn(glyph, autre.warning, 0));
             auto *bandeau = static_cast<BrivoConnexionBandeau *>(w);
             EXPECT_EQ(bandeau->retryButton()->state().ink, t.brand);
         }},
        {"connection banner, reconnecting",
         [](WindowRoot &root) {
             return onPage(root, new BrivoConnexionBandeau(BrivoConnexionEtat::reconnexion));
         },
         [](QWidget *w, const BrivoTokens &t) {
             auto *spinner = first<BrivoSpinner>(w);
             ASSERT_TRUE(spinner);
             EXPECT_TRUE(paintsIn(spinner, t.text2, 10));
         }},
        {"alert",
         [](WindowRoot &root) {
             return onPage(root, new BrivoAlert(QStringLiteral("Le devis n’a pas été envoyé."),
                                                BrivoTone::Danger, QStringLiteral("Échec"), [] {}));
         },
         [&](QWidget *w, const BrivoTokens &t) {
             labelIn(w, texte("Échec"), t.tone(BrivoTone::Danger).text);
             labelIn(w, texte("Le devis n’a pas été envoyé."), t.tone(BrivoTone::Danger).text);
             auto symbols = w->findChildren<BrivoSymbol *>();
             ASSERT_EQ(symbols.size(), 2);
             EXPECT_TRUE(paintsIn(symbols[0], t.danger));
             EXPECT_TRUE(halfInk(symbols[1], t.tone(BrivoTone::Danger).text.qcolor()));
         }},
        {"error state",
         [](WindowRoot &root) {
             return onPage(root,
                           brivoErrorState(QStringLiteral("Le serveur ne répond pas."), [] {}));
         },
         [](QWidget *w, const BrivoTokens &t) {
             labelIn(w, texts::kChargementImpossible, t.text);
             labelIn(w, QStringLiteral("Le serveur ne répond pas."), t.text2);
             auto *glyph = first<BrivoGlyphView>(w);
             ASSERT_TRUE(glyph);
             EXPECT_TRUE(paintsIn(glyph, t.text3));
             EXPECT_TRUE(paintsIn(first<BrivoButton>(w), t.brand));
         }},
        {"list row with a title colour, in a section",
         [](WindowRoot &root) {
             BrivoListRow::Options o;
             o.title = QStringLiteral("Créer « Martin »");
             o.subtitle = QStringLiteral("Nouvelle fiche");
             o.titleColor = BrivoTokens::of(&root).brandText;
             return onPage(root,
                           new BrivoSectionListe(QStringLiteral("Fiches"), {new BrivoListRow(o)}));
         },
         [&](QWidget *w, const BrivoTokens &t) {
             labelIn(w, texte("Créer « Martin »"), t.brandText);
             labelIn(w, QStringLiteral("Nouvelle fiche"), t.text3);
             labelIn(w, QStringLiteral("Fiches"), t.text3);
         }},
        {"card",
         [](WindowRoot &root) {
             BrivoCard::Options o;
             o.title = QStringLiteral("Chiffre du mois");
             o.child = new QWidget;
             o.child->setMinimumHeight(40);
             return onPage(root, new BrivoCard(o));
         },
         [](QWidget *w, const BrivoTokens &t) {
             labelIn(w, QStringLiteral("Chiffre du mois"), t.text);
             EXPECT_TRUE(paintsIn(w, t.carte().color, 0));
         }},
        {"page bar",
         [](WindowRoot &root) {
             BrivoPageBarre::Options o;
             o.title = QStringLiteral("Devis");
             o.showBack = false;
             auto *bar = new BrivoPageBarre(o);
             bar->setFixedHeight(bar->preferredHeight());
             return onPage(root, bar);
         },
         [](QWidget *w, const BrivoTokens &t) { labelIn(w, QStringLiteral("Devis"), t.text); }},
        {"sheet header",
         [](WindowRoot &root) {
             return onPage(root, new BrivoEnTeteFeuille(QStringLiteral("Nouveau devis"),
                                                        QStringLiteral("Brouillon"),
                                                        QStringLiteral("crm"), nullptr));
         },
         [](QWidget *w, const BrivoTokens &t) {
             labelIn(w, QStringLiteral("Brouillon"), t.text3);
             EXPECT_TRUE(paintsIn(w, t.brand, 0));
         }},
        {"detail facts and a relative date",
         [](WindowRoot &root) {
             auto *box = new QWidget;
             auto *column = new QVBoxLayout(box);
             BrivoKV::Options kv;
             kv.label = QStringLiteral("Échéance");
             kv.value = QStringLiteral("30 jours");
             column->addWidget(new BrivoKV(kv));
             const BrivoTokens k = BrivoTokens::of(&root);
             column->addWidget(new BrivoDateRelative(QDateTime::currentDateTime().addDays(-2),
                                                     BrivoType(k).body(k.danger)));
             return onPage(root, box);
         },
         [](QWidget *w, const BrivoTokens &t) {
             EXPECT_TRUE(paintsIn(first<BrivoKV>(w), t.text3));
             EXPECT_TRUE(paintsIn(first<BrivoKV>(w), t.text));
             EXPECT_TRUE(paintsIn(first<BrivoDateRelative>(w), t.danger));
         }},
        {"drawn confirmation",
         [](WindowRoot &root) {
             BrivoConfirmOptions o;
             o.title = QStringLiteral("Supprimer la facture ?");
             o.confirmLabel = QStringLiteral("Supprimer");
             o.danger = true;
             keep(brivoConfirm(&root, QStringLiteral("Elle sera retirée."), o));
             return dialogOf(root);
         },
         [](QWidget *w, const BrivoTokens &t) {
             ASSERT_TRUE(w);
             labelIn(w, QStringLiteral("Supprimer la facture ?"), t.text);
             labelIn(w, QStringLiteral("Elle sera retirée."), t.text2);
         }},
        {"drawn action list",
         [](WindowRoot &root) {
             std::vector<BrivoChoixAction> choix{{QStringLiteral("Dupliquer"), 1},
                                                 {QStringLiteral("Archiver"), 2},
                                                 {QStringLiteral("Exporter"), 3},
                                                 {QStringLiteral("Supprimer"), 4, true}};
             keep(brivoFeuilleActions(&root, choix, QStringLiteral("Choisir")));
             return dialogOf(root);
         },
         [](QWidget *w, const BrivoTokens &t) {
             ASSERT_TRUE(w);
             labelIn(w, QStringLiteral("Dupliquer"), t.brandText);
             labelIn(w, QStringLiteral("Supprimer"), t.danger);
             // The rules between the choices lean from the card towards the text colour.
             const QImage image = w->grab().toImage();
             int rules = 0;
             for (QWidget *c : w->findChildren<QWidget *>())
                 if (c->height() == 1 && c->width() > 100) {
                     ++rules;
                     const QPoint at = c->mapTo(w, QPoint(c->width() / 2, 0));
                     const QColor rule = image.pixelColor(at);
                     const QColor card = image.pixelColor(at + QPoint(0, 3));
                     EXPECT_TRUE(leans(rule, card, t.text.qcolor()))
                         << rule.name().toStdString() << " on " << card.name().toStdString();
                 }
             EXPECT_GT(rules, 0);
         }},
        {"shortcuts sheet",
         [](WindowRoot &root) {
             keep(FeuilleRaccourcis::ouvrir(&root));
             return dialogOf(root);
         },
         [](QWidget *w, const BrivoTokens &t) {
             ASSERT_TRUE(w);
             labelIn(w, FeuilleRaccourcis::note(), t.text2);
             labelIn(w, QStringLiteral("Afficher les raccourcis"), t.text);
             auto *touche = first<ToucheClavier>(w);
             ASSERT_TRUE(touche);
             EXPECT_TRUE(paintsIn(touche, t.surface, 0));
             EXPECT_TRUE(paintsIn(touche, t.text2));
         }},
    };

    for (const Cas &c : cases) {
        SCOPED_TRACE(c.name);
        BrivoTheme::instance().setTokens(clair);
        pending.clear();
        {
            WindowRoot root;
            root.resize(640, 480);
            root.show();
            test::pumpEvents();
            QWidget *w = c.open(root);
            test::pumpEvents();
            ASSERT_TRUE(w);
            c.check(w, clair);
            // Light, then dark, then light again: each switch repaints in the palette now in force.
            for (const BrivoTokens *t : {&sombre, &clair}) {
                BrivoTheme::instance().setTokens(*t);
                test::pumpEvents();
                c.check(w, *t);
                if (t == &sombre)
                    test::saveScreenshot(&root,
                                         QStringLiteral("suivi-theme-")
                                             + QString::fromLatin1(c.name)
                                                   .replace(QLatin1Char(' '), QLatin1Char('-'))
                                                   .remove(QLatin1Char(',')));
            }
            for (QWidget *e : root.overlay()->entries())
                if (auto *sheet = qobject_cast<OverlaySheet *>(e))
                    sheet->close();
            EXPECT_TRUE(test::waitUntil([]() {
                return std::all_of(pending.begin(), pending.end(),
                                   [](const Pending &p) { return *p.done; });
            }));
        }
        test::pumpEvents();
        pending.clear();
    }
    BrivoMotion::setReduced(false);
    BrivoTheme::instance().setTokens(saved);
}

}  // namespace
}  // namespace brivo
