// The formula engine against HyperFormula, run by node in the same invocation, on a generated
// workbook of 10k, 50k and 100k rows: cold computation, an edit at the top of the dependent chain
// and an edit nobody reads. Every formula value of both engines is compared at the end.
//
// Usage: bench_sheets [rows...]   (default 10000 50000 100000)

#include "features/editors/natif/sheets/formules/calcul.h"
#include "features/editors/natif/sheets/formules/valeurs.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace brivo::editors::sheets;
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
std::vector<Cellule> classeur(int n, int dc = 0) {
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
        out.push_back({i, dc + 3, i == 0 ? "=" + A + "1" : "=" + D + std::to_string(i) + "+" + A + r});
        out.push_back({i, dc + 4, "=VLOOKUP(MOD(ROW(),100),$" + H + "$1:$" + I + "$100,2,0)"});
        out.push_back({i, dc + 5, "=IF(" + C + r + ">1000,ROUND(" + C + r + "/3,2),TEXT(" + A + r + ",\"0.00\"))"});
    }
    for (int i = 0; i < kTable; ++i) {
        out.push_back({i, dc + 7, i});
        out.push_back({i, dc + 8, i * 3 + 0.5});
    }
    auto plage = [&fin](const std::string &col) { return "$" + col + "$1:$" + col + "$" + fin; };
    for (int k = 0; k < 10; ++k)
        out.push_back({k, dc + 10, "=SUMIFS(" + plage(A) + "," + plage(B) + ",\"cat" + std::to_string(k) + "\")"});
    out.push_back({10, dc + 10, "=SUMIFS(" + plage(D) + "," + plage(B) + ",\"cat0\")"});
    out.push_back({0, dc + kColL, 5});
    return out;
}

struct Edition {
    const char *nom;
    int ligne, col;
    std::vector<double> valeurs;
};
const std::vector<Edition> &editions() {
    static const std::vector<Edition> e = {{"chaine", 0, kColA, {1000.5, 2, 7.25}},
                                           {"personne", 0, kColL, {6, 7, 8}}};
    return e;
}

double maintenant() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

json enJson(const Valeur &v) {
    switch (v.index()) {
    case 1: return json::array({"n", std::get<double>(v)});
    case 2: return json::array({"s", std::get<QString>(v).toStdString()});
    case 3: return json::array({"b", std::get<bool>(v)});
    case 4: return json::array({"e", std::get<ErreurF>(v).code.toStdString()});
    default: return json::array({"vide"});
    }
}

