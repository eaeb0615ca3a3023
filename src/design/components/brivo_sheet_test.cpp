#include "design/components/brivo_sheet.h"
#include "design/components/brivo_confirm.h"
#include "design/components/brivo_text_label.h"

#include "core/channels/binary_messenger.h"
#include "core/channels/fake_method_handler.h"
#include "core/services/clock.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/brivo_motion.h"
#include "design/kit/brivo_plateforme.h"
#include "design/kit/navigator.h"
#include "design/kit/overlay_sheet.h"
#include "design/kit/screen_task.h"
#include "design/kit/window_root.h"

#include "testing/brivo_test.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace brivo;

namespace {

using V = BrivoButtonVariant;

template <typename T>
struct Watched {
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
    QCoro::Task<> task;
};

template <typename T>
Watched<T> watch(QCoro::Task<T> t)
{
    Watched<T> w;
    w.task = [](QCoro::Task<T> inner, std::shared_ptr<std::optional<T>> out) -> QCoro::Task<> {
        out->emplace(co_await std::move(inner));
    }(std::move(t), w.value);
    return w;
}

QStringList labels(const std::vector<BrivoSheetAction> &actions)
{
    QStringList out;
    for (const BrivoSheetAction &a : actions)
        out << a.label;
    return out;
}

// A page with colour in it, so that the glass over it shows its blur.
QWidget *page()
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(40, 30, 40, 30);
    const BrivoTone tones[] = {BrivoTone::Primary, BrivoTone::Success, BrivoTone::Warning,
                               BrivoTone::Danger, BrivoTone::Neutral};
    for (BrivoTone tone : tones)
        l->addWidget(new BrivoAlert(QStringLiteral("Une ligne de la page, sous la feuille."), tone,
                                    QStringLiteral("Accueil")));
    l->addStretch();
    return w;
}

class SheetTest : public ::testing::Test {
public:
    void SetUp() override
    {
        BrivoMotion::setReduced(true);
        root = std::make_unique<WindowRoot>();
        root->resize(820, 560);
        launch(nullptr, root->navigator()->push(Route{QStringLiteral("accueil"),
                                                      [](const QVariant &) { return page(); }}));
        root->show();
        test::pumpEvents();
    }
    void TearDown() override
    {
        root.reset();
        test::pumpEvents();
        BrivoMotion::setReduced(false);
        AlerteMac::setSilencieux(std::nullopt);
        BrivoHaptique::setObserver(nullptr);
    }
    // Open dialogs of the overlay, bottom to top.
    std::vector<OverlaySheet *> dialogs() const
    {
        std::vector<OverlaySheet *> out;
        for (QWidget *w : root->overlay()->entries())
            if (auto *s = qobject_cast<OverlaySheet *>(w); s && !s->isClosing())
                out.push_back(s);
        return out;
    }
    BrivoButton *buttonLabelled(const QString &label) const
    {
        const auto top = dialogs();
        if (top.empty())
            return nullptr;
        for (BrivoButton *b : top.back()->findChildren<BrivoButton *>())
            if (b->state().label == label)
                return b;
        return nullptr;
    }
    void press(const QString &label) const
    {
        BrivoButton *b = buttonLabelled(label);
        ASSERT_NE(b, nullptr) << label.toStdString();
        test::click(b);
    }
    // Ends every running entrance or exit, closing ones included.
    void settle() const
    {
        for (QWidget *w : root->overlay()->entries())
            if (auto *s = qobject_cast<OverlaySheet *>(w))
                s->finishTransition();
        test::pumpEvents();
    }
    std::unique_ptr<WindowRoot> root;
};

QWidget *form(BrivoSheet &)
{
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new BrivoTextLabel(QStringLiteral("Raison sociale"),
                                    BrivoType(BrivoTheme::instance().tokens()).body()));
    auto *edit = new QLineEdit(QStringLiteral("Atelier Martin"));
    l->addWidget(edit);
    return w;
}

}  // namespace

