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
// the whole sheet, L a number nobody reads.
std::vector<Cellule> classeur(int n) {
    std::vector<Cellule> out;
    out.reserve(std::size_t(n) * 6 + 2 * kTable + 12);
    const std::string fin = std::to_string(n);
    for (int i = 0; i < n; ++i) {
        const std::string r = std::to_string(i + 1);
        out.push_back({i, 0, (i * 37 % 1000) + 0.25 * (i % 4)});
        out.push_back({i, 1, "cat" + std::to_string(i % 10)});
        out.push_back({i, 2, "=A" + r + "*2+1"});
        out.push_back({i, 3, i == 0 ? std::string("=A1") : "=D" + std::to_string(i) + "+A" + r});
        out.push_back({i, 4, "=VLOOKUP(MOD(ROW(),100),$H$1:$I$100,2,0)"});
        out.push_back({i, 5, "=IF(C" + r + ">1000,ROUND(C" + r + "/3,2),TEXT(A" + r + ",\"0.00\"))"});
    }
    for (int i = 0; i < kTable; ++i) {
        out.push_back({i, 7, i});
        out.push_back({i, 8, i * 3 + 0.5});
    }
    for (int k = 0; k < 10; ++k)
        out.push_back({k, 10, "=SUMIFS($A$1:$A$" + fin + ",$B$1:$B$" + fin + ",\"cat" + std::to_string(k) + "\")"});
    out.push_back({10, 10, "=SUMIFS($D$1:$D$" + fin + ",$B$1:$B$" + fin + ",\"cat0\")"});
    out.push_back({0, kColL, 5});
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
    std::map<std::string, double> editions;
};

struct Resultat {
    Mesure nous, eux;
    std::size_t compares = 0, differents = 0;
    bool ok = false;
};

Resultat mesurer(int n) {
    Resultat res;
    const std::vector<Cellule> cellules = classeur(n);

    // Ours: the snapshot built from the cells, then every formula computed.
    std::map<CleCellule, Valeur> valeurs;
    Grille g;
    const int f = g.ajouterFeuille("s1", "Feuille1");
    double t = maintenant();
    for (const Cellule &c : cellules) {
        if (c.contenu.is_number()) g.poserValeur(f, c.ligne, c.col, c.contenu.get<double>());
        else {
            const QString s = QString::fromStdString(c.contenu.get<std::string>());
            if (s.startsWith('=')) g.poserFormule(f, c.ligne, c.col, s);
            else g.poserValeur(f, c.ligne, c.col, s);
        }
    }
    {
        Calcul calcul(g);
        for (CleCellule k : g.cellulesFormules()) valeurs[k] = calcul.calculer(k);
    }
    res.nous.froid = maintenant() - t;

    // The results are stored in the cells, as the document holds them between edits.
    auto stocker = [&](CleCellule k, const Valeur &v) {
        const CelluleGrille *c = g.at(f, ligneDeCle(k), colDeCle(k));
        g.poser(f, ligneDeCle(k), colDeCle(k), avecResultat(Json{{"f", c->formule.toStdString()}}, v));
    };
    for (const auto &[k, v] : valeurs) stocker(k, v);

    // An edit: the new value, then the recalculation of what reads it.
    for (const Edition &e : editions()) {
        std::vector<double> temps;
        for (double x : e.valeurs) {
            t = maintenant();
            g.poserValeur(f, e.ligne, e.col, x);
            Calcul calcul(g);
            const auto recalcules = calcul.recalculer({cle(f, e.ligne, e.col)});
            temps.push_back(maintenant() - t);
            for (const auto &[k, v] : recalcules) {
                valeurs[k] = v;
                stocker(k, v);
            }
        }
        res.nous.editions[e.nom] = mediane(temps);
    }

    // HyperFormula on the same cells and edits.
    json contenu = json::array();
    for (const Cellule &c : cellules) {
        while (int(contenu.size()) <= c.ligne) contenu.push_back(json::array());
        json &ligne = contenu[c.ligne];
        while (int(ligne.size()) <= c.col) ligne.push_back(nullptr);
        ligne[c.col] = c.contenu;
    }
    json eds = json::array();
    for (const Edition &e : editions())
        eds.push_back({{"nom", e.nom}, {"ligne", e.ligne}, {"col", e.col}, {"valeurs", e.valeurs}});
    QTemporaryFile fichier;
    if (!fichier.open()) return res;
    fichier.write(QByteArray::fromStdString(json{{"contenu", contenu}, {"editions", eds}}.dump()));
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
    for (const Edition &e : editions()) res.eux.editions[e.nom] = mediane(eux["editions"][e.nom].get<std::vector<double>>());

    // Every formula value after the edits, one by one.
    for (const json &x : eux["formules"]) {
        const CleCellule k = cle(f, x[0].get<int>(), x[1].get<int>());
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
        if (!r.ok) code = 1;
    }
    return code;
}