bool egaux(const json &a, const json &b) {
    if (a[0] != b[0]) return false;
    if (a[0] == "n") {
        const double x = a[1].get<double>(), y = b[1].get<double>();
        return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    return a.size() < 2 || a[1] == b[1];
}

struct Mesure {
    double froid = 0;
    std::map<std::string, double> editions;  // median of the edits
    double premiereChaine = 0;               // the first edit at the top of the chain
    double ecritureChaine = 0;               // ours: chain results written back (median, untimed)
};

struct Resultat {
    Mesure nous, eux;
    std::size_t compares = 0, differents = 0;
    bool ok = false;
};

// Our side: the snapshot built from the cells, every formula computed, then the edits. As for
// HyperFormula, whose input array is in memory before its clock starts, the texts are converted
// first and the values are read out after the clock stops.
Mesure nous(const std::vector<Cellule> &cellules, int dc, std::map<CleCellule, Valeur> &valeurs) {
    Mesure m;
    std::vector<Valeur> contenus;
    contenus.reserve(cellules.size());
    for (const Cellule &c : cellules)
        contenus.push_back(c.contenu.is_number() ? Valeur(c.contenu.get<double>())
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
        for (CleCellule k : formules) calcules.push_back(calcul.calculer(k));
    }
    m.froid = maintenant() - t;
    for (std::size_t i = 0; i < formules.size(); ++i) valeurs[formules[i]] = calcules[i];

    // The results are stored in the cells, as the document holds them between edits.
    auto stocker = [&](CleCellule k, const Valeur &v) {
        const CelluleGrille *c = g.at(f, ligneDeCle(k), colDeCle(k));
        g.poser(f, ligneDeCle(k), colDeCle(k), avecResultat(Json{{"f", c->formule.toStdString()}}, v));
    };
    for (const auto &[k, v] : valeurs) stocker(k, v);

    // An edit: the new value, then the recalculation of what reads it.
    for (const Edition &e : editions()) {
        std::vector<double> temps, ecritures;
        for (double x : e.valeurs) {
            t = maintenant();
            g.poserValeur(f, e.ligne, e.col + dc, x);
            Calcul calcul(g);
            const auto recalcules = calcul.recalculer({cle(f, e.ligne, e.col + dc)});
            temps.push_back(maintenant() - t);
            t = maintenant();
            for (const auto &[k, v] : recalcules) stocker(k, v);
            ecritures.push_back(maintenant() - t);
            for (const auto &[k, v] : recalcules) valeurs[k] = v;
        }
        if (std::string(e.nom) == "chaine") {
            m.premiereChaine = temps.front();
            m.ecritureChaine = mediane(ecritures);
        }
        m.editions[e.nom] = mediane(temps);
    }
    return m;
}

json tableau(const std::vector<Cellule> &cellules) {
    json contenu = json::array();
    for (const Cellule &c : cellules) {
        while (int(contenu.size()) <= c.ligne) contenu.push_back(json::array());
        json &ligne = contenu[c.ligne];
        while (int(ligne.size()) <= c.col) ligne.push_back(nullptr);
        ligne[c.col] = c.contenu;
    }
    return contenu;
}

// Both sides first run a small workbook of other formula texts (the same for both), so that
// neither is measured while warming up: not HyperFormula's JIT, not our allocator.
constexpr int kEchauffementLignes = 1000, kEchauffementDecalage = 13;

Resultat mesurer(int n) {
    Resultat res;
    const std::vector<Cellule> cellules = classeur(n);
    const std::vector<Cellule> echauffement = classeur(kEchauffementLignes, kEchauffementDecalage);
    {
        std::map<CleCellule, Valeur> ignorees;
        (void)nous(echauffement, kEchauffementDecalage, ignorees);
    }
    std::map<CleCellule, Valeur> valeurs;
    res.nous = nous(cellules, 0, valeurs);

    // HyperFormula on the same cells and edits.
    json eds = json::array();
    for (const Edition &e : editions())
        eds.push_back({{"nom", e.nom}, {"ligne", e.ligne}, {"col", e.col}, {"valeurs", e.valeurs}});
    QTemporaryFile fichier;
    if (!fichier.open()) return res;
    fichier.write(QByteArray::fromStdString(json{{"contenu", tableau(cellules)},
                                                       {"echauffement", tableau(echauffement)},
                                                       {"decalage", kEchauffementDecalage},
                                                       {"editions", eds}}.dump()));
    fichier.flush();
    QProcess node;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("NODE_PATH", BRIVO_PEERS_DIR);
    node.setProcessEnvironment(env);
    node.start("node", {QStringLiteral(BRIVO_SHEETS_BENCH_DIR "/hyperformula_bench.js"), fichier.fileName()});
    if (!node.waitForFinished(600000) || node.exitCode() != 0) {
        std::fprintf(stderr, "node: %s\n", node.readAllStandardError().constData());
        return res;
    }
    const json eux = json::parse(node.readAllStandardOutput().toStdString(), nullptr, false);
    if (!eux.is_object()) return res;
    res.eux.froid = eux["froid"].get<double>();
    for (const Edition &e : editions()) {
        const auto temps = eux["editions"][e.nom].get<std::vector<double>>();
        res.eux.editions[e.nom] = mediane(temps);
        if (std::string(e.nom) == "chaine") res.eux.premiereChaine = temps.front();
    }

    // Every formula value after the edits, one by one.
    for (const json &x : eux["formules"]) {
        const CleCellule k = cle(0, x[0].get<int>(), x[1].get<int>());
        const json theirs(x.begin() + 2, x.end());
        const auto it = valeurs.find(k);
        const json ours = it == valeurs.end() ? json::array({"absent"}) : enJson(scalaire(it->second));
        ++res.compares;
        if (!egaux(ours, theirs)) {
            if (++res.differents <= 5)
                std::fprintf(stderr, "  R%dC%d: ours %s, HyperFormula %s\n", x[0].get<int>() + 1, x[1].get<int>() + 1,
                             ours.dump().c_str(), theirs.dump().c_str());
        }
    }
    res.ok = res.compares == valeurs.size() && res.differents == 0;
    return res;
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<int> tailles;
    for (int i = 1; i < argc; ++i) tailles.push_back(std::atoi(argv[i]));
    if (tailles.empty()) tailles = {10000, 50000, 100000};
    std::printf("%8s | %-22s | %9s %9s %7s | %9s %9s %7s | %9s %9s %7s | %s\n", "rows", "", "cold ms", "HF ms", "HF/us",
                "chain ms", "HF ms", "HF/us", "unread ms", "HF ms", "HF/us", "values");
    int code = 0;
    for (int n : tailles) {
        const Resultat r = mesurer(n);
        auto ratio = [](double nous, double eux) { return nous > 0 ? eux / nous : 0.0; };
        std::printf("%8d | %-22s | %9.1f %9.1f %6.1fx | %9.2f %9.2f %6.1fx | %9.3f %9.3f %6.1fx | %zu compared, %s\n", n,
                    "ours vs HyperFormula", r.nous.froid, r.eux.froid, ratio(r.nous.froid, r.eux.froid),
                    r.nous.editions.at("chaine"), r.eux.editions.count("chaine") ? r.eux.editions.at("chaine") : 0,
                    ratio(r.nous.editions.at("chaine"), r.eux.editions.count("chaine") ? r.eux.editions.at("chaine") : 0),
                    r.nous.editions.at("personne"), r.eux.editions.count("personne") ? r.eux.editions.at("personne") : 0,
                    ratio(r.nous.editions.at("personne"),
                          r.eux.editions.count("personne") ? r.eux.editions.at("personne") : 0),
                    r.compares, r.ok ? "all equal" : "DIFFERENT");
        // The first chain edit also builds our reverse index of reads (HyperFormula builds its
        // graph during the cold computation). Writing the results back as cell maps (display
        // texts included) is left out of both sides' edit times; ours is shown for reference.
        std::printf("%8s | %-22s | first chain edit: %.2f ms vs %.2f ms, %.1fx; chain results written back: %.2f ms\n",
                    "", "", r.nous.premiereChaine, r.eux.premiereChaine,
                    ratio(r.nous.premiereChaine, r.eux.premiereChaine), r.nous.ecritureChaine);
        if (!r.ok) code = 1;
    }
    return code;
}