TEST(BrivoSheetFooter, OrdersTheFooterTheDesktopWay)
{
    int callerCancel = 0;
    auto noop = [](BrivoSheet &) {};
    struct Row {
        std::vector<BrivoSheetAction> actions;
        std::optional<BrivoSheetAction> terminer;
        QStringList footer;
    };
    const Row rows[] = {
        {{}, {}, {"Annuler"}},
        {{{"Annuler", [&callerCancel](BrivoSheet &) { ++callerCancel; }, V::Secondary},
          {"Enregistrer", noop, V::Primary}},
         {},
         {"Annuler", "Enregistrer"}},
        {{{"Supprimer", noop, V::Danger},
          {"Fermer", noop, V::Secondary},
          {"Exporter", noop, V::Ghost}},
         {},
         {"Exporter", "Fermer", "Supprimer"}},
        {{{"OK, compris", noop, V::Secondary}}, {}, {"OK, compris"}},
        {{{"OK", noop, V::Primary}}, {}, {"Annuler", "OK"}},
        {{{"Dupliquer", noop, V::Ghost}},
         BrivoSheetAction{"Terminer", noop, V::Primary},
         {"Dupliquer", "Annuler", "Terminer"}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(labels(disposerPied(r.actions, r.terminer).pied), r.footer)
            << r.footer.join(',').toStdString();

    // The paired "Annuler" runs the caller's own callback.
    const BrivoDisposition paired = disposerPied(rows[1].actions, {});
    BrivoSheet dummy(nullptr, {});
    paired.pied.front().onPressed(dummy);
    EXPECT_EQ(callerCancel, 1);
}

TEST_F(SheetTest, DismissalsCompleteWithNothing)
{
    struct Row {
        const char *name;
        std::function<void(SheetTest &)> act;
    };
    const Row rows[] = {
        {"Escape", [](SheetTest &t) { test::pressKey(t.dialogs().back(), Qt::Key_Escape); }},
        {"veil", [](SheetTest &t) { test::click(t.dialogs().back(), QPoint(8, 540)); }},
        {"Annuler", [](SheetTest &t) { t.press(QStringLiteral("Annuler")); }},
    };
    for (const Row &r : rows) {
        BrivoSheetOptions o;
        o.title = QStringLiteral("Nouveau client");
        o.actions = {{QStringLiteral("Enregistrer"),
                      [](BrivoSheet &s) { s.close(QStringLiteral("enregistré")); }, V::Primary}};
        auto watched = watch(showBrivoSheet(root.get(), form, o));
        settle();
        ASSERT_EQ(dialogs().size(), 1u) << r.name;
        r.act(*this);
        ASSERT_TRUE(test::waitUntil([&]() { return watched.value->has_value(); })) << r.name;
        EXPECT_FALSE(watched.value->value().isValid()) << r.name;
    }
    BrivoSheetOptions o;
    o.actions = {{QStringLiteral("Enregistrer"),
                  [](BrivoSheet &s) { s.close(QStringLiteral("enregistré")); }, V::Primary}};
    auto saved = watch(showBrivoSheet(root.get(), form, o));
    settle();
    press(QStringLiteral("Enregistrer"));
    ASSERT_TRUE(test::waitUntil([&]() { return saved.value->has_value(); }));
    EXPECT_EQ(saved.value->value().toString(), QStringLiteral("enregistré"));
}

TEST_F(SheetTest, UnsavedInputAsksBeforeClosing)
{
    bool modified = true;
    BrivoSheetOptions o;
    o.title = QStringLiteral("Modifier la fiche");
    o.subtitle = QStringLiteral("Atelier Martin");
    o.icon = QStringLiteral("contacts");
    o.estModifie = [&modified]() { return modified; };
    o.actions = {{QStringLiteral("Annuler"), [](BrivoSheet &s) { s.pop(); }, V::Secondary},
                 {QStringLiteral("Enregistrer"), [](BrivoSheet &s) { s.close(true); }, V::Primary}};
    auto watched = watch(showBrivoSheet(root.get(), form, o));
    settle();
    EXPECT_TRUE(BrivoGardeSaisie::modifiee());
    test::saveScreenshot(root.get(), QStringLiteral("sheet-footer"));

    // Escape asks; a second Escape while asking does not stack another question.
    test::pressKey(dialogs().back(), Qt::Key_Escape);
    settle();
    ASSERT_EQ(dialogs().size(), 2u);
    test::pressKey(dialogs().front(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(dialogs().size(), 2u);
    test::saveScreenshot(root.get(), QStringLiteral("confirm-abandon"));
    press(QStringLiteral("Continuer l’édition"));
    settle();
    ASSERT_EQ(dialogs().size(), 1u);
    EXPECT_FALSE(watched.value->has_value());

    // The veil asks too; "Abandonner" closes with nothing.
    test::click(dialogs().back(), QPoint(8, 540));
    settle();
    ASSERT_EQ(dialogs().size(), 2u);
    press(QStringLiteral("Abandonner"));
    ASSERT_TRUE(test::waitUntil([&]() { return watched.value->has_value(); }));
    EXPECT_FALSE(watched.value->value().isValid());
    test::pumpEvents();
    EXPECT_FALSE(BrivoGardeSaisie::modifiee());

    // Without unsaved input "Annuler" closes at once.
    modified = false;
    auto clean = watch(showBrivoSheet(root.get(), form, o));
    settle();
    press(QStringLiteral("Annuler"));
    ASSERT_TRUE(test::waitUntil([&]() { return clean.value->has_value(); }));
}

TEST(BrivoGardeSaisie, AThrowingTestCountsAsNoInput)
{
    int owner = 0;
    BrivoGardeSaisie::poser(&owner, []() -> bool { throw std::runtime_error("boom"); });
    EXPECT_FALSE(BrivoGardeSaisie::modifiee());
    int other = 0;
    BrivoGardeSaisie::poser(&other, []() { return true; });
    EXPECT_TRUE(BrivoGardeSaisie::modifiee());
    BrivoGardeSaisie::retirer(&other);
    BrivoGardeSaisie::retirer(&owner);
    EXPECT_FALSE(BrivoGardeSaisie::modifiee());
}

TEST_F(SheetTest, DrawnConfirmationAnswers)
{
    struct Row {
        const char *name;
        bool danger;
        int key;  // 0: press a button
        QString button;
        bool want;
    };
    const Row rows[] = {
        {"Return, plain", false, Qt::Key_Return, {}, true},
        {"Return, destructive", true, Qt::Key_Return, {}, false},
        {"Escape", false, Qt::Key_Escape, {}, false},
        {"confirm button", true, 0, QStringLiteral("Supprimer"), true},
        {"cancel button", true, 0, QStringLiteral("Annuler"), false},
    };
    std::vector<QString> cues;
    BrivoHaptique::setObserver([&cues](const QString &cue) { cues.push_back(cue); });
    for (const Row &r : rows) {
        BrivoConfirmOptions o;
        o.title = QStringLiteral("Supprimer la facture ?");
        o.confirmLabel = QStringLiteral("Supprimer");
        o.danger = r.danger;
        auto watched = watch(brivoConfirm(root.get(), QStringLiteral("Elle sera retirée."), o));
        settle();
        ASSERT_EQ(dialogs().size(), 1u) << r.name;
        test::click(dialogs().back(), QPoint(8, 540));  // the veil does not answer
        settle();
        EXPECT_FALSE(watched.value->has_value()) << r.name;
        if (r.key)
            test::pressKey(dialogs().back(), r.key);
        else
            press(r.button);
        ASSERT_TRUE(test::waitUntil([&]() { return watched.value->has_value(); })) << r.name;
        EXPECT_EQ(watched.value->value(), r.want) << r.name;
    }
    EXPECT_EQ(std::count(cues.begin(), cues.end(), QStringLiteral("alerte")), 3);

    EXPECT_TRUE(boutonsEmpiles(QString(15, QLatin1Char('x')), QString(12, QLatin1Char('y'))));
    EXPECT_FALSE(boutonsEmpiles(QString(14, QLatin1Char('x')), QString(12, QLatin1Char('y'))));
}

// The native alert is asked first over "brivo/mac"; its index is the answer.
TEST_F(SheetTest, NativeAlertOverTheChannel)
{
    LocalMessengerPair pair;
    FakeMethodHandler shell(&pair.runnerEnd(), QStringLiteral("brivo/mac"));
    BrivoPlateforme::setMessenger(&pair.appEnd());
    AlerteMac::setSilencieux(false);

    // Answers in the order of the calls below.
    shell.answer(QStringLiteral("alerte"), 1)
        .answer(QStringLiteral("alerte"), 1)
        .answer(QStringLiteral("alerte"), 3)
        .answer(QStringLiteral("alerte"), -1);
    BrivoConfirmOptions o;
    o.danger = true;
    EXPECT_FALSE(test::runTask(brivoConfirm(root.get(), QStringLiteral("Sûr ?"), o)));
    const MethodCall call = shell.calls().back();
    const ChannelMap &args = call.arguments.toMap();
    EXPECT_EQ(args.value(QStringLiteral("destructif")).toInt(), 0);
    EXPECT_EQ(args.value(QStringLiteral("annuler")).toInt(), 1);
    EXPECT_EQ(args.value(QStringLiteral("critique")).toBool(true), false);
    EXPECT_TRUE(dialogs().empty());

    // Three choices go native: [A, B, C, "Annuler"], destructive 1, cancel 3.
    std::vector<BrivoChoixAction> three{
        {QStringLiteral("A"), 1}, {QStringLiteral("B"), 2, true}, {QStringLiteral("C"), 3}};
    EXPECT_EQ(test::runTask(brivoFeuilleActions(root.get(), three, QStringLiteral("Choisir"))),
              QVariant(2));
    const ChannelMap &list = shell.calls().back().arguments.toMap();
    EXPECT_EQ(list.value(QStringLiteral("boutons")).toList().size(), 4u);
    EXPECT_EQ(list.value(QStringLiteral("destructif")).toInt(), 1);
    EXPECT_EQ(list.value(QStringLiteral("annuler")).toInt(), 3);
    EXPECT_FALSE(
        test::runTask(brivoFeuilleActions(root.get(), three, QStringLiteral("Choisir"))).isValid());

    // Four choices are drawn without asking the shell; -1 from the shell draws the alert.
    shell.clearCalls();
    auto four = three;
    four.push_back({QStringLiteral("D"), 4});
    auto drawn =
        watch(brivoFeuilleActions(root.get(), four, QStringLiteral("Choisir"),
                                  QStringLiteral("Annuler"), QStringLiteral("Une seule.")));
    settle();
    EXPECT_TRUE(shell.calls().empty());
    ASSERT_EQ(dialogs().size(), 1u);
    test::saveScreenshot(root.get(), QStringLiteral("action-list"));
    test::pressKey(dialogs().back(), Qt::Key_Period, Qt::ControlModifier);
    ASSERT_TRUE(test::waitUntil([&]() { return drawn.value->has_value(); }));
    EXPECT_FALSE(drawn.value->value().isValid());

    auto fallback = watch(brivoConfirm(root.get(), QStringLiteral("Sûr ?")));
    ASSERT_TRUE(test::waitUntil([&]() { return !dialogs().empty(); }));
    BrivoPlateforme::setMessenger(nullptr);
    settle();
    press(QStringLiteral("Confirmer"));
    ASSERT_TRUE(test::waitUntil([&]() { return fallback.value->has_value(); }));
    EXPECT_TRUE(fallback.value->value());
}

TEST(BrivoBulleAncree, PlacesNextToItsAnchor)
{
    const QSize area(800, 600);
    const QSize child(200, 100);
    EXPECT_EQ(placerBulle(QRect(300, 100, 40, 20), area, 0, 0, child), QRect(220, 128, 200, 100));
    // Near the bottom: above the anchor.
    EXPECT_EQ(placerBulle(QRect(300, 540, 40, 20), area, 0, 0, child).top(), 540 - 8 - 100);
    // At the left edge: 16 from it.
    EXPECT_EQ(placerBulle(QRect(0, 100, 20, 20), area, 0, 0, child).left(), 16);
    EXPECT_EQ(contraintesBulle(900, area, 20, 10), QSize(768, 546));
}

// A bare sheet's own footer gets "Annuler" when it has no way out, and only then.
TEST_F(SheetTest, BareSheetFooterGetsAWayOut)
{
    for (bool withWayOut : {false, true}) {
        BrivoSheetOptions o;
        o.bare = true;
        auto watched = watch(showBrivoSheet(
            root.get(),
            [withWayOut](BrivoSheet &sheet) -> QWidget * {
                std::vector<BrivoButton *> footer;
                if (withWayOut)
                    footer.push_back(
                        new BrivoButton({QStringLiteral("Plus tard"), V::Ghost}, [] {}));
                footer.push_back(new BrivoButton({QStringLiteral("Activer")}, [] {}));
                return new BrivoSheetBody(new QLabel(QStringLiteral("Contenu")), footer, false,
                                          QMargins(20, 16, 20, 12), &sheet);
            },
            o));
        settle();
        QStringList shown;
        for (BrivoButton *b : dialogs().back()->findChildren<BrivoButton *>())
            shown << b->state().label;
        EXPECT_EQ(shown, withWayOut ? QStringList({"Plus tard", "Activer"})
                                    : QStringList({"Annuler", "Activer"}));
        test::pressKey(dialogs().back(), Qt::Key_Escape);
        ASSERT_TRUE(test::waitUntil([&]() { return watched.value->has_value(); }));
    }
}

TEST_F(SheetTest, LongSubtitleWrapsAndShortOneKeepsItsLine)
{
    const struct {
        const char *nom;
        QString subtitle;
        bool wraps;
    } cases[] = {
        {"short", QStringLiteral("Fiche client"), false},
        {"long",
         QStringLiteral("La session de cet appareil sur atelier-moreau.brivo-demo.fr a pris fin. "
                        "Tu restes dans Groupe Durand et associés en attendant."),
         true},
        {"endless", QStringLiteral("Une phrase qui ne finit pas ").repeated(30), true},
    };
    for (const auto &c : cases) {
        BrivoSheetOptions o;
        o.title = QStringLiteral("Reconnexion");
        o.subtitle = c.subtitle;
        o.icon = QStringLiteral("person");
        o.actions = {{QStringLiteral("Se reconnecter"), [](BrivoSheet &s) { s.close(true); }}};
        auto watched = watch(showBrivoSheet(root.get(), form, o));
        settle();
        auto *sheet = dialogs().back()->findChild<BrivoSheet *>();
        ASSERT_NE(sheet, nullptr) << c.nom;
        BrivoEnTeteFeuille *header = sheet->enTete();
        BrivoTextLabel *sub = nullptr;
        for (auto *l : header->findChildren<BrivoTextLabel *>())
            if (l->text() == c.subtitle)
                sub = l;
        ASSERT_NE(sub, nullptr) << c.nom;
        const int line = int(std::ceil(sub->textStyle().lineHeight()));
        if (c.wraps) {
            // Several lines, at most three, all inside the header and the sheet's width.
            EXPECT_GT(sub->height(), line) << c.nom;
            EXPECT_LE(sub->height(), 3 * line) << c.nom;
            EXPECT_GE(sub->height(), sub->heightForWidth(sub->width())) << c.nom;
            EXPECT_LE(sub->mapTo(sheet, QPoint(sub->width(), sub->height())).x(), sheet->width())
                << c.nom;
            EXPECT_LE(sub->geometry().bottom(), header->contentsRect().bottom()) << c.nom;
        } else {
            EXPECT_EQ(sub->height(), line) << c.nom;
            EXPECT_EQ(header->height(), header->sizeHint().height()) << c.nom;
        }
        // The sheet grows with its header: the buttons stay whole inside it.
        BrivoButton *b = buttonLabelled(QStringLiteral("Se reconnecter"));
        ASSERT_NE(b, nullptr) << c.nom;
        EXPECT_LE(b->mapTo(sheet, QPoint(0, b->height())).y(), sheet->height()) << c.nom;
        press(QStringLiteral("Se reconnecter"));
        ASSERT_TRUE(test::waitUntil([&]() { return watched.value->has_value(); })) << c.nom;
    }
}

TEST_F(SheetTest, SheetWithoutContentPutsItsButtonsRightUnderTheHeader)
{
    BrivoSheetOptions o;
    o.title = QStringLiteral("Atelier Moreau est relié");
    o.subtitle = QStringLiteral("Ses notifications arrivent dès maintenant.");
    o.icon = QStringLiteral("check");
    o.actions = {{QStringLiteral("Ouvrir"), [](BrivoSheet &s) { s.close(true); }},
                 {QStringLiteral("Plus tard"), [](BrivoSheet &s) { s.close(false); }, V::Ghost}};
    auto watched = watch(showBrivoSheet(root.get(), {}, o));
    settle();
    auto *sheet = dialogs().back()->findChild<BrivoSheet *>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->content(), nullptr);
    BrivoButton *b = buttonLabelled(QStringLiteral("Ouvrir"));
    ASSERT_NE(b, nullptr);
    // Header, its hairline, then the bar's own 10-point margin: no empty band.
    const int sousEnTete = sheet->enTete()->mapTo(sheet, QPoint(0, sheet->enTete()->height())).y();
    EXPECT_LE(b->mapTo(sheet, QPoint(0, 0)).y() - sousEnTete, 1 + 10);
    EXPECT_LE(b->mapTo(sheet, QPoint(0, b->height())).y(), sheet->height());
    press(QStringLiteral("Ouvrir"));
    ASSERT_TRUE(test::waitUntil([&]() { return watched.value->has_value(); }));
    EXPECT_EQ(**watched.value, QVariant(true));
}

TEST(BrivoEnTeteFeuille, SpacingChangesAnimateOn220Ms)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    for (const bool reduced : {false, true}) {
        BrivoMotion::setReduced(reduced);
        BrivoEnTeteFeuille header(QStringLiteral("Nouveau contact"), QStringLiteral("Fiche client"),
                                  QStringLiteral("person"), nullptr);
        ASSERT_NE(header.tuile(), nullptr);
        EXPECT_EQ(header.marges(), QMargins(20, 14, 8, 14));
        header.setMarges(QMargins(20, 24, 8, 24));
        if (!reduced) {
            EXPECT_EQ(header.marges().top(), 14);
            clock.advance(110);
            EXPECT_GT(header.marges().top(), 14);
            EXPECT_LT(header.marges().top(), 24);
            EXPECT_EQ(header.layout()->contentsMargins(), header.marges());
            clock.advance(110);
        }
        EXPECT_EQ(header.marges(), QMargins(20, 24, 8, 24));
        EXPECT_EQ(header.layout()->contentsMargins(), QMargins(20, 24, 8, 24));
    }
    BrivoMotion::setReduced(false);
    Clock::setInstance(nullptr);
}

TEST(LibererApresFeuille, DeletesOneSecondLaterAndSchedulesNothingForNone)
{
    FakeClock clock;
    Clock::setInstance(&clock);
    libererApresFeuille({});
    EXPECT_EQ(clock.pendingCount(), 0u);
    QPointer<QObject> controller(new QObject);
    libererApresFeuille({controller});
    clock.advance(999);
    EXPECT_FALSE(controller.isNull());
    clock.advance(1);
    EXPECT_TRUE(controller.isNull());
    Clock::setInstance(nullptr);
}
