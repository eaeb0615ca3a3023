// The formula engine against HyperFormula, run by node in the same invocation.
//
// Patterns written on every row (a running total, COUNTIF, SUMIFS and MATCH over whole
// columns) at 5k, 20k and 100k rows: cold computation, then an edit of A1 that every formula
// reads. Then a generated workbook of 10k, 50k and 100k rows: cold computation, an edit at the
// top of the dependent chain (the first one apart, and with its results written back into the
// document in one transaction) and an edit nobody reads. Every formula value of both engines
// is compared at the end of each run HyperFormula finishes within its time limit.
//
// Usage: bench_sheets [motifs|classeur] [=pattern text] [rows...]
// BRIVO_BENCH_HF_LIMITE (seconds, default 60) bounds each HyperFormula run.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/crdt/y_doc.h"
#include "features/editors/natif/sheets/formules/calcul.h"
#include "features/editors/natif/sheets/formules/resultats.h"
#include "features/editors/natif/sheets/formules/valeurs.h"

#include "../bench_peer.h"

using namespace brivo::editors::sheets;
using brivo::YDoc;
using brivo::YOp;
using nlohmann::json;

namespace {

constexpr int kColA = 0, kColL = 11;
constexpr int kTable = 100;  // rows of the VLOOKUP table in H:I

// One generated cell: a number, a text, or a formula ("=...").
struct Cellule {
    int ligne, col;
    json contenu;
};

// Columns: A numbers, B category texts, C arithmetic, D the running total (a chain as long as
// the sheet), E VLOOKUP into H1:I100, F IF/ROUND/TEXT, H:I the lookup table, K1:K11 SUMIFS over
// the whole sheet, L a number nobody reads. With `dc`, everything sits that many columns to the
// right (the warm-up workbook, whose formula texts then differ from the measured one's).
std::vector<Cellule> classeur(int n, int dc = 0)
{
    auto L = [dc](int col) { return lettresColonne(col + dc).toStdString(); };
    const std::string A = L(0), B = L(1), C = L(2), D = L(3), H = L(7), I = L(8);
    std::vector<Cellule> out;
    out.reserve(std::size_t(n) * 6 + 2 * kTable + 12);
    const std::string fin = std::to_string(n);
    for (int i = 0; i < n; ++i) {
        const std::string r = std::to_string(i + 1);
        out.push_back({i, dc + 0, (i * 37 % 1000) + 0.25 * (i % 4)});
        out.push_back({i, dc + 1, "cat" + std::to_string(i % 10)});
        out.push_back({i, dc + 2, "=" + A + r + "*2+1"});
        out.push_back(
            {i, dc + 3, i == 0 ? "=" + A + "1" : "=" + D + std::to_string(i) + "+" + A + r});
        out.push_back({i, dc + 4, "=VLOOKUP(MOD(ROW(),100),$" + H + "$1:$" + I + "$100,2,0)"});
        out.push_back(
            {i, dc + 5,
             "=IF(" + C + r + ">1000,ROUND(" + C + r + "/3,2),TEXT(" + A + r + ",\"0.00\"))"});
    }
    for (int i = 0; i < kTable; ++i) {
        out.push_back({i, dc + 7, i});
        out.push_back({i, dc + 8, i * 3 + 0.5});
    }
    auto plage = [&fin](const std::string &col) { return "$" + col + "$1:$" + col + "$" + fin; };
    for (int k = 0; k < 10; ++k)
        out.push_back(
            {k, dc + 10,
             "=SUMIFS(" + plage(A) + "," + plage(B) + ",\"cat" + std::to_string(k) + "\")"});
    out.push_back({10, dc + 10, "=SUMIFS(" + plage(D) + "," + plage(B) + ",\"cat0\")"});
    out.push_back({0, dc + kColL, 5});
    return out;
}

struct Edition {
    const char *nom;
    int ligne, col;
    std::vector<double> valeurs;
};
const std::vector<Edition> &editions()
{
    static const std::vector<Edition> e = {{"chaine", 0, kColA, {1000.5, 2, 7.25}},
                                           {"personne", 0, kColL, {6, 7, 8}}};
    return e;
}

using brivo::bench::mediane;
double maintenant() { return brivo::bench::maintenantMs(); }

json enJson(const Valeur &v)
{
    switch (v.index()) {
    case 1: return json::array({"n", std::get<double>(v)});
    case 2: return json::array({"s", std::get<QString>(v).toStdString()});
    case 3: return json::array({"b", std::get<bool>(v)});
    case 4: return json::array({"e", std::get<ErreurF>(v).code.toStdString()});
    default: return json::array({"vide"});
    }
}

bool egaux(const json &a, const json &b)
{
    if (a[0] != b[0])
        return false;
    if (a[0] == "n") {
        const double x = a[1].get<double>(), y = b[1].get<double>();
        return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    return a.size() < 2 || a[1] == b[1];
}

struct Mesure {
    double froid = 0;
    std::map<std::string, double> editions;  // median of the edits (recalculation)
    double premiereChaine = 0;               // the first edit at the top of the chain
    double chaineSuivantes = 0;              // the chain edits after the first (median)
    double chaineCartes = 0;          // ours: chain edit and the changed cell maps built (median)
    double chaineEcrite = 0;          // ours: chain edit with its results written back (median)
    std::size_t cellulesEcrites = 0;  // ours: cells written back by one chain edit
    bool fini = true;                 // HyperFormula: finished within its limit
};

struct Resultat {
    Mesure nous, eux;
    double froidMedian = 0;  // ours: median of several cold computations
    std::size_t compares = 0, differents = 0;
    bool ok = false;
};

// A cell map for a plain value, as the document holds it.
Json carteValeur(const Valeur &v)
{
    Json c = Json::object();
    if (estNombre(v))
        c["v"] = std::get<double>(v);
    else
        c["v"] = std::get<QString>(v).toStdString();
    return c;
}

// Our side: the snapshot built from the cells, every formula computed, then the edits. As for
// HyperFormula, whose input array is in memory before its clock starts, the texts are converted
// first and the values are read out after the clock stops. With a document, the workbook is also
// loaded into it (untimed) and the chain edits write their results back into it.
Mesure nous(const std::vector<Cellule> &cellules, int dc, const std::vector<Edition> &eds,
            std::map<CleCellule, Valeur> &valeurs, YDoc *document)
{
    Mesure m;
    std::vector<Valeur> contenus;
    contenus.reserve(cellules.size());
    for (const Cellule &c : cellules)
        contenus.push_back(c.contenu.is_number()
                               ? Valeur(c.contenu.get<double>())
                               : Valeur(QString::fromStdString(c.contenu.get<std::string>())));
    Grille g;
    const int f = g.ajouterFeuille("s1", "Feuille1");
    std::vector<CleCellule> formules;
    std::vector<Valeur> calcules;
    double t = maintenant();
    g.reserver(f, cellules.size());
    for (std::size_t i = 0; i < cellules.size(); ++i) {
        const Cellule &c = cellules[i];
        if (estTexte(contenus[i]) && std::get<QString>(contenus[i]).startsWith('='))
            g.poserFormule(f, c.ligne, c.col, std::get<QString>(contenus[i]));
        else
            g.poserValeur(f, c.ligne, c.col, contenus[i]);
    }
    {
        Calcul calcul(g);
        formules = g.cellulesFormules();
        calcules.reserve(formules.size());
        for (CleCellule k : formules)
            calcules.push_back(calcul.calculer(k));
    }
    m.froid = maintenant() - t;
    for (std::size_t i = 0; i < formules.size(); ++i)
        valeurs[formules[i]] = calcules[i];

    // The results are stored in the cells, as the document holds them between edits.
    auto carte = [&](CleCellule k, const Valeur &v) {
        const CelluleGrille *c = g.at(f, ligneDeCle(k), colDeCle(k));
        return avecResultat(Json{{"f", c->formule.toStdString()}}, v);
    };
    for (const auto &[k, v] : valeurs)
        g.poser(f, ligneDeCle(k), colDeCle(k), carte(k, v));
    if (document) {
        std::vector<Json> ops;
        auto vider = [&]() {
            document->transact(ops);
            ops.clear();
        };
        for (std::size_t i = 0; i < cellules.size(); ++i) {
            const Cellule &c = cellules[i];
            const CleCellule k = cle(f, c.ligne, c.col);
            const auto it = valeurs.find(k);
            ops.push_back(
                YOp::mapSet("cells", cleCellule("s1", c.ligne, c.col),
                            it != valeurs.end() ? carte(k, it->second) : carteValeur(contenus[i])));
            if (ops.size() == 20000)
                vider();
        }
        vider();
    }

    // An edit: the new value, then the recalculation of what reads it.
    for (const Edition &e : eds) {
        std::vector<double> temps, cartes, ecrites;
        for (double x : e.valeurs) {
            t = maintenant();
            g.poserValeur(f, e.ligne, e.col + dc, x);
            Calcul calcul(g);
            const auto recalcules = calcul.recalculer({cle(f, e.ligne, e.col + dc)});
            const double recalcul = maintenant() - t;
            temps.push_back(recalcul);
            if (document && std::string(e.nom) == "chaine") {
                // The same edit as the user sees it: the written cell and the changed results in
                // one transaction of the document, and in the snapshot.
                t = maintenant();
                const auto changes = resultatsChanges(g, recalcules, calcul.inconnues());
                cartes.push_back(recalcul + maintenant() - t);
                ecrireResultats(*document, g,
                                {ResultatEcrit{cle(f, e.ligne, e.col + dc), carteValeur(x)}},
                                changes);
                ecrites.push_back(recalcul + maintenant() - t);
                m.cellulesEcrites = changes.size() + 1;
            } else {
                for (const auto &[k, v] : recalcules)
                    g.poser(f, ligneDeCle(k), colDeCle(k), carte(k, v));
            }
            for (const auto &[k, v] : recalcules)
                valeurs[k] = v;
        }
        if (std::string(e.nom) == "chaine") {
            m.premiereChaine = temps.front();
            m.chaineSuivantes = mediane(std::vector<double>(temps.begin() + 1, temps.end()));
            if (!ecrites.empty())
                m.chaineEcrite = mediane(ecrites);
            if (!cartes.empty())
                m.chaineCartes = mediane(cartes);
        }
        m.editions[e.nom] = mediane(temps);
    }
    return m;
}

json tableau(const std::vector<Cellule> &cellules)
{
    json contenu = json::array();
    for (const Cellule &c : cellules) {
        while (int(contenu.size()) <= c.ligne)
            contenu.push_back(json::array());
        json &ligne = contenu[c.ligne];
        while (int(ligne.size()) <= c.col)
            ligne.push_back(nullptr);
        ligne[c.col] = c.contenu;
    }
    return contenu;
}

double limiteHf()
{
    const double s = qEnvironmentVariable("BRIVO_BENCH_HF_LIMITE").toDouble();
    return s > 0 ? s : 60;
}

// HyperFormula on the same cells and edits, within its time limit; its formula values are
// compared with ours.
void eux(Resultat &res, const std::vector<Cellule> &cellules,
         const std::vector<Cellule> &echauffement, int decalage, const std::vector<Edition> &eds,
         const std::map<CleCellule, Valeur> &valeurs)
{
    json js = json::array();
    for (const Edition &e : eds)
        js.push_back({{"nom", e.nom}, {"ligne", e.ligne}, {"col", e.col}, {"valeurs", e.valeurs}});
    QTemporaryFile fichier;
    if (!fichier.open())
        return;
    fichier.write(QByteArray::fromStdString(json{
        {"contenu", tableau(cellules)},
        {"echauffement", tableau(echauffement)},
        {"decalage", decalage},
        {"editions", js}}.dump()));
    fichier.flush();
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", BRIVO_PEERS_DIR);
    node.setProcessEnvironment(env);
    node.start("node", {QStringLiteral(BRIVO_SHEETS_BENCH_DIR "/hyperformula_bench.js"),
                        fichier.fileName()});
    if (!node.waitForFinished(int(limiteHf() * 1000))) {
        node.kill();
        node.waitForFinished();
        res.eux.fini = false;
        res.ok = true;  // nothing to compare
        return;
    }
    if (node.exitCode() != 0) {
        std::fprintf(stderr, "node: %s\n", node.readAllStandardError().constData());
        return;
    }
    const json sortie = json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
    if (!sortie.is_object())
        return;
    res.eux.froid = sortie["froid"].get<double>();
    for (const Edition &e : eds) {
        const auto temps = sortie["editions"][e.nom].get<std::vector<double>>();
        res.eux.editions[e.nom] = mediane(temps);
        if (std::string(e.nom) == "chaine")
            res.eux.premiereChaine = temps.front();
    }
    // Every formula value after the edits, one by one.
    for (const json &x : sortie["formules"]) {
        const CleCellule k = cle(0, x[0].get<int>(), x[1].get<int>());
        const json theirs(x.begin() + 2, x.end());
        const auto it = valeurs.find(k);
        const json ours =
            it == valeurs.end() ? json::array({"absent"}) : enJson(scalaire(it->second));
        ++res.compares;
        if (!egaux(ours, theirs)) {
            if (++res.differents <= 5)
                std::fprintf(stderr, "  R%dC%d: ours %s, HyperFormula %s\n", x[0].get<int>() + 1,
                             x[1].get<int>() + 1, ours.dump().c_str(), theirs.dump().c_str());
        }
    }
    res.ok = res.compares == valeurs.size() && res.differents == 0;
}

// Both sides first run a small workbook of other formula texts (the same for both), so that
// neither is measured while warming up: not HyperFormula's JIT, not our allocator.
constexpr int kEchauffementLignes = 1000, kEchauffementDecalage = 13;

Resultat mesurer(int n, YDoc &document)
{
    Resultat res;
    const std::vector<Cellule> cellules = classeur(n);
    const std::vector<Cellule> echauffement = classeur(kEchauffementLignes, kEchauffementDecalage);
    {
        std::map<CleCellule, Valeur> ignorees;
        (void)nous(echauffement, kEchauffementDecalage, editions(), ignorees, nullptr);
    }
    std::map<CleCellule, Valeur> valeurs;
    res.nous = nous(cellules, 0, editions(), valeurs, &document);
    eux(res, cellules, echauffement, kEchauffementDecalage, editions(), valeurs);
    return res;
}

// One formula written on every row over A (numbers) and B (ten category texts).
struct Motif {
    const char *nom;
    std::string (*formule)(const std::string &A, const std::string &B, const std::string &r);
    double objectif;  // times faster than HyperFormula, cold and edit
};
const std::vector<Motif> &motifs()
{
    static const std::vector<Motif> m = {
        {"=SUM(A$1:A{r})",
         [](const std::string &A, const std::string &, const std::string &r) {
             return "=SUM(" + A + "$1:" + A + r + ")";
         },
         5},
        {"=COUNTIF(A:A,A{r})",
         [](const std::string &A, const std::string &, const std::string &r) {
             return "=COUNTIF(" + A + ":" + A + "," + A + r + ")";
         },
         20},
        {"=SUMIFS(A:A,B:B,B{r})",
         [](const std::string &A, const std::string &B, const std::string &r) {
             return "=SUMIFS(" + A + ":" + A + "," + B + ":" + B + "," + B + r + ")";
         },
         20},
        {"=MATCH(A{r},A:A,0)",
         [](const std::string &A, const std::string &, const std::string &r) {
             return "=MATCH(" + A + r + "," + A + ":" + A + ",0)";
         },
         20},
    };
    return m;
}

std::vector<Cellule> classeurMotif(const Motif &motif, int n, int dc = 0)
{
    const std::string A = lettresColonne(dc).toStdString(),
                      B = lettresColonne(dc + 1).toStdString();
    std::vector<Cellule> out;
    out.reserve(std::size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        out.push_back({i, dc, (i * 37 % 1000) + 0.25 * (i % 4)});
        out.push_back({i, dc + 1, "cat" + std::to_string(i % 10)});
        out.push_back({i, dc + 2, motif.formule(A, B, std::to_string(i + 1))});
    }
    return out;
}

Resultat mesurerMotif(const Motif &motif, int n)
{
    static const std::vector<Edition> eds = {{"chaine", 0, kColA, {1000.5, 2, 7.25}}};
    constexpr int kMotifEchauffement = 500, kMotifDecalage = 5;
    Resultat res;
    const std::vector<Cellule> cellules = classeurMotif(motif, n);
    const std::vector<Cellule> echauffement =
        classeurMotif(motif, kMotifEchauffement, kMotifDecalage);
    {
        std::map<CleCellule, Valeur> ignorees;
        (void)nous(echauffement, kMotifDecalage, eds, ignorees, nullptr);
    }
    std::map<CleCellule, Valeur> valeurs;
    res.nous = nous(cellules, 0, eds, valeurs, nullptr);
    // The growth figure takes the median of three cold computations: one run slowed by what
    // else the machine runs is not the cost of the size.
    std::vector<double> froids{res.nous.froid};
    for (int i = 1; i < 3; ++i) {
        std::map<CleCellule, Valeur> encore;
        froids.push_back(nous(cellules, 0, eds, encore, nullptr).froid);
    }
    res.froidMedian = mediane(froids);
    eux(res, cellules, echauffement, kMotifDecalage, eds, valeurs);
    return res;
}

double rapport(double nous, double eux) { return nous > 0 ? eux / nous : 0.0; }

// "12.3x", or ">12.3x" when HyperFormula did not finish (its time limit is then a lower bound).
std::string fois(const Mesure &nous, const Mesure &eux, double ours, double theirs)
{
    char buf[32];
    if (!eux.fini)
        std::snprintf(buf, sizeof buf, ">%.0fx", rapport(ours, limiteHf() * 1000));
    else
        std::snprintf(buf, sizeof buf, "%.1fx", rapport(ours, theirs));
    (void)nous;
    return buf;
}

std::string ms(const Mesure &m, double x)
{
    char buf[32];
    if (!m.fini)
        std::snprintf(buf, sizeof buf, ">%.0f", limiteHf() * 1000);
    else
        std::snprintf(buf, sizeof buf, "%.1f", x);
    return buf;
}

// Only the patterns whose text contains it (a command line argument starting with "=").
std::string &filtreMotif()
{
    static std::string filtre;
    return filtre;
}

int motifsTable(const std::vector<int> &tailles)
{
    int code = 0;
    std::printf("%-24s %7s | %9s %9s %7s | %8s %9s %7s | %8s | %s\n", "pattern on every row",
                "rows", "cold ms", "HF ms", "x HF", "edit ms", "HF ms", "x HF", "1st edit",
                "values");
    for (const Motif &motif : motifs()) {
        if (std::string(motif.nom).find(filtreMotif()) == std::string::npos)
            continue;
        std::map<int, double> froids;
        for (int n : tailles) {
            const Resultat r = mesurerMotif(motif, n);
            froids[n] = r.froidMedian;
            const double ed = r.nous.editions.at("chaine");
            const double edHf = r.eux.editions.count("chaine") ? r.eux.editions.at("chaine") : 0;
            std::printf("%-24s %7d | %9.1f %9s %7s | %8.2f %9s %7s | %8.2f | %s (goal %.0fx)\n",
                        motif.nom, n, r.nous.froid, ms(r.eux, r.eux.froid).c_str(),
                        fois(r.nous, r.eux, r.nous.froid, r.eux.froid).c_str(), ed,
                        ms(r.eux, edHf).c_str(), fois(r.nous, r.eux, ed, edHf).c_str(),
                        r.nous.premiereChaine,
                        !r.eux.fini ? "HyperFormula stopped"
                        : r.ok      ? "all equal"
                                    : "DIFFERENT",
                        motif.objectif);
            if (!r.ok)
                code = 1;
        }
        if (froids.count(20000) && froids.count(100000))
            std::printf(
                "%-24s growth 20k -> 100k: cold x%.2f (medians of 3 runs: %.1f ms, %.1f "
                "ms; goal <= 6)\n",
                motif.nom, froids[100000] / std::max(froids[20000], 1e-9), froids[20000],
                froids[100000]);
    }
    return code;
}

int classeurTable(const std::vector<int> &tailles)
{
    int code = 0;
    std::printf("%8s | %-22s | %9s %9s %7s | %9s %9s %7s | %9s %9s %7s | %s\n", "rows", "",
                "cold ms", "HF ms", "x HF", "chain ms", "HF ms", "x HF", "unread ms", "HF ms",
                "x HF", "values");
    for (int n : tailles) {
        YDoc doc;
        const Resultat r = mesurer(n, doc);
        auto ed = [&r](const Mesure &m, const char *nom) {
            return m.editions.count(nom) ? m.editions.at(nom) : 0;
        };
        std::printf(
            "%8d | %-22s | %9.1f %9s %7s | %9.2f %9s %7s | %9.3f %9s %7s | %zu compared, %s\n", n,
            "ours vs HyperFormula", r.nous.froid, ms(r.eux, r.eux.froid).c_str(),
            fois(r.nous, r.eux, r.nous.froid, r.eux.froid).c_str(), ed(r.nous, "chaine"),
            ms(r.eux, ed(r.eux, "chaine")).c_str(),
            fois(r.nous, r.eux, ed(r.nous, "chaine"), ed(r.eux, "chaine")).c_str(),
            ed(r.nous, "personne"), ms(r.eux, ed(r.eux, "personne")).c_str(),
            fois(r.nous, r.eux, ed(r.nous, "personne"), ed(r.eux, "personne")).c_str(), r.compares,
            !r.eux.fini ? "HyperFormula stopped"
            : r.ok      ? "all equal"
                        : "DIFFERENT");
        // The first chain edit against the later ones (the reverse index of reads is built with
        // the cold computation), and the chain edit as the user sees it: its results written
        // back into the document in one transaction.
        std::printf("%8s | %-22s | first chain edit %.2f ms = %.2fx the later ones (%.2f ms)\n", "",
                    "", r.nous.premiereChaine,
                    r.nous.premiereChaine / std::max(r.nous.chaineSuivantes, 1e-9),
                    r.nous.chaineSuivantes);
        std::printf(
            "%8s | %-22s | chain edit with write-back of %zu cells: cell maps built %.2f ms (%s vs "
            "HF edit); "
            "written into the document in one transaction %.2f ms (%s vs HF edit %s ms)\n",
            "", "", r.nous.cellulesEcrites, r.nous.chaineCartes,
            fois(r.nous, r.eux, r.nous.chaineCartes, ed(r.eux, "chaine")).c_str(),
            r.nous.chaineEcrite,
            fois(r.nous, r.eux, r.nous.chaineEcrite, ed(r.eux, "chaine")).c_str(),
            ms(r.eux, ed(r.eux, "chaine")).c_str());
        if (!r.ok)
            code = 1;
    }
    return code;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoro::waitFor(YDoc::initialiser());
    std::string quoi;
    std::vector<int> tailles;
    for (int i = 1; i < argc; ++i) {
        if (std::isdigit(static_cast<unsigned char>(argv[i][0])))
            tailles.push_back(std::atoi(argv[i]));
        else if (argv[i][0] == '=')
            filtreMotif() = argv[i];
        else
            quoi = argv[i];
    }
    int code = 0;
    if (quoi.empty() || quoi == "motifs")
        code |= motifsTable(tailles.empty() ? std::vector<int>{5000, 20000, 100000} : tailles);
    if (quoi.empty() || quoi == "classeur")
        code |= classeurTable(tailles.empty() ? std::vector<int>{10000, 50000, 100000} : tailles);
    return code;
}
