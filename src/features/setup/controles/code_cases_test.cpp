#include "features/setup/controles/code_cases.h"

#include "testing/brivo_test.h"

#include <QApplication>
#include <QClipboard>

namespace brivo::setup {
namespace {

struct Boites {
    QStringList complets;
    CodeCasesController c{[this](const QString &code) { complets.append(code); }};
    QString textes() const
    {
        QString s;
        for (int i = 0; i < 8; ++i)
            s += c.texte(i).isEmpty() ? QStringLiteral(".") : c.texte(i);
        return s;
    }
};

TEST(CodeCases, FilterKeepsOnlyTheCodeAlphabet)
{
    const struct {
        const char *entree;
        const char *sortie;
    } cas[] = {{"k", "K"},     {"O", ""}, {"I", ""},
               {"0", ""},      {"1", ""}, {"abcd-efgh", "ABCDEFGH"},
               {" z9 ", "Z9"}, {"é", ""}, {"io01ab", "AB"}};
    for (const auto &c : cas)
        EXPECT_EQ(CodeCasesController::filtrer(QString::fromUtf8(c.entree)),
                  QString::fromLatin1(c.sortie))
            << c.entree;
}

TEST(CodeCases, TypingMovesTheFocusAndCompletesOnTheEighth)
{
    Boites b;
    b.c.caseModifiee(0, QStringLiteral("k"));
    EXPECT_EQ(b.textes(), QStringLiteral("K......."));
    EXPECT_EQ(b.c.focus(), 1);
    b.c.caseModifiee(1, QStringLiteral("O"));  // refused: stays empty, focus back to box 1
    EXPECT_EQ(b.textes(), QStringLiteral("K......."));
    EXPECT_EQ(b.c.focus(), 0);
    b.c.caseModifiee(0, QStringLiteral("KM"));  // a second character replaces the first
    EXPECT_EQ(b.textes(), QStringLiteral("M......."));
    for (int i = 1; i < 7; ++i)
        b.c.caseModifiee(i, QStringLiteral("2"));
    EXPECT_TRUE(b.complets.isEmpty());
    b.c.setErreur(true);
    b.c.caseModifiee(7, QStringLiteral("z"));
    EXPECT_FALSE(b.c.erreur());
    EXPECT_EQ(b.complets, QStringList{QStringLiteral("M222222Z")});
    EXPECT_EQ(b.c.focus(), 7);
}

TEST(CodeCases, PasteSpreadsAndBackspaceGoesBack)
{
    const struct {
        const char *nom;
        int index;
        const char *colle;
        const char *attendu;
        int focus;
        int complets;
    } cas[] = {
        {"whole code", 0, "abcd-efgh", "ABCDEFGH", 7, 1},
        {"longer code", 3, "ABCDEFGHJK", "ABCDEFGH", 7, 1},
        {"three into box 5", 4, "ABC", "ABC.....", 3, 0},
        {"two kept as typing", 4, "a1b", "....B...", 5, 0},
        {"nothing left", 2, "0110", "........", 1, 0},
    };
    for (const auto &x : cas) {
        SCOPED_TRACE(x.nom);
        Boites b;
        b.c.caseModifiee(x.index, QString::fromLatin1(x.colle));
        EXPECT_EQ(b.textes(), QString::fromLatin1(x.attendu));
        EXPECT_EQ(b.c.focus(), x.focus);
        EXPECT_EQ(b.complets.size(), x.complets);
    }

    Boites b;
    b.c.remplir(QStringLiteral("ABC"));
    b.c.retourArriere(0);  // nothing before box 1
    EXPECT_EQ(b.textes(), QStringLiteral("ABC....."));
    b.c.retourArriere(3);
    EXPECT_EQ(b.textes(), QStringLiteral("AB......"));
    EXPECT_EQ(b.c.focus(), 2);
    b.c.retourArriere(1);  // box 2 is not empty: nothing
    EXPECT_EQ(b.textes(), QStringLiteral("AB......"));
    b.c.setErreur(true);
    b.c.vider();
    EXPECT_EQ(b.textes(), QStringLiteral("........"));
    EXPECT_TRUE(b.c.erreur());
    EXPECT_EQ(b.c.focus(), 0);
}

TEST(CodeCases, WidthsGiveOneOrTwoRows)
{
    const struct {
        int largeur, rangs, caseW;
    } cas[] = {{300, 2, 52}, {329, 2, 52}, {330, 1, 34}, {400, 1, 42},
               {500, 1, 48}, {250, 2, 52}, {150, 2, 34}};
    CodeCasesController c([](const QString &) {});
    for (const auto &x : cas) {
        SCOPED_TRACE(x.largeur);
        EXPECT_EQ(CodeCases::rangs(x.largeur), x.rangs);
        EXPECT_EQ(CodeCases::largeurCase(x.largeur), x.caseW);
        CodeCases cases(&c);
        cases.resize(x.largeur, cases.heightForWidth(x.largeur));
        cases.show();
        EXPECT_EQ(cases.caseA(0)->width(), x.caseW);
        EXPECT_EQ(cases.caseA(7)->y() > 0, x.rangs == 2);
        EXPECT_EQ(cases.height(), x.rangs == 1 ? 56 : 122);
        // Centred: as much room left of box 1 as right of the last box of its row.
        const int droite =
            x.rangs == 1 ? cases.caseA(7)->geometry().right() : cases.caseA(3)->geometry().right();
        EXPECT_LE(std::abs(cases.caseA(0)->x() - (x.largeur - 1 - droite)), 1);
        test::saveScreenshot(&cases, QStringLiteral("code_cases_%1").arg(x.largeur));
    }
}

TEST(CodeCases, KeysAndClipboardDriveTheBoxes)
{
    QStringList complets;
    CodeCasesController c([&complets](const QString &code) { complets.append(code); });
    CodeCases cases(&c);
    cases.resize(500, 56);
    cases.show();
    test::typeText(cases.caseA(0), QStringLiteral("k"));
    EXPECT_EQ(c.texte(0), QStringLiteral("K"));
    EXPECT_EQ(c.focus(), 1);
    test::typeText(cases.caseA(1), QStringLiteral("!"));  // refused when entered
    EXPECT_EQ(c.texte(1), QString());
    test::pressKey(cases.caseA(1), Qt::Key_Backspace);
    EXPECT_EQ(c.texte(0), QString());
    EXPECT_EQ(c.focus(), 0);

    QApplication::clipboard()->setText(QStringLiteral("abcd-efgh"));
    test::pressKey(cases.caseA(0), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(c.code(), QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(complets, QStringList{QStringLiteral("ABCDEFGH")});
    EXPECT_EQ(c.focus(), 7);
    c.setErreur(true);
    test::saveScreenshot(&cases, QStringLiteral("code_cases_erreur"));
    cases.setActif(false);
    EXPECT_FALSE(cases.caseA(3)->isEnabled());
}

}  // namespace
}  // namespace brivo::setup
