#include "design/kit/brivo_raccourcis.h"

#include "design/kit/brivo_motion.h"
#include "design/kit/navigator.h"
#include "design/kit/screen_task.h"
#include "testing/brivo_test.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brivo;

TEST(Raccourcis, KeyLabelsUseThePlatformModifiersAndFrenchKeyNames)
{
    struct Case {
        QKeyCombination keys;
        const char *expected;
    };
    // On this platform the modifiers read Ctrl+, Shift+, Alt+, Meta+ (macOS would show ⌘⇧⌥⌃).
    const Case cases[] = {
        {Qt::CTRL | Qt::Key_K, "Ctrl+K"},
        {Qt::CTRL | Qt::Key_Space, "Ctrl+Espace"},
        {Qt::CTRL | Qt::Key_Return, "Ctrl+↵"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_P, "Ctrl+Shift+P"},
        {Qt::META | Qt::SHIFT | Qt::Key_G, "Meta+Shift+G"},
        {QKeyCombination(Qt::Key_Escape), "Échap"},
        {QKeyCombination(Qt::Key_Backspace), "⌫"},
        {QKeyCombination(Qt::Key_Delete), "Suppr"},
        {Qt::META | Qt::Key_Tab, "Meta+Tab"},
        {QKeyCombination(Qt::Key_Up), "↑"},
        {Qt::CTRL | Qt::Key_Slash, "Ctrl+/"},
        {QKeyCombination(Qt::Key_F5), "F5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(libelleTouche(c.keys).toStdString(), c.expected);
    RaccourciEcran constant;
    constant.texte = QStringLiteral("⌘1 … ⌘4");
    EXPECT_EQ(constant.affichage(), QStringLiteral("⌘1 … ⌘4"));
    EXPECT_TRUE(RaccourciEcran{}.affichage().isEmpty());
}

namespace {

CommandesEcran avecNouveau(int &compteur, QString libelle = QStringLiteral("Nouveau contact"))
{
    CommandesEcran c;
    c.nouveau = [&compteur]() { ++compteur; };
    c.libelleNouveau = std::move(libelle);
    return c;
}

}  // namespace

TEST(Raccourcis, TheNewestForegroundScreenAnswers)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    int liste = 0, detail = 0, cache = 0;
    auto *a = new RaccourcisEcran(new QLabel("liste"), avecNouveau(liste));
    auto *b = new RaccourcisEcran(new QLabel("détail"),
                                  avecNouveau(detail, QStringLiteral("Nouvelle note")));
    column->addWidget(a);
    column->addWidget(b);
    // A screen of an inactive tab is hidden: it answers nothing.
    auto *tabs = new QStackedWidget;
    tabs->addWidget(new QLabel("onglet actif"));
    tabs->addWidget(new RaccourcisEcran(new QLabel("autre onglet"), avecNouveau(cache)));
    column->addWidget(tabs);
    window.show();

    auto &reg = RegistreRaccourcis::instance();
    EXPECT_EQ(reg.nouveau(), b);
    EXPECT_TRUE(reg.lancerNouveau());
    EXPECT_EQ(detail, 1);
    delete b;
    EXPECT_EQ(reg.nouveau(), a);
    EXPECT_EQ(reg.rechercher(), nullptr);
    EXPECT_FALSE(reg.lancerRecherche());
    EXPECT_FALSE(reg.lancerImprimer());
    a->setActif(false);
    EXPECT_EQ(reg.nouveau(), nullptr);
    a->setActif(true);
    EXPECT_EQ(cache, 0);
}

TEST(Raccourcis, ACoveredRouteAnswersOnlyOnceUncovered)
{
    BrivoMotion::setReduced(true);
    Navigator nav;
    nav.resize(400, 300);
    nav.show();
    int fiche = 0;
    launch(nullptr,
           nav.push(Route{QStringLiteral("liste"), [&fiche](const QVariant &) -> QWidget * {
                              return new RaccourcisEcran(new QLabel("liste"), avecNouveau(fiche));
                          }}));
    launch(nullptr,
           nav.push(Route{QStringLiteral("dessus"),
                          [](const QVariant &) -> QWidget * { return new QLabel("dessus"); },
                          {},
                          false}));
    nav.finishTransition();
    test::pumpEvents();
    auto &reg = RegistreRaccourcis::instance();
    EXPECT_EQ(reg.nouveau(), nullptr);
    nav.pop();
    nav.finishTransition();
    test::pumpEvents();
    EXPECT_NE(reg.nouveau(), nullptr);
    BrivoMotion::setReduced(false);
}

TEST(Raccourcis, ChangesInOneFrameNotifyOnce)
{
    auto &reg = RegistreRaccourcis::instance();
    test::pumpEvents();
    QSignalSpy spy(&reg, &RegistreRaccourcis::changed);
    for (int i = 0; i < 10; ++i)
        delete new RaccourcisEcran(new QLabel("x"), {});
    EXPECT_EQ(spy.count(), 0);
    test::pumpEvents();
    EXPECT_EQ(spy.count(), 1);

    // A rebuild that changes only a callback notifies nothing; a new label does.
    int n = 0;
    RaccourcisEcran screen(new QLabel("x"), avecNouveau(n));
    test::pumpEvents();
    spy.clear();
    screen.setCommandes(avecNouveau(n));
    test::pumpEvents();
    EXPECT_EQ(spy.count(), 0);
    screen.setCommandes(avecNouveau(n, QStringLiteral("Nouvelle remise")));
    test::pumpEvents();
    EXPECT_EQ(spy.count(), 1);
}

TEST(Raccourcis, PlainKeysNeverStealTyping)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    int shiftOnly = 0, plain = 0, command = 0;
    CommandesEcran c;
    c.raccourcis = {
        {Qt::SHIFT | Qt::Key_N,
         {},
         QStringLiteral("Nouvelle remise"),
         QStringLiteral("Actions"),
         [&shiftOnly]() { ++shiftOnly; }},
        {QKeyCombination(Qt::Key_Delete),
         {},
         QStringLiteral("Supprimer"),
         QStringLiteral("Actions"),
         [&plain]() { ++plain; }},
        {Qt::CTRL | Qt::Key_S,
         {},
         QStringLiteral("Enregistrer"),
         QStringLiteral("Actions"),
         [&command]() { ++command; }},
        {{}, QStringLiteral("⌘W"), QStringLiteral("Fermer"), QStringLiteral("Actions"), {}},
        {Qt::CTRL | Qt::Key_E, {}, QStringLiteral("Sans action"), QStringLiteral("Actions"), {}},
    };
    auto *screenContent = new QWidget;
    auto *inner = new QVBoxLayout(screenContent);
    auto *label = new QLabel("contenu");
    label->setFocusPolicy(Qt::StrongFocus);
    inner->addWidget(field);
    inner->addWidget(label);
    auto *screen = new RaccourcisEcran(screenContent, c);
    column->addWidget(screen);
    window.show();
    QApplication::setActiveWindow(&window);

    EXPECT_EQ(screen->lies().size(), 3u);
    EXPECT_EQ(RegistreRaccourcis::instance().raccourcis().size(), 5u);

    field->setFocus();
    test::pressKey(field, Qt::Key_N, Qt::ShiftModifier);
    test::pressKey(field, Qt::Key_Delete);
    test::pressKey(field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shiftOnly, 0);
    EXPECT_EQ(plain, 0);
    EXPECT_EQ(command, 1);
    EXPECT_EQ(field->text().toUpper(), QStringLiteral("N"));  // the key went to the field

    label->setFocus();
    test::pressKey(label, Qt::Key_N, Qt::ShiftModifier);
    test::pressKey(label, Qt::Key_Delete);
    EXPECT_EQ(shiftOnly, 1);
    EXPECT_EQ(plain, 1);
    // Exactly these modifiers: Ctrl+Shift+S is not Ctrl+S.
    test::pressKey(label, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(command, 1);
}

TEST(Raccourcis, EditingCommandsAndToolbarButtons)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    CommandesEcran c;
    c.edition = [](const QString &cmd) -> std::optional<bool> {
        if (cmd == QStringLiteral("copier"))
            return true;
        return std::nullopt;
    };
    column->addWidget(new RaccourcisEcran(new QLabel("éditeur"), c));
    auto *button = new QWidget;
    auto *hidden = new QWidget;
    column->addWidget(button);
    column->addWidget(hidden);
    new InscriptionBarreOutils(button, QStringLiteral("Exporter"), []() {});
    new InscriptionBarreOutils(hidden, QStringLiteral("Caché"), []() {});
    window.show();
    hidden->hide();

    auto &reg = RegistreRaccourcis::instance();
    EXPECT_TRUE(reg.prendEdition());
    EXPECT_TRUE(reg.lancerEdition(QStringLiteral("copier")));
    EXPECT_FALSE(reg.lancerEdition(QStringLiteral("coller")));
    const auto boutons = reg.boutonsBarre();
    ASSERT_EQ(boutons.size(), 1u);
    EXPECT_EQ(boutons[0].libelle, QStringLiteral("Exporter"));
}
