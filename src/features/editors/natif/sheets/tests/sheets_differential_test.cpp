// Differential tests: the engine against HyperFormula, formulajs and ssf run by node.

#include "features/editors/natif/sheets/formules/calcul.h"
#include "features/editors/natif/sheets/formules/fonctions.h"
#include "features/editors/natif/sheets/formules/noms_fr.h"
#include "features/editors/natif/sheets/formules/valeurs.h"
#include "features/editors/natif/sheets/modele/format_nombre.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>
#include <map>
#include <set>

namespace brivo::editors::sheets {
namespace {

using nlohmann::json;

// Shared data of every case: A1:D5.
json donnees()
{
    return json::array({json::array({1, 10, "a", 0.5}), json::array({2, 20, "b", -2.5}),
                        json::array({3, 30, "c", true}), json::array({"x", 40, "Abc", "5"}),
                        json::array({nullptr, 50, "ba", 45292})});
}

const std::map<std::string, std::vector<std::string>> &familles()
{
    static const std::map<std::string, std::vector<std::string>> f = {
        {"operateurs",
         {"=1+2*3",       "=(1+2)*3",     "=2^0.5",      "=1/0",         "=-1/0",
          "=50%",         "=1&2",         "=\"a\"&TRUE", "=A1+B1",       "=A5+2",
          "=B1:B3",       "=B1:B3+1",     "=\"10\">9",   "=\"b\">\"a\"", "=1=1",
          "=\"a\"=\"A\"", "=#N/A+1",      "=1/3&\"\"",   "=A4+1",        "=TRUE+1",
          "=FALSE+1",     "=\"12abc\"+1", "=10^400",     "=2^-1",        "=-2^2",
          "=2^3^2",       "=(-8)^(1/3)",  "=\" 7\"*2",   "=A5*2",        "=-A5",
          "=A5<5",        "=A5=E1",       "=A5=\"\"",    "=\"1e3\"+0",   "=\"1.5e3\"+0",
          "=0/0",         "=\"B\"<\"a\"", "=\"abc\">1",  "=TRUE>0",      "=1=\"1\"",
          "=#REF!&#N/A",  "=-50%",        "=1&2",        "=A5&\"x\"",    "=2*\"\"",
          "=1e3+1",       "=0.1+0.2",     "=1<2<3"}},
        {"maths",
         {"=SUM(B1:B5)",
          "=SUM(A1:A5)",
          "=SUM(1,2,3)",
          "=SUM(D1:D5)",
          "=PRODUCT(B1:B3)",
          "=PRODUCT()",
          "=SUMSQ(3,4)",
          "=ABS(-3)",
          "=SIGN(-2)",
          "=SIGN(0)",
          "=SQRT(16)",
          "=SQRT(-1)",
          "=POWER(2,10)",
          "=EXP(1)",
          "=LN(10)",
          "=LN(0)",
          "=LOG(8,2)",
          "=LOG(100)",
          "=LOG10(1000)",
          "=PI()",
          "=MOD(-3,2)",
          "=MOD(3,-2)",
          "=MOD(5,0)",
          "=MOD(4,-2)",
          "=QUOTIENT(7,2)",
          "=QUOTIENT(-7,2)",
          "=INT(-2.5)",
          "=TRUNC(-3.7)",
          "=TRUNC(3.14159,2)",
          "=ROUND(2.675,2)",
          "=ROUND(-2.5,0)",
          "=ROUND(1234.5678,-2)",
          "=ROUND(1.005,2)",
          "=ROUNDUP(-3.2,0)",
          "=ROUNDUP(3.14159,3)",
          "=ROUNDDOWN(-3.7,0)",
          "=ROUNDDOWN(3.14159,3)",
          "=CEILING(2.5,1)",
          "=CEILING(2.5,0)",
          "=FLOOR(2.5,1)",
          "=FLOOR(2.5,0)",
          "=EVEN(1.1)",
          "=EVEN(-1.1)",
          "=EVEN(3)",
          "=ODD(1.1)",
          "=ODD(0)",
          "=ODD(-2)",
          "=FACT(5)",
          "=FACT(0)",
          "=FACT(-1)",
          "=GCD(12,18)",
          "=GCD()",
          "=LCM(4,6)",
          "=LCM(0,5)",
          "=SUMPRODUCT(A1:A3,B1:B3)",
          "=SUMPRODUCT(A1:A3,B1:B2)",
          "=RADIANS(180)",
          "=DEGREES(PI())",
          "=SIN(1)",
          "=COS(1)",
          "=TAN(1)",
          "=ASIN(0.5)",
          "=ACOS(0.5)",
          "=ATAN(1)",
          "=ATAN2(1,1)",
          "=ATAN2(1,2)",
          "=SUM(\"5\")",
          "=SUM(\"abc\")",
          "=SUM(D4)",
          "=SUM(TRUE,1)",
          "=PRODUCT(C1:C3)",
          "=LOG(0)",
          "=LCM()",
          "=GCD(-4,6)",
          "=LCM(-2,3)",
          "=POWER(-8,1/3)",
          "=ROUNDUP(-3.2,1)",
          "=TRUNC(-3.75,1)",
          "=MOD(-3,-2)",
          "=QUOTIENT(5,0)",
          "=SUMPRODUCT(B1:B3,C1:C3)",
          "=FACT(3.9)",
          "=SQRT(\"16\")",
          "=ABS(\"\")"}},
        {"statistiques",
         {"=AVERAGE(A1:A5)",
          "=AVERAGE(B1:B5)",
          "=AVERAGEA(A1:A5)",
          "=AVERAGE(E1:E3)",
          "=MIN(B1:B5)",
          "=MAX(B1:B5)",
          "=MIN(E1:E3)",
          "=COUNT(A1:D5)",
          "=COUNTA(A1:D5)",
          "=COUNTBLANK(A1:A5)",
          "=MEDIAN(1,3,2,4)",
          "=MEDIAN(B1:B5)",
          "=MODE(1,2,2,3,3)",
          "=MODE(1,2,3)",
          "=STDEV(2,4,4,4,5,5,7,9)",
          "=STDEVP(2,4,4,4,5,5,7,9)",
          "=VAR(B1:B5)",
          "=VARP(B1:B5)",
          "=VAR(1)",
          "=LARGE(B1:B5,2)",
          "=SMALL(B1:B5,2)",
          "=SMALL(B1:B5,0)",
          "=RANK(30,B1:B5)",
          "=RANK(30,B1:B5,1)",
          "=RANK(35,B1:B5)",
          "=PERCENTILE(B1:B5,0.5)",
          "=PERCENTILE(B1:B5,0.3)",
          "=QUARTILE(B1:B5,1)",
          "=QUARTILE(B1:B5,5)",
          "=COUNTIF(B1:B5,\">20\")",
          "=COUNTIF(C1:C5,\"a*\")",
          "=COUNTIF(C1:C5,\"a?c\")",
          "=COUNTIF(A1:A5,1)",
          "=COUNTIF(A1:A5,\"<>1\")",
          "=COUNTIF(A1:A5,\"\")",
          "=COUNTIFS(B1:B5,\">10\",A1:A5,\"<3\")",
          "=SUMIF(B1:B5,\">20\")",
          "=SUMIF(C1:C5,\"a\",B1:B5)",
          "=SUMIF(C1:C5,\"<b\",B1:B5)",
          "=SUMIFS(B1:B5,A1:A5,\">1\")",
          "=AVERAGEIF(B1:B5,\">20\")",
          "=AVERAGEIF(B1:B5,\">100\")",
          "=AVERAGEIFS(B1:B5,C1:C5,\"?\")",
          "=MAXIFS(B1:B5,A1:A5,\"<3\")",
          "=MINIFS(B1:B5,A1:A5,\">1\")",
          "=MAXIFS(B1:B5,A1:A5,\">9\")",
          "=AVERAGE(A1,\"2\")",
          "=COUNT(1,\"2\",TRUE,\"x\",\"\")",
          "=COUNTA(1,\"2\",TRUE,\"x\",\"\")",
          "=MEDIAN()",
          "=VARP(7)",
          "=LARGE(B1:B5,1.2)",
          "=PERCENTILE(B1:B5,1)",
          "=PERCENTILE(B1:B5,-0.1)",
          "=QUARTILE(B1:B5,0)",
          "=COUNTIF(C1:C5,\"<>a\")",
          "=COUNTIF(C1:C5,\"=\")",
          "=COUNTIF(C1:C5,\"<>\")",
          "=COUNTIF(D1:D5,\">=5\")",
          "=SUMIF(A1:A5,\">=2\",B1:B5)",
          "=COUNTIFS(B1:B5,\">=20\",B1:B5,\"<=40\")",
          "=SUMIFS(B1:B5,C1:C5,\"*a\")",
          "=MIN(\"3\",5)"}},
        {"logique",
         {"=IF(TRUE,1,2)",
          "=IF(FALSE,1)",
          "=IF(TRUE)",
          "=IF(\"yes\",1,2)",
          "=IF(1/0>1,2,3)",
          "=IF(FALSE,1/0,7)",
          "=IF(A1>0,\"\",5)",
          "=SUM(IF(A1>0,B1:B3,0))",
          "=IFS(A1>5,1,A1>0,2)",
          "=IFS(FALSE,1)",
          "=IFERROR(1/0,5)",
          "=IFERROR(1/0)",
          "=IFNA(NA(),1)",
          "=IFNA(1/0,1)",
          "=AND(TRUE,1)",
          "=AND(TRUE,0)",
          "=AND()",
          "=AND(C1:C3)",
          "=OR(0,0)",
          "=OR(0,1)",
          "=XOR(TRUE,TRUE)",
          "=XOR(TRUE,FALSE)",
          "=NOT(0)",
          "=TRUE()",
          "=FALSE()",
          "=SWITCH(2,1,10,2,20)",
          "=SWITCH(3,1,10,2,20)",
          "=SWITCH(3,1,10,2,20,99)",
          "=CHOOSE(2.9,10,20,30)",
          "=CHOOSE(0,10)",
          "=ISBLANK(A5)",
          "=ISBLANK(\"\")",
          "=ISNUMBER(D4)",
          "=ISNUMBER(A1)",
          "=ISTEXT(C1)",
          "=ISLOGICAL(D3)",
          "=ISERROR(1/0)",
          "=ISERR(NA())",
          "=ISNA(NA())",
          "=ISEVEN(4)",
          "=ISODD(-3)",
          "=N(TRUE)",
          "=N(\"5\")",
          "=T(5)",
          "=T(\"a\")",
          "=IF(FALSE,1,)",
          "=IFERROR(1/0,\"\")",
          "=OR(C1:C3,1)",
          "=AND(1,2)",
          "=XOR()",
          "=XOR(1,0,1)",
          "=NOT()",
          "=SWITCH(\"b\",\"a\",1,\"B\",2)",
          "=SWITCH(\"Apple\",\"a*\",1,2)",
          "=ISERR(1/0)",
          "=ISTEXT(\"\")",
          "=N(1/0)",
          "=ISEVEN(2.9)",
          "=IFS(TRUE,\"x\")",
          "=IFNA(5,1)"}},
        {"texte",
         {"=CONCATENATE(1.5,TRUE,A5)",
          "=CONCAT(A1:B2)",
          "=TEXTJOIN(\"-\",TRUE,C1:C3)",
          "=TEXTJOIN(\"-\",FALSE,A3:A5)",
          "=LEFT(\"abc\",5)",
          "=LEFT(\"abc\",-1)",
          "=LEFT(\"abc\")",
          "=RIGHT(\"abc\")",
          "=RIGHT(\"abc\",2)",
          "=MID(\"abcdef\",2,3)",
          "=MID(\"abc\",4,2)",
          "=MID(\"abc\",0,2)",
          "=LEN(\"hello\")",
          "=UPPER(\"abc\")",
          "=LOWER(\"ABC\")",
          "=PROPER(\"jean-pierre o'neil\")",
          "=TRIM(\"  a   b  \")",
          "=CLEAN(\"a\"&CHAR(9)&\"b\")",
          "=SUBSTITUTE(\"aaa\",\"aa\",\"b\")",
          "=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)",
          "=REPLACE(\"abcdef\",3,2,\"X\")",
          "=REPLACE(\"abcdef\",10,1,\"X\")",
          "=FIND(\"B\",\"abc\")",
          "=FIND(\"b\",\"abcb\",3)",
          "=SEARCH(\"B\",\"abc\")",
          "=SEARCH(\"a?c\",\"xabc\")",
          "=SEARCH(\"b\",\"abcb\",3)",
          "=REPT(\"ab\",3)",
          "=REPT(\"ab\",0)",
          "=EXACT(\"a\",\"A\")",
          "=CHAR(65)",
          "=CODE(\"A\")",
          "=CODE(\"\")",
          "=VALUE(\"12%\")",
          "=VALUE(\"2024-01-15\")",
          "=VALUE(\"abc\")",
          "=TEXT(1234.5,\"#,##0.00\")",
          "=TEXT(0.256,\"0%\")",
          "=TEXT(\"abc\",\"0\")",
          "=TEXT(45000,\"yyyy-mm-dd\")",
          "=TEXT(0.75,\"hh:mm\")",
          "=LEN(A1)",
          "=UPPER(TRUE)",
          "=LEFT(1234,2)",
          "=MID(\"abcdef\",5,10)",
          "=SUBSTITUTE(\"aaa\",\"aa\",\"b\",2)",
          "=SUBSTITUTE(\"aaa\",\"\",\"b\")",
          "=FIND(\"\",\"abc\")",
          "=SEARCH(\"*c\",\"abc\")",
          "=EXACT(1,\"1\")",
          "=CHAR(233)",
          "=CODE(\"é\")",
          "=VALUE(\"1 234,5\")",
          "=VALUE(\"-1.5e2\")",
          "=TEXT(3.5,\"0.00\")",
          "=TEXT(-1234.5,\"#,##0\")",
          "=TEXT(45000,\"dd/mm/yyyy\")",
          "=CONCATENATE(\"a\",\"b\",\"c\")",
          "=TEXTJOIN(\", \",TRUE,A1:A3)",
          "=REPT(\"-\",2.9)",
          "=TRIM(\" x \")",
          "=PROPER(\"2-way l'eau\")"}},
        {"recherche",
         {"=VLOOKUP(2,A1:B3,2,FALSE)",
          "=VLOOKUP(2.5,A1:B3,2)",
          "=VLOOKUP(0,A1:B3,2)",
          "=VLOOKUP(2,A1:B3,3)",
          "=VLOOKUP(2,A1:B3,0)",
          "=VLOOKUP(\"b\",C1:C5,1,FALSE)",
          "=HLOOKUP(10,B1:B5,3,FALSE)",
          "=LOOKUP(2.5,A1:A3,B1:B3)",
          "=LOOKUP(0.5,A1:A3,B1:B3)",
          "=MATCH(2.5,A1:A3)",
          "=MATCH(2.5,A1:A3,0)",
          "=MATCH(\"B\",C1:C3,0)",
          "=MATCH(\"b*\",C1:C5,0)",
          "=MATCH(30,B1:B5,1)",
          "=INDEX(A1:A3,2)",
          "=INDEX(A1:B3,3,2)",
          "=INDEX(A1:B3,4,1)",
          "=INDEX(B1:B5,5)",
          "=XLOOKUP(3,A1:A3,B1:B3)",
          "=XLOOKUP(9,A1:A3,B1:B3)",
          "=XLOOKUP(9,A1:A3,B1:B3,0)",
          "=ROWS(A1:C5)",
          "=COLUMNS(A1:C5)",
          "=ROW(B3)",
          "=COLUMN(C1)",
          "=ROW(A1:A3)",
          "=ROW()",
          "=COLUMN()",
          "=COLUMN(B1:D1)",
          "=ROWS(7)",
          "=INDEX(A1:A3,2,0)",
          "=INDEX(B1:B5,0,1)",
          "=MATCH(25,B1:B5)",
          "=MATCH(5,B1:B5)",
          "=MATCH(\"c\",C1:C3)",
          "=MATCH(2,A1:A3,0)",
          "=VLOOKUP(\"B\",C1:D3,2,FALSE)",
          "=VLOOKUP(\"zz\",C1:C3,1)",
          "=HLOOKUP(1,A1:B3,2,FALSE)",
          "=XLOOKUP(\"c\",C1:C5,B1:B5)",
          "=XLOOKUP(\"a*\",C1:C5,B1:B5)",
          "=INDEX(A1:B3,2,2)"}},
        {"dates",
         {"=DATE(2024,13,1)",
          "=DATE(2024,3,0)",
          "=DATE(2024,2,29)",
          "=DATE(1900,3,1)",
          "=DATE(1900,2,28)",
          "=TIME(12,30,0)",
          "=TIME(25,0,0)",
          "=YEAR(45351)",
          "=MONTH(45351)",
          "=DAY(45351)",
          "=HOUR(0.75)",
          "=MINUTE(0.5208)",
          "=SECOND(0.52)",
          "=WEEKDAY(45292)",
          "=WEEKDAY(45292,2)",
          "=WEEKDAY(45292,3)",
          "=WEEKNUM(45297)",
          "=WEEKNUM(45298)",
          "=WEEKNUM(45298,2)",
          "=EDATE(45322,1)",
          "=EOMONTH(45306,1)",
          "=EOMONTH(45306,-1)",
          "=DAYS(45351,45292)",
          "=DATEDIF(45322,45352,\"D\")",
          "=DATEDIF(45322,45352,\"M\")",
          "=DATEDIF(44000,45352,\"Y\")",
          "=DATEDIF(44000,45352,\"YM\")",
          "=DATEDIF(45352,45322,\"D\")",
          "=NETWORKDAYS(45292,45298)",
          "=NETWORKDAYS(45298,45292)",
          "=NETWORKDAYS(45292,45298,45292)",
          "=WORKDAY(45296,1)",
          "=WORKDAY(45299,-1)",
          "=DATEVALUE(\"2024-01-15\")",
          "=YEAR(\"2024-02-29\")",
          "=PMT(0.05/12,360,200000)",
          "=PMT(0,10,1000)",
          "=FV(0.05,10,-100)",
          "=PV(0.05,10,-100)",
          "=NPV(0.1,100,100)",
          "=PMT(0.05,10,1000,0,1)",
          "=DATE(2024.9,1,1)",
          "=DATE(1900,1,1)",
          "=DATE(2023,2,29)",
          "=TIME(0,0,30)",
          "=TIME(-1,0,0)",
          "=YEAR(0)",
          "=MONTH(A5)",
          "=DAY(\"29/02/2024\")",
          "=YEAR(\"hello\")",
          "=HOUR(45000.999)",
          "=SECOND(0.5 + 59.6/86400)",
          "=WEEKDAY(45298)",
          "=WEEKNUM(45299,2)",
          "=EDATE(45351,12)",
          "=EOMONTH(45351,0)",
          "=EOMONTH(45322,-13)",
          "=DAYS(45300.9,45292.1)",
          "=DATEDIF(45001,45361,\"YD\")",
          "=DATEDIF(45322,45352,\"MD\")",
          "=DATEDIF(45322,45352,\"x\")",
          "=DATEDIF(45322,45352,\"m\")",
          "=WORKDAY(45296,0)",
          "=WORKDAY(45296,10)",
          "=NETWORKDAYS(45292,45322)",
          "=DATEVALUE(\"31/04/2024\")",
          "=DATEVALUE(\"2024-01-15 18:00\")",
          "=FV(0,10,-100)",
          "=PV(0,10,-100)",
          "=NPV(0.05,B1:B5)"}},
    };
    return f;
}

// One peer result or ours, written the way divergences.txt lists it: a number in 15 digits,
// a text in double quotes, TRUE/FALSE, an error code, or "empty".
std::string texteResultat(const json &r)
{
    const std::string t = r.value("t", "");
    if (t == "vide")
        return "empty";
    if (t == "n")
        return r["v"].is_number() ? nombreEnTexte(r["v"].get<double>()).toStdString()
                                  : r["v"].dump();
    if (t == "b")
        return r["v"].get<bool>() ? "TRUE" : "FALSE";
    if (t == "e")
        return r["v"].get<std::string>();
    return r["v"].dump();
}

// What the formula cell holds once its result is stored (a non-finite number is stored as #NUM!,
// an empty result as 0), as the peers' JSON.
json resultatStocke(const Valeur &v)
{
    const Json cellule = avecResultat(Json{{"f", "="}}, v);
    const Valeur lu = valeurStockee(&cellule);
    switch (lu.index()) {
    case 1: return {{"t", "n"}, {"v", std::get<double>(lu)}};
    case 2: return {{"t", "s"}, {"v", std::get<QString>(lu).toStdString()}};
    case 3: return {{"t", "b"}, {"v", std::get<bool>(lu)}};
    case 4: return {{"t", "e"}, {"v", std::get<ErreurF>(lu).code.toStdString()}};
    default: return {{"t", "vide"}};
    }
}

bool egaux(const json &a, const json &b)
{
    if (a.value("t", "") != b.value("t", ""))
        return false;
    if (a["t"] == "vide")
        return true;
    if (a["t"] == "n" && a["v"].is_number() && b["v"].is_number()) {
        const double x = a["v"].get<double>(), y = b["v"].get<double>();
        return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    return a["v"] == b["v"];
}

Valeur evaluerDansDonnees(const std::string &formule)
{
    Grille g;
    const int f = g.ajouterFeuille("s1", "Feuille1");
    const json d = donnees();
    for (int i = 0; i < int(d.size()); ++i)
        for (int j = 0; j < int(d[i].size()); ++j) {
            const json &x = d[i][j];
            if (x.is_number())
                g.poserValeur(f, i, j, x.get<double>());
            else if (x.is_boolean())
                g.poserValeur(f, i, j, x.get<bool>());
            else if (x.is_string())
                g.poserValeur(f, i, j, QString::fromStdString(x.get<std::string>()));
        }
    g.poserFormule(f, 0, 6, QString::fromStdString(formule));
    Calcul c(g);
    return c.calculer(cle(f, 0, 6));
}

json lancerPeers(const json &entree)
{
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", BRIVO_PEERS_DIR);
    node.setProcessEnvironment(env);
    node.start("node", {QStringLiteral(BRIVO_SHEETS_TESTS_DIR "/peers_formules.js")});
    EXPECT_TRUE(node.waitForStarted(10000)) << "node introuvable";
    node.write(QByteArray::fromStdString(entree.dump()));
    node.closeWriteChannel();
    EXPECT_TRUE(node.waitForFinished(60000));
    const QByteArray sortie = node.readAllStandardOutput();
    EXPECT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    return json::parse(sortie.toStdString(), nullptr, false);
}

// The checked-in intended divergences of one peer: case -> (ours, theirs, reason). Every
// mismatch must be listed with both values as measured, and every listed case must still differ.
class Divergences final {
public:
    explicit Divergences(const std::string &peer) : peer_(peer)
    {
        QFile f(QStringLiteral(BRIVO_SHEETS_TESTS_DIR "/divergences.txt"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << "divergences.txt";
        for (const QByteArray &ligne : f.readAll().split('\n')) {
            if (ligne.trimmed().isEmpty() || ligne.startsWith('#'))
                continue;
            const QList<QByteArray> champs = ligne.split('\t');
            if (champs.size() != 5 || champs[4].trimmed().isEmpty()) {
                ADD_FAILURE() << "malformed line in divergences.txt: " << ligne.toStdString();
                continue;
            }
            if (champs[0].toStdString() != peer_)
                continue;
            auto [it, neuf] = liste_.emplace(
                champs[1].toStdString(), Entree{champs[2].toStdString(), champs[3].toStdString()});
            EXPECT_TRUE(neuf) << "listed twice: " << it->first;
        }
    }
    Divergences(const Divergences &) = delete;
    Divergences &operator=(const Divergences &) = delete;
    ~Divergences()
    {
        for (const auto &[cas, e] : liste_)
            EXPECT_TRUE(e.vu) << peer_ << " " << cas << " is listed but no longer compared";
    }

    void verifier(const std::string &cas, bool egal, const std::string &nous,
                  const std::string &eux)
    {
        const auto it = liste_.find(cas);
        if (it == liste_.end()) {
            EXPECT_TRUE(egal) << peer_ << "\t" << cas << "\t" << nous << "\t" << eux
                              << "\t(mismatch not in divergences.txt)";
            return;
        }
        it->second.vu = true;
        EXPECT_FALSE(egal) << peer_ << " " << cas << " is listed as divergent but now agrees";
        EXPECT_EQ(it->second.nous, nous) << peer_ << " " << cas << ": our value changed";
        EXPECT_EQ(it->second.eux, eux) << peer_ << " " << cas << ": the peer's value changed";
    }

private:
    struct Entree {
        std::string nous, eux;
        bool vu = false;
    };
    std::string peer_;
    std::map<std::string, Entree> liste_;
};

TEST(SheetsDifferential, FunctionFamiliesAgreeWithHyperFormulaOrAreListed)
{
    json entree{{"donnees", donnees()}, {"formules", json::array()}};
    std::vector<std::string> cas;
    for (const auto &[famille, formules] : familles())
        for (const auto &f : formules) {
            cas.push_back(f);
            entree["formules"].push_back(f);
        }
    const json peer = lancerPeers(entree);
    ASSERT_TRUE(peer.is_object());
    ASSERT_EQ(peer["hf"].size(), cas.size());
    Divergences divergences("hf");
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const json nous = resultatStocke(evaluerDansDonnees(cas[i]));
        const json &eux = peer["hf"][i];
        divergences.verifier(cas[i], egaux(nous, eux), texteResultat(nous), texteResultat(eux));
    }
}

TEST(SheetsDifferential, FunctionsAgreeWithFormulajsOrAreListed)
{
    // (formulajs function, arguments, our formula); the dotted names are the package's
    // current names of our functions (STDEV is STDEV.S there).
    const std::vector<std::tuple<std::string, json, std::string>> cas = {
        {"PMT", {0.05 / 12, 360, 200000}, "=PMT(0.05/12,360,200000)"},
        {"PMT", {0.05, 10, 1000, 100, 1}, "=PMT(0.05,10,1000,100,1)"},
        {"PMT", {0, 10, 1000}, "=PMT(0,10,1000)"},
        {"FV", {0.05, 10, -100}, "=FV(0.05,10,-100)"},
        {"FV", {0.04, 5, -50, -1000, 1}, "=FV(0.04,5,-50,-1000,1)"},
        {"PV", {0.05, 10, -100}, "=PV(0.05,10,-100)"},
        {"PV", {0.03, 12, -200, 500}, "=PV(0.03,12,-200,500)"},
        {"NPV", {0.1, 100, 100}, "=NPV(0.1,100,100)"},
        {"NPV", {0.08, -1000, 300, 400, 500}, "=NPV(0.08,-1000,300,400,500)"},
        {"STDEV.S", {2, 4, 4, 4, 5, 5, 7, 9}, "=STDEV(2,4,4,4,5,5,7,9)"},
        {"STDEV.P", {2, 4, 4, 4, 5, 5, 7, 9}, "=STDEVP(2,4,4,4,5,5,7,9)"},
        {"VAR.S", {1, 2, 3, 4}, "=VAR(1,2,3,4)"},
        {"VARP", {1, 2, 3, 4}, "=VARP(1,2,3,4)"},
        {"MEDIAN", {5, 1, 4, 2}, "=MEDIAN(5,1,4,2)"},
        {"MODE.SNGL", {1, 2, 2, 3, 3}, "=MODE(1,2,2,3,3)"},
        {"MODE.SNGL", {3, 1, 1, 3}, "=MODE(3,1,1,3)"},
        // B1:B5 holds 10, 20, 30, 40, 50.
        {"RANK.EQ", {30, {10, 20, 30, 40, 50}}, "=RANK(30,B1:B5)"},
        {"RANK.EQ", {30, {10, 20, 30, 40, 50}, 1}, "=RANK(30,B1:B5,1)"},
        {"PERCENTILE.INC", {{10, 20, 30, 40, 50}, 0.3}, "=PERCENTILE(B1:B5,0.3)"},
        {"QUARTILE.INC", {{10, 20, 30, 40, 50}, 1}, "=QUARTILE(B1:B5,1)"},
        {"LARGE", {{10, 20, 30, 40, 50}, 2}, "=LARGE(B1:B5,2)"},
        {"AVERAGEA", {1, 2, 3}, "=AVERAGEA(1,2,3)"},
        {"GCD", {24, 36, 60}, "=GCD(24,36,60)"},
        {"LCM", {4, 6, 10}, "=LCM(4,6,10)"},
        {"FACT", {10}, "=FACT(10)"},
        {"ROUND", {-1234.5678, 2}, "=ROUND(-1234.5678,2)"},
        {"ROUND", {2.675, 2}, "=ROUND(2.675,2)"},
        {"ROUNDUP", {3.14159, 3}, "=ROUNDUP(3.14159,3)"},
        {"ROUNDDOWN", {-3.7, 0}, "=ROUNDDOWN(-3.7,0)"},
        {"TRUNC", {-3.7}, "=TRUNC(-3.7)"},
        {"INT", {-2.5}, "=INT(-2.5)"},
        {"MOD", {-3, 2}, "=MOD(-3,2)"},
        {"MOD", {3, -2}, "=MOD(3,-2)"},
        {"ODD", {4.2}, "=ODD(4.2)"},
        {"EVEN", {-3.1}, "=EVEN(-3.1)"},
        {"QUOTIENT", {-17, 5}, "=QUOTIENT(-17,5)"},
        {"SUMSQ", {1, 2, 3}, "=SUMSQ(1,2,3)"},
        {"DEGREES", {1}, "=DEGREES(1)"},
        {"ATAN2", {1, 2}, "=ATAN2(1,2)"},
        {"LOG", {8, 2}, "=LOG(8,2)"},
        {"CONCAT", {"a", 1, "b"}, "=CONCAT(\"a\",1,\"b\")"},
        {"PROPER", {"jean-pierre o'neil"}, "=PROPER(\"jean-pierre o'neil\")"},
        {"SUBSTITUTE", {"a-b-c", "-", "+", 2}, "=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)"},
        {"REPLACE", {"abcdef", 3, 2, "X"}, "=REPLACE(\"abcdef\",3,2,\"X\")"},
        {"SEARCH", {"b", "abcb", 3}, "=SEARCH(\"b\",\"abcb\",3)"},
        {"TRIM", {"  a   b  "}, "=TRIM(\"  a   b  \")"},
        {"REPT", {"ab", 3}, "=REPT(\"ab\",3)"},
        {"TEXTJOIN", {"-", true, "a", "", "b"}, "=TEXTJOIN(\"-\",TRUE,\"a\",\"\",\"b\")"},
        {"TEXT", {1234.5, "#,##0.00"}, "=TEXT(1234.5,\"#,##0.00\")"},
        {"TEXT", {0.256, "0%"}, "=TEXT(0.256,\"0%\")"},
    };
    json entree{{"donnees", donnees()}, {"formulajs", json::array()}};
    for (const auto &[nom, args, f] : cas)
        entree["formulajs"].push_back(json::array({nom, args}));
    const json peer = lancerPeers(entree);
    ASSERT_TRUE(peer.is_object());
    ASSERT_EQ(peer["formulajs"].size(), cas.size());
    Divergences divergences("formulajs");
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const json nous = resultatStocke(evaluerDansDonnees(std::get<2>(cas[i])));
        const json &eux = peer["formulajs"][i];
        divergences.verifier(std::get<2>(cas[i]), egaux(nous, eux), texteResultat(nous),
                             texteResultat(eux));
    }
}

TEST(SheetsDifferential, NumberFormatsAgreeWithSsfOrAreListed)
{
    const std::vector<std::pair<std::string, double>> cas = {
        {"#,##0.00", 1234567.891},
        {"#,##0", -1234.5},
        {"0", 2.5},
        {"0", -2.5},
        {"0%", 0.256},
        {"0.00%", 0.12345},
        {"0.00E+00", 12345},
        {"0.00E+00", 0.00012345},
        {"#,##0.00 \"€\"", 1234.5},
        {"\"$\"#,##0.00", -5},
        {"0;(0)", -5},
        {"00000", 42},
        {"#,##0,", 1234567},
        {"0.0#", 2},
        {"[Red]0.00", 3},
        {"yyyy-mm-dd", 45000},
        {"dd/mm/yyyy", 45000},
        {"dddd d mmmm yy", 45000},
        {"m/d/yy", 45000},
        {"hh:mm", 0.75},
        {"h:mm AM/PM", 0.75},
        {"mm:ss", 0.5 + 95.0 / 86400},
        {"yyyy-mm-dd hh:mm", 45000.5},
        {"0.000", 3.14159},
        {"#,##0.0", 999999.96},
        {"0.00", 0.005},
        {"ddd", 45292},
        {"mmm yyyy", 45292},
        {"0", 0},
        {"#,##0.00;-#,##0.00", -1234.5},
        {"0.0", 1e10},
        {"h:mm:ss", 0.999},
        {"General", 1234.5},
        {"General", 0.1 + 0.2},
        {"0.00", 2.675},
        {"0.0", -0.05},
        {"#.##", 0.5},
        {"0.00;(0.00);\"zero\"", 0},
        {"0.00E+00", 0},
        {"#,##0.00", 1.005},
        {"0", 1e15},
        {"#,##0", 999.5},
        {"General", 123456789012.0},
        {"General", -1.0 / 3},
        {"General", 1e-10},
        {"yyyy-mm-dd", 60},
        {"yyyy-mm-dd", 59},
        {"yyyy-mm-dd", 61},
        {"d/m/yyyy h:mm", 45351.25},
        {"mmmm", 45292},
        {"dddd", 45296},
    };
    json entree{{"donnees", donnees()}, {"formats", json::array()}};
    for (const auto &[code, x] : cas)
        entree["formats"].push_back(json::array({code, x}));
    const json peer = lancerPeers(entree);
    ASSERT_TRUE(peer.is_object());
    ASSERT_EQ(peer["ssf"].size(), cas.size());
    Divergences divergences("ssf");
    for (std::size_t i = 0; i < cas.size(); ++i) {
        const std::string nous =
            formaterNombre(QString::fromStdString(cas[i].first), cas[i].second).toStdString();
        const std::string eux = peer["ssf"][i].get<std::string>();
        divergences.verifier(cas[i].first + " with " + nombreEnTexte(cas[i].second).toStdString(),
                             nous == eux, json(nous).dump(), json(eux).dump());
    }
}

TEST(SheetsDifferential, FrenchNamesRoundTripAgainstHyperFormulaPack)
{
    const json peer = lancerPeers(json{{"donnees", donnees()}});
    ASSERT_TRUE(peer.is_object());
    const json &fr = peer["fr"];
    Divergences divergences("fr");
    int verifies = 0;
    for (const QString &en : nomsFonctions()) {
        const std::string e = en.toStdString();
        // The pack leaves some functions without a French name: nothing to round-trip.
        if (!fr.contains(e) || fr[e].get<std::string>().empty())
            continue;
        const QString francais = QString::fromStdString(fr[e].get<std::string>());
        // The pack's French name, typed, is stored as the English name...
        const QString stocke = normaliserFormule('=' + francais.toLower() + "(1;2)");
        const QString attendu = '=' + en + "(1,2)";
        divergences.verifier(francais.toStdString(), stocke == attendu, stocke.toStdString(),
                             attendu.toStdString());
        // ...and our own French name for it does the same.
        const QString notre = nomsAnglaisVersFrancais().value(en, en);
        EXPECT_EQ(normaliserFormule('=' + notre + "(1;2)"), attendu) << notre.toStdString();
        ++verifies;
    }
    EXPECT_GT(verifies, 100);
}

}  // namespace
}  // namespace brivo::editors::sheets
