// Engine behaviour: parsing and printing, evaluation rules, recalculation, shifting, formats.

#include "features/editors/natif/sheets/formules/calcul.h"
#include "features/editors/natif/sheets/formules/dates.h"
#include "features/editors/natif/sheets/formules/decaler.h"
#include "features/editors/natif/sheets/formules/noms_fr.h"
#include "features/editors/natif/sheets/modele/classeur.h"
#include "features/editors/natif/sheets/modele/format_nombre.h"

#include <gtest/gtest.h>

#include <map>

namespace brivo::editors::sheets {
namespace {

// A one-sheet grid from (address, content) pairs; contents starting with "=" are formulas.
struct Feuille1 {
    Grille g;
    int f = g.ajouterFeuille("s1", "Feuille1");
    Feuille1(std::initializer_list<std::pair<const char *, Valeur>> cellules)
    {
        for (const auto &[a, v] : cellules) {
            const auto p = *lireAdresse(QString::fromLatin1(a));
            if (estTexte(v) && std::get<QString>(v).startsWith('='))
                g.poserFormule(f, p.first, p.second, std::get<QString>(v));
            else
                g.poserValeur(f, p.first, p.second, v);
        }
    }
    Valeur calc(const char *a)
    {
        Calcul c(g);
        const auto p = *lireAdresse(QString::fromLatin1(a));
        return c.calculer(cle(f, p.first, p.second));
    }
};

QString texte(const Valeur &v)
{
    if (estErreur(v))
        return std::get<ErreurF>(v).code;
    if (estVide(v))
        return QStringLiteral("<vide>");
    if (estBooleen(v))
        return std::get<bool>(v) ? "TRUE" : "FALSE";
    if (estNombre(v))
        return nombreEnTexte(std::get<double>(v));
    return '"' + std::get<QString>(v) + '"';
}

Valeur eval(const QString &formule)
{
    Feuille1 s{{"A2", 5.0},
               {"Z99", QStringLiteral("="
                                      "1")}};
    s.g.poserFormule(s.f, 0, 0, formule);
    return s.calc("A1");
}

TEST(SheetsFormulaText, TypedFormulasAreStoredInCanonicalForm)
{
    const std::pair<const char *, const char *> cas[] = {
        {"= somme( a1 ; b2 )", "=SUM(A1,B2)"},
        {"=moyenne(A1:A3;2,5)", "=AVERAGE(A1:A3,2.5)"},
        {"=SOMME(1,5)", "=SUM(1,5)"},
        {"=si(A1>0;vrai;faux)", "=IF(A1>0,TRUE,FALSE)"},
        {"=NB.SI.VIDE(A1:A9)", "=COUNTBLANK(A1:A9)"},
        {"=NB.VIDE(A1:A9)", "=COUNTBLANK(A1:A9)"},
        {"=MAFONCTION(1)", "=MAFONCTION(1)"},
        {"=(1+2)*3", "=(1+2)*3"},
        {"=1+(2*3)", "=1+(2*3)"},
        {"=SUM(1,2", "=SUM(1,2)"},
        {"=1+", "=1+"},
        {"='Ma feuille'!a1", "='Ma feuille'!A1"},
        {"=Feuil1!$b$2", "=Feuil1!$B$2"},
        {"='2024'!A1", "='2024'!A1"},
        {"=\"a\"\"b\"", "=\"a\"\"b\""},
        {"=foo+1", "=foo+1"},
        {"=F(1,)", "=F(1,\"\")"},
        {"=-50%", "=-50%"},
        {"=A:A", "=A:A"},
        {"=1:3", "=1:3"},
        {"=#n/a", "=#N/A"},
        {"=.5", "=.5"},
        {"='L''été'!A1", "='L''été'!A1"},
    };
    for (const auto &[saisi, stocke] : cas)
        EXPECT_EQ(normaliserFormule(saisi), stocke) << saisi;
    EXPECT_EQ(nomsAnglaisVersFrancais().size(), 107);
    EXPECT_EQ(nomsAnglaisVersFrancais().value("STDEV"), "ECARTYPE.STANDARD");
    EXPECT_EQ(nomsFrancaisVersAnglais().size(), 119u);
}

TEST(SheetsParser, RejectsWhatTheGrammarRefuses)
{
    for (const char *f : {"=1 2", "=A1)", "=1:2:3", "=$1:$3", "=#OOPS", "=1.", "=\"x", "=Feuil1!+1",
                          "=A0", "=Feuil1!A", "=*2", "=)"}) {
        EXPECT_THROW((void)analyser(f), ErreurSyntaxe) << f;
    }
    // Deep nesting is refused instead of exhausting the stack.
    EXPECT_THROW((void)analyser(QString(100000, '(') + '1'), ErreurSyntaxe);
    EXPECT_THROW((void)analyser('=' + QString("-").repeated(100000) + '1'), ErreurSyntaxe);
    EXPECT_THROW((void)analyser('=' + QString("1+").repeated(100000) + '1'), ErreurSyntaxe);
    const auto n = analyser("=-2^2");
    EXPECT_EQ(n->genre, Genre::Binaire);
    EXPECT_EQ(analyser("=SOMME(1,5;2)", true)->args[0]->valeur, 1.5);
}

TEST(SheetsParser, FormulasOfOneRelativeFormShareTheirParse)
{
    // Each text at rows 0 to 3 of column C: a cell whose tree comes from an earlier cell of the
    // same form must read exactly as its own text parsed.
    const std::vector<QString (*)(int)> textes = {
        [](int r) { return QStringLiteral("=A%1*2+B%2").arg(r + 1).arg(r + 2); },
        [](int r) { return QStringLiteral("=\"A%1\"&B%1").arg(r + 1); },
        [](int r) { return QStringLiteral("='A%1'!B1+A1").arg(r + 1); },
        [](int r) { return QStringLiteral("=LOG10(A%1)+E%1").arg(r + 1); },
        [](int r) { return QStringLiteral("=2E%1+A1").arg(r + 1); },
        [](int r) { return QStringLiteral("=SUM(A:A)+ROW(%1:%1)+C%1").arg(r + 1); },
        [](int r) { return QStringLiteral("=$A$1+A$%1+$A%1+SUM(A1:B%1)").arg(r + 1); },
        [](int r) { return QStringLiteral("=#N/A&A%1").arg(r + 1); },
        [](int r) { return QStringLiteral("=Feuil2!A%1+IF(A%1>0,\"x\",A0)").arg(r + 1); },
        [](int r) { return QStringLiteral("=A%1+A99999999999").arg(r + 1); },
    };
    for (const auto texte : textes)
        for (int r = 0; r < 4; ++r) {
            CelluleGrille c;
            c.aFormule = true;
            c.formule = texte(r);
            NoeudPtr attendu;
            try {
                attendu = analyser(c.formule);
            } catch (const ErreurSyntaxe &) {
            }
            const NoeudPtr &lu = arbreDeCellule(c, r, 2);
            ASSERT_EQ(bool(lu), bool(attendu)) << c.formule.toStdString();
            if (lu) {
                EXPECT_EQ(ecrire(*lu), ecrire(*attendu)) << c.formule.toStdString();
            }
        }
}

TEST(SheetsEvaluator, OperatorsFollowTheLooseRules)
{
    const std::pair<const char *, const char *> cas[] = {
        {"=B1+2", "2"},
        {"=B1*2", "#VALUE!"},
        {"=-B1", "#VALUE!"},
        {"=+B1", "<vide>"},
        {"=B1&\"x\"", "\"x\""},
        {"=B1<5", "FALSE"},
        {"=B1=C1", "TRUE"},
        {"=B1=\"\"", "FALSE"},
        {"=TRUE+1", "#VALUE!"},
        {"=FALSE+1", "1"},
        {"=\"12abc\"+1", "13"},
        {"=\"1e3\"+0", "1"},
        {"=\"1.5e3\"+0", "1500"},
        {"=\" 7\"*2", "14"},
        {"=1/0", "#DIV/0!"},
        {"=0/0", "#DIV/0!"},
        {"=(-8)^(1/3)", "#VALUE!"},
        {"=\"a\"=\"A\"", "FALSE"},
        {"=1=\"1\"", "FALSE"},
        {"=\"B\"<\"a\"", "TRUE"},
        {"=\"10\">9", "TRUE"},
        {"=\"abc\">1", "FALSE"},
        {"=TRUE>0", "TRUE"},
        {"=\"a\"&TRUE", "\"atrue\""},
        {"=1/3&\"\"", "\"0.333333333333333\""},
        {"=1&2", "\"12\""},
        {"=50%", "0.5"},
        {"=-50%", "-0.5"},
        {"=A2:B3", "5"},
        {"=A2:B3+1", "6"},
        {"=ROW()", "1"},
        {"=COLUMN(B1:D1)", "2"},
        {"=ROW(A:A)", "0"},
        {"=ROW(1+1)", "#VALUE!"},
        {"=Nope!A1", "#REF!"},
        {"=IFERROR(Nope!A1,0)", "#REF!"},
        {"=#N/A+1", "#N/A"},
        {"=#REF!&#N/A", "#REF!"},
        {"=foo", "#NAME?"},
        {"=10^400", "Infinity"},
        {"=1+", "#ERROR!"},
        {"=SUM(A:A)", "#REF!"},
        {"=SUM(A2:A9)", "5"},
        // Huge ranges over few cells: the stored cells are what counts.
        {"=SUM(A2:U1000000)", "5"},
        {"=SUM(A2:ZZ1000000)", "6"},
        {"=COUNT(A2:ZZ1000000)", "2"},
        {"=AVERAGE(A2:ZZ1000000)", "3"},
        {"=COUNTA(B2:ZZ1000000)", "1"},
        {"=COUNTBLANK(A2:ZZ1000000)", "701999296"},
        {"=MAX(A2:XFD1048576)", "5"},
        {"=COUNTIF(A2:U1000000,5)", "1"},
        {"=COUNTIF(A2:U1000000,\"<>5\")", "20999978"},
        {"=MATCH(5,A1:A1000000,0)", "2"},
        {"=VLOOKUP(5,A1:B1000000,2,FALSE)", "<vide>"},
        {"=COUNTIF(A2:U1000000,\">4\")", "1"},
        {"=COUNTIFS(A2:U1000000,\"<>4\",A2:U1000000,\"<>3\")", "#NUM!"},
        {"=A2:ZZ1000000", "5"},
    };
    for (const auto &[f, attendu] : cas)
        EXPECT_EQ(texte(eval(f)), attendu) << f;
}

TEST(SheetsDates, SerialsBeyondTheCalendarAreNumErrors)
{
    const std::pair<const char *, const char *> cas[] = {
        {"=YEAR(1E+15)", "#NUM!"},
        {"=MONTH(-1E+9)", "#NUM!"},
        {"=DAY(1E+300)", "#NUM!"},
        {"=HOUR(1E+15)", "#NUM!"},
        {"=MINUTE(-1E+15)", "#NUM!"},
        {"=SECOND(1E+15)", "#NUM!"},
        {"=WEEKDAY(1E+15)", "#NUM!"},
        {"=WEEKNUM(1E+15)", "#NUM!"},
        {"=EDATE(1E+15,1)", "#NUM!"},
        {"=EOMONTH(100025500,12)", "#NUM!"},
        {"=DAYS(1E+15,0)", "#NUM!"},
        {"=DATEDIF(0,1E+15,\"D\")", "#NUM!"},
        {"=NETWORKDAYS(0,1E+15)", "#NUM!"},
        {"=WORKDAY(100025560,10)", "#NUM!"},
        {"=DATE(999999,1,1)", "#NUM!"},
        {"=TEXT(1E+15,\"yyyy\")", "#NUM!"},
        {"=TEXT(1E+15,\"0\")", "\"1000000000000000\""},
        // The edges of the calendar and ordinary dates still work.
        {"=YEAR(-1)", "1899"},
        {"=YEAR(100025569)", "275760"},
        {"=YEAR(-99974431)", "-271821"},
        {"=DATE(9999,12,31)", "2958465"},
        {"=YEAR(2958465)", "9999"},
        {"=EDATE(45322,1)", "45351"},
    };
    for (const auto &[f, attendu] : cas)
        EXPECT_EQ(texte(eval(f)), attendu) << f;
}

TEST(SheetsRecalculation, ChainsCyclesAndUnknownFunctions)
{
    Feuille1 s{{"A1", 1.0},
               {"B1", QStringLiteral("=A1*2")},
               {"C1", QStringLiteral("=B1+1")},
               {"A3", QStringLiteral("=B3")},
               {"B3", QStringLiteral("=A3")},
               {"D1", QStringLiteral("=D1+1")},
               {"E1", QStringLiteral("=SUM(A:A)")},
               {"F1", QStringLiteral("=SUM(A1:A2)")},
               {"G1", QStringLiteral("=MAFONCTION(A1)")}};
    EXPECT_EQ(texte(s.calc("C1")), "3");
    EXPECT_EQ(texte(s.calc("A3")), "#REF!");
    EXPECT_EQ(texte(s.calc("B3")), "#REF!");
    EXPECT_EQ(texte(s.calc("D1")), "#REF!");
    // Writing A1 recomputes B1 then C1; a whole-column reader depends on rows added later.
    s.g.poserValeur(s.f, 0, 0, 5.0);
    Calcul c(s.g);
    std::vector<std::pair<QString, QString>> vus;
    for (const auto &[k, v] : c.recalculer({cle(s.f, 0, 0)}))
        vus.emplace_back(adresse(ligneDeCle(k), colDeCle(k)), texte(v));
    const std::vector<std::pair<QString, QString>> attendu = {
        {"B1", "10"}, {"E1", "#REF!"}, {"F1", "5"}, {"G1", "<vide>"}, {"C1", "11"}};
    EXPECT_EQ(vus, attendu);
    EXPECT_TRUE(c.inconnues().count(cle(s.f, 0, 6)));
    Calcul d(s.g);
    EXPECT_EQ(d.dependants({cle(s.f, 500, 0)}).size(), 1u);  // only E1 (whole column)
}

TEST(SheetsRecalculation, DependantsFollowWritesMadeAfterASearch)
{
    // The grid keeps its index of reads between searches: later writes must show in it.
    Feuille1 s{{"A1", 1.0},
               {"B1", QStringLiteral("=A1+1")},
               {"C1", QStringLiteral("=B1*2")},
               {"D1", QStringLiteral("=Feuil2!A1")}};
    auto lecteurs = [&s](int feuille, const char *a) {
        const auto p = *lireAdresse(QString::fromLatin1(a));
        QStringList out;
        for (CleCellule k : Calcul(s.g).dependants({cle(feuille, p.first, p.second)}))
            out << adresse(ligneDeCle(k), colDeCle(k));
        return out.join(' ');
    };
    EXPECT_EQ(lecteurs(s.f, "A1"), "B1 C1");
    s.g.poserFormule(s.f, 0, 1, QStringLiteral("=E1"));
    EXPECT_EQ(lecteurs(s.f, "A1"), "");
    EXPECT_EQ(lecteurs(s.f, "E1"), "B1 C1");
    s.g.retirer(s.f, 0, 2);
    s.g.poserFormule(s.f, 0, 5, QStringLiteral("=SUM(A1:A3)"));
    EXPECT_EQ(lecteurs(s.f, "E1"), "B1");
    EXPECT_EQ(lecteurs(s.f, "A2"), "F1");
    // A result written back keeps the formula's reads; a new sheet resolves a name read before.
    s.g.poser(s.f, 0, 1, avecResultat(Json{{"f", "=E1"}}, 3.0));
    EXPECT_EQ(lecteurs(s.f, "E1"), "B1");
    const int f2 = s.g.ajouterFeuille("s2", "Feuil2");
    EXPECT_EQ(lecteurs(f2, "A1"), "D1");
}

TEST(SheetsRecalculation, WholeColumnReadersFollowTheSheetExtent)
{
    // A cell written on a new last row lengthens every whole column: blank counts change even
    // though the cell lies in no column they read.
    Feuille1 s{{"A1", 1.0},
               {"A2", 2.0},
               {"B1", QStringLiteral("=COUNTBLANK(A:A)")},
               {"B2", QStringLiteral("=ROWS(A:A)")}};
    const std::pair<const char *, std::pair<QString, QString>> ecritures[] = {
        {"C10", {"8", "10"}}, {"C12", {"10", "12"}}, {"A11", {"9", "12"}}};
    for (const auto &[a, attendu] : ecritures) {
        const auto p = *lireAdresse(QString::fromLatin1(a));
        s.g.poserValeur(s.f, p.first, p.second, 7.0);
        Calcul c(s.g);
        std::map<QString, QString> vus;
        for (const auto &[k, v] : c.recalculer({cle(s.f, p.first, p.second)}))
            vus[adresse(ligneDeCle(k), colDeCle(k))] = texte(v);
        EXPECT_EQ(vus["B1"], attendu.first) << a;
        EXPECT_EQ(vus["B2"], attendu.second) << a;
    }
    // Removing the last row shortens them again.
    s.g.retirer(s.f, 11, 2);
    Calcul c(s.g);
    std::map<QString, QString> vus;
    for (const auto &[k, v] : c.recalculer({cle(s.f, 11, 2)}))
        vus[adresse(ligneDeCle(k), colDeCle(k))] = texte(v);
    EXPECT_EQ(vus["B2"], "11");
}

TEST(SheetsRecalculation, ARangeReadInsideACycleIsReadAgainLater)
{
    // B1 reads its own range while being computed (#REF! there, ignored by IF); C1 reads the
    // same range afterwards and must see B1's result.
    Feuille1 s{{"B1", QStringLiteral("=IF(TRUE,1,SUM(B1:B2))")},
               {"B2", 2.0},
               {"C1", QStringLiteral("=SUM(B1:B2)")}};
    EXPECT_EQ(texte(s.calc("C1")), "3");
}

TEST(SheetsRecalculation, LongChainNeedsNoDeepStack)
{
    Grille g;
    const int f = g.ajouterFeuille("s1", "Feuille1");
    const int n = 100000;
    g.poserValeur(f, 0, 0, 1.0);
    for (int i = 1; i < n; ++i)
        g.poserFormule(f, i, 0, QStringLiteral("=A%1+1").arg(i));
    Calcul c(g);
    EXPECT_EQ(texte(c.calculer(cle(f, n - 1, 0))), QString::number(n));
    Calcul d(g);
    EXPECT_EQ(d.dependants({cle(f, 0, 0)}).size(), std::size_t(n - 1));
}

TEST(SheetsStoredResults, AvecResultatAndValeurStockee)
{
    const Json vide = Json::object();
    EXPECT_EQ(avecResultat(vide, 3.0)["v"], 3);
    EXPECT_TRUE(avecResultat(vide, 3.0)["v"].is_number_integer());
    EXPECT_TRUE(avecResultat(vide, 1e16)["v"].is_number_float());
    EXPECT_EQ(avecResultat(vide, true)["m"], "TRUE");
    EXPECT_EQ(avecResultat(vide, erreurs::na)["ct"]["t"], "e");
    EXPECT_EQ(avecResultat(vide, Valeur{})["m"], "0");
    EXPECT_EQ(avecResultat(vide, QStringLiteral("x"))["ct"]["t"], "g");
    const Json n = {{"v", "12"}, {"ct", {{"t", "n"}}}};
    EXPECT_EQ(texte(valeurStockee(&n)), "12");
    const Json g = {{"v", "#N/A"}, {"ct", {{"t", "g"}}}};
    EXPECT_EQ(texte(valeurStockee(&g)), "\"#N/A\"");
    const Json fg = {{"v", "#N/A"}, {"f", "=NA()"}, {"ct", {{"t", "g"}}}};
    EXPECT_EQ(texte(valeurStockee(&fg)), "#N/A");
}

TEST(SheetsShifting, RowsColumnsMovesAndRenames)
{
    const std::tuple<const char *, int, const char *> lignes[] = {
        {"=A1+A3", 2, "=A1+A5"},
        {"=$A$3", 2, "=$A$5"},
        {"=SUM(A1:A5)", 2, "=SUM(A1:A7)"},
        {"=SUM(A3:A5)", 2, "=SUM(A5:A7)"},
        {"=SUM(A1:A2)", 2, "=SUM(A1:A2)"},
        {"=SUM(A:A)", 2, "=SUM(A:A)"},
        {"=A3", -2, "=#REF!"},
        {"=A5", -2, "=A3"},
        {"=SUM(A1:A5)", -2, "=SUM(A1:A3)"},
        {"=SUM(A3:A4)", -2, "=SUM(#REF!)"},
        {"=SUM(A4:A6)", -2, "=SUM(A3:A4)"},
        {"=SUM(A1:A3)", -2, "=SUM(A1:A2)"},
    };
    for (const auto &[f, d, attendu] : lignes)
        EXPECT_EQ(decalerFormule(f, 2, true, true, "Feuil1", d), attendu) << f;
    EXPECT_EQ(decalerFormule("=Feuil2!A5", 2, true, true, "Feuil1", 2), "=Feuil2!A5");
    EXPECT_EQ(decalerFormule("=feuil1!A5", 2, true, false, "Feuil1", 2), "=feuil1!A7");
    EXPECT_EQ(decalerFormule("=SUM(A:A)+B1", 0, false, true, "Feuil1", 1), "=SUM(B:B)+C1");
    EXPECT_EQ(deplacerFormule("=A1+$B$1+B$2+$C3", 2, 1), "=B3+$B$1+C$2+$C5");
    EXPECT_EQ(deplacerFormule("=A1", -1, 0), "=#REF!");
    EXPECT_EQ(deplacerFormule("=SUM(A1:A3)", -1, 0), "=SUM(#REF!)");
    EXPECT_EQ(deplacerFormule("=sum(a1)", 0, 0), "=SUM(A1)");
    EXPECT_EQ(renommerFeuilleDansFormule("=feuil1!A1+B1", "Feuil1", "Ventes 2024"),
              "='Ventes 2024'!A1+B1");
    EXPECT_EQ(renommerFeuilleDansFormule("=1+", "a", "b"), "=1+");
}

TEST(SheetsFormats, CodesOutsideThePeersConventions)
{
    const std::tuple<const char *, double, const char *> cas[] = {
        {"0;", -5, ""},
        {"0;0;\"zéro\"", 0, "zéro"},
        {"#.##", 0.5, ".5"},
        {"[Bleu]0", 7, "7"},
        {"0.", 12, "12."},
        {"General", 1.0 / 3, "0.333333333"},
        {"General", -1.0 / 3, "-0.33333333"},
        {"General", 1e-10, "1E-10"},
        {"General", 123456789012.0, "1.23457E+11"},
        {"General", 100, "100"},
        {"0.00E+00", 0, "0.00E+00"},
        {"mm:ss", 0.5 + 95.0 / 86400, "01:35"},
    };
    for (const auto &[code, x, attendu] : cas)
        EXPECT_EQ(formaterNombre(code, x), QString::fromUtf8(attendu)) << code;
    EXPECT_FALSE(estFormatDate("0.00"));
    EXPECT_FALSE(estFormatDate("mm"));
    EXPECT_TRUE(estFormatDate("hh:mm"));
    EXPECT_FALSE(estFormatDate("\"day\"0"));
}

TEST(SheetsValues, NumbersTextAndDates)
{
    EXPECT_EQ(nombreEnTexte(1e20), "100000000000000000000");
    EXPECT_EQ(nombreEnTexte(1e21), "1e+21");
    EXPECT_EQ(nombreEnTexte(-0.000001), "-0.000001");
    EXPECT_EQ(nombreEnTexte(0.0000001), "1e-7");
    EXPECT_EQ(nombreEnTexte(1.5e15 + 0.25), "1.5e+15");
    EXPECT_EQ(nombreEnTexte(0.1 + 0.2), "0.3");
    EXPECT_EQ(*lireDate("2024-02-29"), 45351);
    EXPECT_EQ(*lireDate("29/02/2024"), 45351);
    EXPECT_FALSE(lireDate("2023-02-29"));
    EXPECT_DOUBLE_EQ(*lireDate("2024/1/5 8:30"), 45296 + 8.5 / 24);
    EXPECT_FALSE(lireDate("5/1/24"));
    EXPECT_EQ(serieDeDate(1900, 3, 1), 61);
    EXPECT_EQ(serieDeDate(1900, 2, 28), 59);
    EXPECT_EQ(dateDeSerie(60).jour, 1);
    EXPECT_EQ(dateDeSerie(45351.5).heure, 12);
    EXPECT_EQ(texte(eval("=SUM(\"5\")")), "5");
    EXPECT_EQ(texte(eval("=LEN(\"😀\")")), "2");
    EXPECT_EQ(texte(eval("=REPT(\"ab\",1e9)")), "#VALUE!");
    EXPECT_EQ(texte(eval("=WORKDAY(1,1e12)")), "#NUM!");
    EXPECT_EQ(texte(eval("=DATEDIF(45322,45352,\"MD\")")), "-1");
    EXPECT_EQ(texte(eval("=DATEDIF(45000,45361,\"YD\")")), "361");
    EXPECT_EQ(texte(eval("=VALUE(\"1 234,5\")")), "1234.5");
    EXPECT_EQ(texte(eval("=PROPER(\"ÉLÉPHANT\")")), "\"Éléphant\"");
}

}  // namespace
}  // namespace brivo::editors::sheets
