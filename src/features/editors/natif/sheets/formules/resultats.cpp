#include "features/editors/natif/sheets/formules/resultats.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <unordered_map>

#include "core/crdt/y_doc.h"

namespace brivo::editors::sheets {

namespace {
bool memeCle(const Json &a, const Json &b, const char *cle)
{
    const auto x = a.find(cle), y = b.find(cle);
    if (x == a.end() || y == b.end())
        return x == a.end() && y == b.end();
    return *x == *y;
}

// The document key of a cell, as cleCellule writes it, from the sheet id in UTF-8.
void cleDocument(std::string &out, const std::string &feuille, int ligne, int col)
{
    out.assign("c:");
    out += feuille;
    char chiffres[24];
    out += ':';
    out.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, ligne).ptr);
    out += ':';
    out.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, col).ptr);
}

// A list cut in slices run on the global thread pool: large write-backs use several cores,
// small ones stay on the calling thread. Slices only read what is shared.
class Tranches final {
public:
    explicit Tranches(std::size_t n) : n_(n)
    {
        constexpr std::size_t kMinimum = 4096, kMaximum = 8;
        const auto coeurs =
            std::size_t(std::max(1, QThreadPool::globalInstance()->maxThreadCount()));
        nombre_ = std::max<std::size_t>(1, std::min({coeurs, kMaximum, n / kMinimum}));
        pas_ = nombre_ ? (n + nombre_ - 1) / nombre_ : n;
    }
    Tranches(const Tranches &) = delete;
    Tranches &operator=(const Tranches &) = delete;
    ~Tranches() { attendre(std::nothrow); }

    [[nodiscard]] std::size_t nombre() const { return nombre_; }
    [[nodiscard]] std::size_t debut(std::size_t t) const { return std::min(n_, t * pas_); }
    [[nodiscard]] std::size_t fin(std::size_t t) const { return std::min(n_, (t + 1) * pas_); }

    // Starts `travail(t)` for the slices from `premiere` on; the caller runs the others.
    template <typename F>
    void lancer(std::size_t premiere, F travail)
    {
        erreurs_.resize(nombre_);
        for (std::size_t t = premiere; t < nombre_; ++t)
            futurs_.push_back(QtConcurrent::run([this, t, travail]() {
                try {
                    travail(t);
                } catch (...) {
                    erreurs_[t] = std::current_exception();
                }
            }));
    }

    // Every slice, the first one on the calling thread; waits for all of them, then passes on
    // the first failure.
    template <typename F>
    void executer(F travail)
    {
        lancer(1, travail);
        try {
            travail(0);
        } catch (...) {
            erreurs_[0] = std::current_exception();
        }
        attendre();
    }

    // Waits for every slice started, then passes on the first failure.
    void attendre()
    {
        attendre(std::nothrow);
        for (const std::exception_ptr &e : erreurs_)
            if (e)
                std::rethrow_exception(e);
    }

private:
    void attendre(std::nothrow_t)
    {
        for (QFuture<void> &f : futurs_)
            f.waitForFinished();
        futurs_.clear();
    }

    std::size_t n_, nombre_ = 1, pas_ = 0;
    std::vector<QFuture<void>> futurs_;
    std::vector<std::exception_ptr> erreurs_;
};

// The changed cell map of one computed cell, or nothing when the cell keeps what it holds.
std::optional<Json> carteChangee(const Grille &grille, CleCellule k, const Valeur &v)
{
    const CelluleGrille *c = grille.at(feuilleDeCle(k), ligneDeCle(k), colDeCle(k));
    if (!c || !c->aFormule)
        return std::nullopt;
    Json cellule = c->json ? avecResultat(*c->json, v)
                           : avecResultat(Json{{"f", c->formule.toStdString()}}, v);
    if (c->json && memeCle(*c->json, cellule, "v") && memeCle(*c->json, cellule, "m")
        && memeCle(*c->json, cellule, "ct"))
        return std::nullopt;
    return cellule;
}
}  // namespace

std::vector<ResultatEcrit> resultatsChanges(
    const Grille &grille, const std::vector<std::pair<CleCellule, Valeur>> &calcules,
    const std::unordered_set<CleCellule, HashCle> &inconnues)
{
    Tranches tranches(calcules.size());
    std::vector<std::vector<ResultatEcrit>> parTranche(tranches.nombre());
    auto travail = [&](std::size_t t) {
        std::vector<ResultatEcrit> &out = parTranche[t];
        for (std::size_t i = tranches.debut(t); i < tranches.fin(t); ++i) {
            const auto &[k, v] = calcules[i];
            if (inconnues.count(k))
                continue;
            if (auto cellule = carteChangee(grille, k, v))
                out.push_back(ResultatEcrit{k, std::move(*cellule)});
        }
    };
    tranches.executer(travail);
    std::vector<ResultatEcrit> out = std::move(parTranche[0]);
    for (std::size_t t = 1; t < parTranche.size(); ++t)
        std::move(parTranche[t].begin(), parTranche[t].end(), std::back_inserter(out));
    return out;
}

void ecrireResultats(YDoc &document, Grille &grille, const std::vector<ResultatEcrit> &ecrites,
                     const std::vector<ResultatEcrit> &resultats)
{
    if (ecrites.empty() && resultats.empty())
        return;
    auto T0 = std::chrono::steady_clock::now();
    auto TT = [&]() {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0)
            .count();
    };
    std::unordered_map<int, std::string> feuilles;
    for (const auto *liste : {&ecrites, &resultats})
        for (const ResultatEcrit &r : *liste)
            if (const int f = feuilleDeCle(r.cle); !feuilles.count(f))
                feuilles.emplace(f, grille.idDeFeuille(f).toStdString());
    auto encoder = [&feuilles](YEcrituresMap &ecritures, const ResultatEcrit &r, std::string &cle) {
        cleDocument(cle, feuilles.at(feuilleDeCle(r.cle)), ligneDeCle(r.cle), colDeCle(r.cle));
        if (r.cellule.empty())
            ecritures.retirer(cle);
        else
            ecritures.poser(cle, r.cellule);
    };

    // The entries encoded by slices, in order.
    YEcrituresMap ecritures;
    {
        std::string cle;
        for (const ResultatEcrit &r : ecrites)
            encoder(ecritures, r, cle);
        Tranches tranches(resultats.size());
        std::vector<YEcrituresMap> parTranche(tranches.nombre());
        auto travail = [&](std::size_t t) {
            std::string cleTranche;
            for (std::size_t i = tranches.debut(t); i < tranches.fin(t); ++i)
                encoder(parTranche[t], resultats[i], cleTranche);
        };
        tranches.executer(travail);
        for (YEcrituresMap &tranche : parTranche)
            ecritures.ajouter(std::move(tranche));
    }

    std::fprintf(stderr, "TMP entries %.1f\n", TT());
    document.ecrireMap(QStringLiteral("cells"), ecritures);
    std::fprintf(stderr, "TMP ecrireMap %.1f\n", TT());
    // Copied, not moved: the grid's cells stay in this thread's memory, where the next
    // computation allocates (cells made on other threads made the next edit up to twice as
    // slow), and each copy reuses what the cell it replaces frees (a grid holding both the old
    // and the new cells until the end made the next edits twice as slow as well).
    for (const ResultatEcrit &r : resultats)
        grille.poser(feuilleDeCle(r.cle), ligneDeCle(r.cle), colDeCle(r.cle), r.cellule);
    std::fprintf(stderr, "TMP grid %.1f\n", TT());
}

}  // namespace brivo::editors::sheets
