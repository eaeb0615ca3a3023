#include "features/editors/natif/sheets/formules/calcul.h"

#include "features/editors/natif/sheets/formules/fonctions.h"
#include "features/editors/natif/sheets/modele/format_nombre.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace brivo::editors::sheets {

namespace {

QString texteJson(const Json &j)
{
    if (j.is_string())
        return QString::fromStdString(j.get<std::string>());
    return QString::fromStdString(j.dump());
}

// `ancienne`: the cell in place, whose formula text is shared when it stays the same (a
// result written back).
CelluleGrille depuisJson(std::shared_ptr<const Json> json, const CelluleGrille *ancienne)
{
    CelluleGrille c;
    const Json &cellule = *json;
    const auto f = cellule.find("f");
    if (f != cellule.end() && f->is_string()) {
        c.aFormule = true;
        const std::string &texte = f->get_ref<const std::string &>();
        const Json *avant = nullptr;
        if (ancienne && ancienne->aFormule && ancienne->json) {
            const auto a = ancienne->json->find("f");
            if (a != ancienne->json->end() && a->is_string())
                avant = &*a;
        }
        if (avant && avant->get_ref<const std::string &>() == texte) {
            c.formule = ancienne->formule;
            c.formuleEgal = ancienne->formuleEgal;
        } else {
            c.formule = QString::fromStdString(texte);
            c.formuleEgal = c.formule.startsWith('=');
        }
    }
    c.aV = cellule.contains("v");
    c.stockee = valeurStockee(&cellule);
    c.json = std::move(json);
    return c;
}

}  // namespace

Grille::Grille(const SourceClasseur &source)
{
    for (const auto &f : source.feuilles())
        ajouterFeuille(f.id, f.nom);
    source.pourChaqueCellule(
        [this](const QString &feuille, int ligne, int col, const Json &cellule) {
            if (ligne < 0 || col < 0 || col > 0xFFFFF || !cellule.is_object())
                return;
            const auto idx = indexFeuille(feuille);
            poser(idx ? *idx : ajouterFeuille(feuille, QString()), ligne, col, cellule);
        });
}

int Grille::ajouterFeuille(const QString &id, const QString &nom)
{
    if (auto i = indexFeuille(id))
        return *i;
    if (index_.numero > 0) {
        // A reference by name may now resolve.
        index_.pret = false;
        index_.reconstruire = true;
    }
    feuilles_.push_back(Feuille{id, nom, {}, -1, -1, false, true, {}, {}, false});
    parId_.insert(id, int(feuilles_.size() - 1));
    return int(feuilles_.size() - 1);
}

std::optional<int> Grille::indexFeuille(const QString &id) const
{
    const auto it = parId_.constFind(id);
    if (it == parId_.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<int> Grille::feuilleNommee(const QString &nom) const
{
    const QString bas = nom.toLower();
    for (std::size_t i = 0; i < feuilles_.size(); ++i)
        if (!feuilles_[i].nom.isNull() && feuilles_[i].nom.toLower() == bas)
            return int(i);
    return std::nullopt;
}

const CelluleGrille *Grille::at(int feuille, int ligne, int col) const
{
    if (feuille < 0 || feuille >= int(feuilles_.size()) || ligne < 0 || col < 0)
        return nullptr;
    const auto &cells = feuilles_[feuille].cellules;
    const auto it = cells.find(positionCellule(ligne, col));
    return it == cells.end() ? nullptr : &it->second;
}

void Grille::placer(int feuille, int ligne, int col, CelluleGrille c,
                    const Cellules::iterator *trouvee)
{
    Feuille &f = feuilles_[feuille];
    couperCumuls(feuille, ligne, col);
    c.ordre = ordre_++;
    const auto it = trouvee ? *trouvee : f.cellules.find(positionCellule(ligne, col));
    CelluleGrille *posee = nullptr;
    if (it != f.cellules.end()) {
        const CelluleGrille &ancienne = it->second;
        if (c.aFormule && ancienne.aFormule && c.formule == ancienne.formule) {
            // Same formula text (a result written back): same tree, same reads. The tree is
            // moved, the cell replaced being dropped.
            if (!c.arbreLu) {
                c.arbre = std::move(ancienne.arbre);
                c.arbreLu = ancienne.arbreLu;
            }
            c.indexee = ancienne.indexee;
        } else {
            oublierLectures(ancienne);
        }
        if (ancienne.formuleEgal != c.formuleEgal)
            f.indexSale = true;
        nbFormules_ = nbFormules_ + (c.aFormule ? 1 : 0) - (ancienne.aFormule ? 1 : 0);
        it->second = std::move(c);
        posee = &it->second;
    } else {
        if (c.formuleEgal)
            f.indexSale = true;
        if (c.aFormule)
            ++nbFormules_;
        posee = &f.cellules.emplace(positionCellule(ligne, col), std::move(c)).first->second;
        if (f.lignesPretes) {
            // Rows added at the end of a column stay indexed; others rebuild the index when next
            // read, so that filling a column upwards costs no quadratic moves.
            auto &ls = f.lignes[col];
            if (ls.empty() || ls.back() < ligne)
                ls.push_back(ligne);
            else
                f.lignesPretes = false;
        }
    }
    f.maxLigne = std::max(f.maxLigne, ligne);
    f.maxCol = std::max(f.maxCol, col);
    if (index_.pret && posee->aFormule && !posee->indexee)
        indexer(cle(feuille, ligne, col), *posee);
}

namespace {

// True when `dest` can be made equal to `src` in its own memory (recopier): objects with the
// same keys in the same order, texts, numbers and other plain values.
bool memeForme(const Json &dest, const Json &src)
{
    if (dest.is_object() != src.is_object() || dest.is_array() || src.is_array())
        return false;
    if (!dest.is_object())
        return (dest.is_string() == src.is_string())
               && (dest.is_string() || (!dest.is_structured() && !src.is_structured()));
    if (dest.size() != src.size())
        return false;
    for (auto d = dest.begin(), s = src.begin(); d != dest.end(); ++d, ++s)
        if (d.key() != s.key() || !memeForme(d.value(), s.value()))
            return false;
    return true;
}

// Makes `dest` equal to `src` where memeForme holds: a cell map rewritten with new results
// allocates nothing.
void recopier(Json &dest, const Json &src)
{
    if (dest.is_object()) {
        auto s = src.begin();
        for (auto d = dest.begin(); d != dest.end(); ++d, ++s)
            recopier(d.value(), s.value());
    } else if (dest.is_string()) {
        dest.get_ref<std::string &>() = src.get_ref<const std::string &>();
    } else if (dest.type() != src.type() || dest != src) {
        dest = src;
    }
}

bool memeFormule(const Json &a, const Json &b)
{
    const auto f = a.find("f"), g = b.find("f");
    return f == a.end() ? g == b.end() : g != b.end() && *f == *g;
}

}  // namespace

void Grille::poser(int feuille, int ligne, int col, const Json &cellule)
{
    if (cellule.is_null() || (cellule.is_object() && cellule.empty())) {
        retirer(feuille, ligne, col);
        return;
    }
    // One lookup of the cell for its old formula and its place.
    Cellules &cellules = feuilles_[feuille].cellules;
    const auto trouvee = cellules.find(positionCellule(ligne, col));
    const CelluleGrille *ancienne = trouvee == cellules.end() ? nullptr : &trouvee->second;
    std::shared_ptr<const Json> json;
    if (ancienne && ancienne->json && ancienne->json.use_count() == 1
        && memeFormule(*ancienne->json, cellule) && memeForme(*ancienne->json, cellule)) {
        // The cell's own map, seen by no one else and made writable (poser makes every map),
        // takes the new values where it stands.
        json = ancienne->json;
        recopier(const_cast<Json &>(*json), cellule);
    } else {
        json = std::make_shared<Json>(cellule);
    }
    placer(feuille, ligne, col, depuisJson(std::move(json), ancienne), &trouvee);
}

void Grille::poser(int feuille, int ligne, int col, Json &&cellule)
{
    if (cellule.is_null() || (cellule.is_object() && cellule.empty())) {
        retirer(feuille, ligne, col);
        return;
    }
    placer(feuille, ligne, col,
           depuisJson(std::make_shared<Json>(std::move(cellule)), at(feuille, ligne, col)));
}

void Grille::poserValeur(int feuille, int ligne, int col, Valeur v)
{
    CelluleGrille c;
    c.aV = true;
    c.stockee = std::move(v);
    placer(feuille, ligne, col, std::move(c));
}

void Grille::poserFormule(int feuille, int ligne, int col, const QString &formule)
{
    CelluleGrille c;
    c.aFormule = true;
    c.formule = formule;
    c.formuleEgal = formule.startsWith('=');
    placer(feuille, ligne, col, std::move(c));
}

void Grille::reserver(int feuille, std::size_t cellules)
{
    feuilles_[feuille].cellules.reserve(cellules);
}

void Grille::retirer(int feuille, int ligne, int col)
{
    Feuille &f = feuilles_[feuille];
    const auto it = f.cellules.find(positionCellule(ligne, col));
    if (it == f.cellules.end())
        return;
    couperCumuls(feuille, ligne, col);
    oublierLectures(it->second);
    if (it->second.formuleEgal)
        f.indexSale = true;
    if (it->second.aFormule)
        --nbFormules_;
    f.cellules.erase(it);
    if (f.lignesPretes) {
        auto &ls = f.lignes[col];
        const auto l = std::lower_bound(ls.begin(), ls.end(), ligne);
        if (l != ls.end() && *l == ligne)
            ls.erase(l);
    }
    f.etendueSale = true;
}

std::pair<int, int> Grille::etendue(int feuille) const
{
    if (feuille < 0 || feuille >= int(feuilles_.size()))
        return {0, 0};
    const Feuille &f = feuilles_[feuille];
    if (f.etendueSale) {
        f.maxLigne = f.maxCol = -1;
        for (const auto &[p, c] : f.cellules) {
            f.maxLigne = std::max(f.maxLigne, ligneDePosition(p));
            f.maxCol = std::max(f.maxCol, colDePosition(p));
        }
        f.etendueSale = false;
    }
    return {f.maxLigne + 1, f.maxCol + 1};
}

const std::map<int, std::vector<int>> &Grille::formulesParColonne(int feuille) const
{
    const Feuille &f = feuilles_[feuille];
    if (f.indexSale) {
        f.parColonne.clear();
        for (const auto &[p, c] : f.cellules)
            if (c.formuleEgal)
                f.parColonne[colDePosition(p)].push_back(ligneDePosition(p));
        for (auto &[col, lignes] : f.parColonne)
            std::sort(lignes.begin(), lignes.end());
        f.indexSale = false;
    }
    return f.parColonne;
}

const std::map<int, std::vector<int>> &Grille::lignesParColonne(int feuille) const
{
    const Feuille &f = feuilles_[feuille];
    if (!f.lignesPretes) {
        f.lignes.clear();
        for (const auto &[p, c] : f.cellules)
            f.lignes[colDePosition(p)].push_back(ligneDePosition(p));
        for (auto &[col, lignes] : f.lignes)
            std::sort(lignes.begin(), lignes.end());
        f.lignesPretes = true;
    }
    return f.lignes;
}

std::vector<CleCellule> Grille::cellulesFormules() const
{
    std::vector<std::pair<std::uint64_t, CleCellule>> v;
    for (std::size_t i = 0; i < feuilles_.size(); ++i)
        for (const auto &[p, c] : feuilles_[i].cellules)
            if (c.aFormule)
                v.emplace_back(c.ordre, cle(int(i), ligneDePosition(p), colDePosition(p)));
    std::sort(v.begin(), v.end());
    std::vector<CleCellule> out;
    out.reserve(v.size());
    for (const auto &e : v)
        out.push_back(e.second);
    return out;
}

bool Lectures::contient(int feuille, int ligne, int col) const
{
    const CleCellule k = cle(feuille, ligne, col);
    for (CleCellule c : cellules)
        if (c == k)
            return true;
    for (const auto &p : plages)
        if (p.feuille == feuille && (p.r1 < 0 || (p.r1 <= ligne && ligne <= p.r2))
            && (p.c1 < 0 || (p.c1 <= col && col <= p.c2)))
            return true;
    return false;
}

NoeudPtr arbreDe(const QString &texte)
{
    static QHash<QString, NoeudPtr> cache;
    if (cache.size() > 5000)
        cache.clear();
    const auto it = cache.constFind(texte);
    if (it != cache.constEnd())
        return it.value();
    NoeudPtr arbre;
    try {
        arbre = analyser(texte);
    } catch (...) {
        arbre = nullptr;
    }
    cache.insert(texte, arbre);
    return arbre;
}

namespace {
// Trees by relative form, with the cell they were parsed for (emptied like the parse cache).
struct Forme {
    NoeudPtr arbre;
    int ligne, col;
};
NoeudPtr arbreParForme(const QString &texte, int ligne, int col)
{
    static QHash<QString, Forme> formes;
    const std::optional<QString> forme = formeRelative(texte, ligne, col);
    if (!forme)
        return arbreDe(texte);
    if (formes.size() > 5000)
        formes.clear();
    const auto it = formes.constFind(*forme);
    if (it != formes.constEnd())
        return deplacerArbre(it->arbre, ligne - it->ligne, col - it->col);
    NoeudPtr arbre = arbreDe(texte);
    if (arbre)
        formes.insert(*forme, Forme{arbre, ligne, col});
    return arbre;
}
}  // namespace

const NoeudPtr &arbreDeCellule(const CelluleGrille &cellule, int ligne, int col)
{
    if (!cellule.arbreLu) {
        cellule.arbre = arbreParForme(cellule.formule, ligne, col);
        cellule.arbreLu = true;
    }
    return cellule.arbre;
}

const NoeudPtr &arbreDeCellule(const CelluleGrille &cellule)
{
    if (!cellule.arbreLu) {
        cellule.arbre = arbreDe(cellule.formule);
        cellule.arbreLu = true;
    }
    return cellule.arbre;
}

namespace {
void lire(const Noeud &n, int feuille, const Grille &g, Lectures &out)
{
    switch (n.genre) {
    case Genre::Appel:
    case Genre::Binaire:
    case Genre::Unaire:
        for (const auto &a : n.args)
            lire(*a, feuille, g, out);
        break;
    case Genre::Ref: {
        int f = feuille;
        if (n.ref.nomFeuille) {
            const auto id = g.feuilleNommee(*n.ref.nomFeuille);
            if (!id)
                return;
            f = *id;
        }
        out.cellules.push_back(cle(f, n.ref.ligne, n.ref.col));
        break;
    }
    case Genre::Plage: {
        int f = feuille;
        if (n.ref.nomFeuille) {
            const auto id = g.feuilleNommee(*n.ref.nomFeuille);
            if (!id)
                return;
            f = *id;
        }
        Lectures::Plage p{f, 0, 0, 0, 0};
        p.r1 = (n.ref.ligne < 0 || n.fin.ligne < 0) ? -1 : std::min(n.ref.ligne, n.fin.ligne);
        p.r2 = std::max(n.ref.ligne, n.fin.ligne);
        p.c1 = (n.ref.col < 0 || n.fin.col < 0) ? -1 : std::min(n.ref.col, n.fin.col);
        p.c2 = std::max(n.ref.col, n.fin.col);
        out.plages.push_back(p);
        break;
    }
    default: break;
    }
}
}  // namespace

Lectures lecturesDe(const Noeud &arbre, int feuille, const Grille &grille)
{
    Lectures l;
    lire(arbre, feuille, grille, l);
    return l;
}

void ajouterLectures(const Noeud &arbre, int feuille, const Grille &grille, Lectures &out)
{
    lire(arbre, feuille, grille, out);
}

Valeur valeurStockee(const Json *cellule)
{
    if (!cellule || !cellule->is_object())
        return {};
    const auto v = cellule->find("v");
    if (v == cellule->end())
        return {};
    if (v->is_number())
        return v->get<double>();
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_null())
        return QStringLiteral("null");
    if (!v->is_string())
        return texteJson(*v);
    const QString texte = QString::fromStdString(v->get<std::string>());
    QString t;
    const auto ct = cellule->find("ct");
    if (ct != cellule->end() && ct->is_object()) {
        const auto tt = ct->find("t");
        if (tt != ct->end() && tt->is_string())
            t = QString::fromStdString(tt->get<std::string>());
    }
    if (t == QLatin1String("n")) {
        if (auto d = lireDecimal(texte))
            return *d;
        return texte;
    }
    if (t == QLatin1String("e") || cellule->contains("f")) {
        if (auto e = ErreurF::lire(texte))
            return *e;
        return texte;
    }
    return texte;
}

Json avecResultat(const Json &cellule, const Valeur &valeur)
{
    Json out = cellule.is_object() ? cellule : Json::object();
    // The format, read in place: `fa` and `t` point into `out`, whose "v" and "m" are set last.
    std::string_view fa = "General";
    std::string_view t;
    bool ctObjet = false;
    if (const auto ct = out.find("ct"); ct != out.end() && ct->is_object()) {
        ctObjet = true;
        if (const auto f = ct->find("fa"); f != ct->end() && f->is_string())
            fa = f->get_ref<const std::string &>();
        if (const auto tt = ct->find("t"); tt != ct->end() && tt->is_string())
            t = tt->get_ref<const std::string &>();
    } else {
        t = "n";
    }
    const char *nouveauT = nullptr;
    Json v, m;
    const Valeur s = scalaire(valeur);
    switch (s.index()) {
    case 1: {
        double x = std::get<double>(s);
        if (!std::isfinite(x)) {
            // Not representable in the document: stored as the error it stands for.
            v = "#NUM!";
            m = "#NUM!";
            nouveauT = "e";
            break;
        }
        if (x == std::trunc(x) && std::fabs(x) < 9e15)
            v = static_cast<std::int64_t>(x);
        else
            v = x;
        const bool general = fa.empty() || fa == "General" || fa == "G" || fa == "@";
        m = (general ? formatGeneral(x)
                     : formaterNombre(QString::fromUtf8(fa.data(), qsizetype(fa.size())), x))
                .toStdString();
        if (t != "n" && t != "d")
            nouveauT = "n";
        break;
    }
    case 3:
        v = std::get<bool>(s);
        m = std::get<bool>(s) ? "TRUE" : "FALSE";
        nouveauT = "b";
        break;
    case 4:
        v = std::get<ErreurF>(s).code.toStdString();
        m = v;
        nouveauT = "e";
        break;
    case 0:
        v = 0;
        m = "0";
        break;
    default: {
        v = versTexteSur(s).toStdString();
        m = v;
        if (t == "n" || t.empty())
            nouveauT = "g";
        break;
    }
    }
    out["v"] = std::move(v);
    out["m"] = std::move(m);
    if (ctObjet) {
        Json &ct = out["ct"];
        if (nouveauT)
            ct["t"] = nouveauT;
        if (!ct.contains("fa"))
            ct["fa"] = "General";
    } else {
        Json ct{{"fa", "General"}, {"t", nouveauT ? nouveauT : "n"}};
        out["ct"] = std::move(ct);
    }
    return out;
}

namespace {
std::uint32_t prochainCalcul = 0;
}  // namespace

Calcul::Calcul(Grille &grille) : grille_(grille), ev_(*this), numero_(++prochainCalcul) {}

Calcul::~Calcul()
{
    // The first computation leaves the reverse index complete, so that the first edit costs
    // what later ones do.
    if (aIndexe_)
        grille_.finirIndex();
}

bool Calcul::aCalculer(CleCellule k, const CelluleGrille &c) const
{
    return c.formuleEgal && (!c.aV || aRecalculer.count(k));
}

Valeur Calcul::valeur(int feuille, int ligne, int col)
{
    const CleCellule k = cle(feuille, ligne, col);
    const CelluleGrille *c = nullptr;
    if (const Vue &vue = vues_[caseVue(k)]; enCalcul_ > 0 && vue.cle == k)
        c = vue.cellule;
    else
        c = grille_.at(feuille, ligne, col);
    if (!c)
        return {};
    if (aCalculer(k, *c))
        return calculerCellule(k, c);
    return c->stockee;
}

void Calcul::dependancesDirectes(const Noeud &n, int feuille, std::vector<CleCellule> &out,
                                 bool &arret) const
{
    if (arret)
        return;
    switch (n.genre) {
    case Genre::Unaire:
    case Genre::Binaire:
        for (const auto &a : n.args)
            dependancesDirectes(*a, feuille, out, arret);
        return;
    case Genre::Appel:
        switch (sorteAppel(n)) {
        case SorteAppel::ligne:
        case SorteAppel::colonne:
        case SorteAppel::nom: return;
        case SorteAppel::inconnue: arret = true; return;
        case SorteAppel::parentheses:
        case SorteAppel::fonction: break;
        }
        for (const auto &a : n.args)
            dependancesDirectes(*a, feuille, out, arret);
        return;
    case Genre::Ref: {
        int f = feuille;
        if (n.ref.nomFeuille) {
            const auto id = grille_.feuilleNommee(*n.ref.nomFeuille);
            if (!id) {
                arret = true;
                return;
            }
            f = *id;
        }
        out.push_back(cle(f, n.ref.ligne, n.ref.col));
        return;
    }
    case Genre::Plage: {
        int f = feuille;
        if (n.ref.nomFeuille) {
            const auto id = grille_.feuilleNommee(*n.ref.nomFeuille);
            if (!id) {
                arret = true;
                return;
            }
            f = *id;
        }
        const auto [lignes, cols] = grille_.etendue(f);
        int r1 = n.ref.ligne, r2 = n.fin.ligne, c1 = n.ref.col, c2 = n.fin.col;
        if (r1 < 0 || r2 < 0)
            r1 = 0, r2 = std::max(lignes - 1, 0);
        if (c1 < 0 || c2 < 0)
            c1 = 0, c2 = std::max(cols - 1, 0);
        const int rlo = std::min(r1, r2), rhi = std::max(r1, r2);
        const int clo = std::min(c1, c2), chi = std::max(c1, c2);
        std::vector<std::pair<int, int>> trouvees;
        const auto &index = grille_.formulesParColonne(f);
        for (auto it = index.lower_bound(clo); it != index.end() && it->first <= chi; ++it) {
            const auto &ls = it->second;
            // Formula cells of the column up to the first one still to compute are skipped, so
            // that growing ranges over computed columns do not list their whole past again.
            std::size_t &fait =
                faites_[(std::uint64_t(std::uint32_t(f)) << 32) | std::uint32_t(it->first)];
            while (fait < ls.size()) {
                const CelluleGrille *c = grille_.at(f, ls[fait], it->first);
                const CleCellule kc = cle(f, ls[fait], it->first);
                if (c && !(c->calcul == numero_ && !c->enCours) && aCalculer(kc, *c))
                    break;
                ++fait;
            }
            auto l = std::lower_bound(ls.begin(), ls.end(), rlo);
            if (std::size_t(l - ls.begin()) < fait)
                l = ls.begin() + std::ptrdiff_t(fait);
            for (; l != ls.end() && *l <= rhi; ++l)
                trouvees.emplace_back(*l, it->first);
        }
        std::sort(trouvees.begin(), trouvees.end());
        for (const auto &[l, c] : trouvees)
            out.push_back(cle(f, l, c));
        return;
    }
    default: return;
    }
}

Valeur Calcul::evaluerCellule(CleCellule k, const CelluleGrille &c)
{
    const NoeudPtr &arbre = arbreDeCellule(c, ligneDeCle(k), colDeCle(k));
    if (!arbre)
        return erreurs::erreur;
    try {
        return ev_.resultat(*arbre, feuilleDeCle(k), ligneDeCle(k), colDeCle(k));
    } catch (const FonctionInconnue &) {
        inconnues_.insert(k);
        return c.stockee;
    }
}

std::size_t Calcul::HashPlage::operator()(const ClePlage &c) const
{
    std::uint64_t h = std::uint32_t(c.feuille);
    for (int x : {c.r1, c.c1, c.r2, c.c2})
        h = h * 0x9E3779B97F4A7C15ULL + std::uint32_t(x);
    return std::size_t(h ^ (h >> 29));
}

PlagePtr Calcul::plageLue(const ClePlage &cle) const
{
    const auto it = plages_.find(cle);
    return it == plages_.end() ? nullptr : it->second;
}

void Calcul::retenirPlage(const ClePlage &cle, const PlagePtr &plage)
{
    // Bounded, so that many distinct large ranges do not pile up.
    constexpr std::int64_t kValeursRetenuesMax = 2'000'000;
    const std::int64_t n = plage->nbValeursStockees();
    if (valeursRetenues_ + n > kValeursRetenuesMax)
        return;
    valeursRetenues_ += n;
    plages_.emplace(cle, plage);
}

Valeur Calcul::calculer(CleCellule k)
{
    return calculerCellule(k, grille_.at(feuilleDeCle(k), ligneDeCle(k), colDeCle(k)));
}

Valeur Calcul::calculerCellule(CleCellule k, const CelluleGrille *racine)
{
    if (racine && racine->calcul == numero_) {
        if (!racine->enCours)
            return racine->resultat;
        ++cycles_;
        return erreurs::ref;
    }
    if (!racine || !racine->aFormule)
        return racine ? racine->stockee : Valeur{};

    // Depth first over what each formula reads, with an explicit stack, so that a long chain
    // of formulas is computed from its far end without deep recursion. A cell on the current
    // path reads as #REF! when its reader is evaluated, as a recursive evaluation would give.
    struct Cadre {
        CleCellule cle;
        const CelluleGrille *cellule;
        std::size_t debut, suivant, fin;  // what it reads: deps[debut, fin), next at suivant
    };
    // The cells looked up below stay valid for the evaluations until the outermost
    // computation ends.
    struct EnCalcul {
        Calcul &calcul;
        explicit EnCalcul(Calcul &c) : calcul(c) { ++calcul.enCalcul_; }
        ~EnCalcul()
        {
            if (--calcul.enCalcul_ == 0)
                calcul.vues_.fill(Vue{});
        }
        EnCalcul(const EnCalcul &) = delete;
        EnCalcul &operator=(const EnCalcul &) = delete;
    } enCalcul(*this);
    std::vector<Cadre> pile;
    std::vector<CleCellule> deps;  // reads of every frame, stacked
    auto empiler = [&](CleCellule c, const CelluleGrille *cel) {
        const std::size_t debut = deps.size();
        if (const NoeudPtr &arbre = arbreDeCellule(*cel, ligneDeCle(c), colDeCle(c))) {
            bool arret = false;
            dependancesDirectes(*arbre, feuilleDeCle(c), deps, arret);
        }
        if (grille_.indexerCalculee(c, *cel))
            aIndexe_ = true;
        cel->calcul = numero_;
        cel->enCours = true;
        pile.push_back(Cadre{c, cel, debut, debut, deps.size()});
    };
    empiler(k, racine);
    Valeur resultat;
    while (!pile.empty()) {
        Cadre &haut = pile.back();
        if (haut.suivant < haut.fin) {
            const CleCellule d = deps[haut.suivant++];
            const CelluleGrille *c = grille_.at(feuilleDeCle(d), ligneDeCle(d), colDeCle(d));
            vues_[caseVue(d)] = Vue{d, c};
            if (c && c->calcul != numero_ && aCalculer(d, *c))
                empiler(d, c);
            continue;
        }
        const CelluleGrille *cellule = haut.cellule;
        Valeur v;
        try {
            v = evaluerCellule(haut.cle, *cellule);
        } catch (...) {
            for (const Cadre &f : pile) {
                f.cellule->calcul = 0;
                f.cellule->enCours = false;
            }
            throw;
        }
        deps.resize(haut.debut);
        pile.pop_back();
        if (pile.empty())
            resultat = v;
        cellule->enCours = false;
        cellule->resultat = std::move(v);
    }
    return resultat;
}

std::vector<CleCellule> Calcul::dependants(const std::vector<CleCellule> &cles) const
{
    return grille_.dependants(cles);
}

std::vector<std::pair<CleCellule, Valeur>> Calcul::recalculer(
    const std::vector<CleCellule> &ecrites)
{
    std::vector<CleCellule> ordre;
    for (CleCellule k : ecrites) {
        const CelluleGrille *c = grille_.at(feuilleDeCle(k), ligneDeCle(k), colDeCle(k));
        if (c && c->aFormule) {
            aRecalculer.insert(k);
            ordre.push_back(k);
        }
    }
    // A write on the last row or column may have moved the sheet's extent, and with it what
    // whole columns and rows read.
    std::vector<CleCellule> departs = ecrites;
    std::vector<std::pair<int, int>> bords;  // (sheet, 1 rows | 2 columns) already taken
    for (CleCellule k : ecrites) {
        const int f = feuilleDeCle(k);
        const auto [lignes, cols] = grille_.etendue(f);
        const int bord = (ligneDeCle(k) >= lignes - 1 ? 1 : 0) | (colDeCle(k) >= cols - 1 ? 2 : 0);
        if (!bord || std::find(bords.begin(), bords.end(), std::make_pair(f, bord)) != bords.end())
            continue;
        bords.emplace_back(f, bord);
        for (CleCellule l : grille_.lecteursEntiers(f, bord & 1, bord & 2)) {
            if (aRecalculer.insert(l).second)
                ordre.push_back(l);
            departs.push_back(l);
        }
    }
    for (CleCellule k : dependants(departs))
        if (aRecalculer.insert(k).second)
            ordre.push_back(k);
    plages_.clear();  // read before these cells became stale
    valeursRetenues_ = 0;
    std::vector<std::pair<CleCellule, Valeur>> out;
    out.reserve(ordre.size());
    for (CleCellule k : ordre) {
        const CelluleGrille *c = grille_.at(feuilleDeCle(k), ligneDeCle(k), colDeCle(k));
        if (c && c->aFormule)
            out.emplace_back(k, calculer(k));
    }
    return out;
}

}  // namespace brivo::editors::sheets
