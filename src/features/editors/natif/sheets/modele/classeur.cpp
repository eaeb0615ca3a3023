#include "features/editors/natif/sheets/modele/classeur.h"

#include "core/crdt/y_doc.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brivo::editors::sheets {

QString lettresColonne(int colonne)
{
    QString s;
    long long n = static_cast<long long>(colonne) + 1;
    while (n > 0) {
        const int d = int((n - 1) % 26);
        s.prepend(QChar(65 + d));
        n = (n - 1) / 26;
    }
    return s;
}

int indexColonne(const QString &lettres)
{
    long long v = 0;
    for (QChar c : lettres.toUpper())
        v = v * 26 + (c.unicode() - 64);
    return int(v - 1);
}

QString adresse(int ligne, int colonne)
{
    return lettresColonne(colonne) + QString::number(ligne + 1);
}

std::optional<std::pair<int, int>> lireAdresse(const QString &texte)
{
    static const QRegularExpression re(QStringLiteral("^\\$?([A-Za-z]{1,3})\\$?(\\d+)$"));
    const auto m = re.match(texte.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int ligne = m.captured(2).toInt(&ok);
    if (!ok || ligne < 1)
        return std::nullopt;
    return std::make_pair(ligne - 1, indexColonne(m.captured(1)));
}

QString cleCellule(const QString &feuille, int ligne, int colonne)
{
    return QStringLiteral("c:") + feuille + ':' + QString::number(ligne) + ':'
           + QString::number(colonne);
}

std::optional<std::tuple<QString, int, int>> lireCleCellule(const QString &cle)
{
    if (!cle.startsWith(QLatin1String("c:")))
        return std::nullopt;
    const QStringList parts = cle.mid(2).split(':');
    if (parts.size() < 3)
        return std::nullopt;
    bool okL = false, okC = false;
    const int ligne = parts[parts.size() - 2].toInt(&okL);
    const int col = parts.last().toInt(&okC);
    if (!okL || !okC)
        return std::nullopt;
    return std::make_tuple(parts.mid(0, parts.size() - 2).join(':'), ligne, col);
}

Zone Zone::de(int ra, int ca, int rb, int cb)
{
    return Zone{std::min(ra, rb), std::min(ca, cb), std::max(ra, rb), std::max(ca, cb)};
}

QString Zone::libelle() const
{
    if (r1 == r2 && c1 == c2)
        return adresse(r1, c1);
    return adresse(r1, c1) + ':' + adresse(r2, c2);
}

std::size_t Zone::hashCode() const
{
    std::size_t h = 17;
    for (int v : {r1, c1, r2, c2})
        h = h * 31 + std::hash<int>{}(v);
    return h;
}

Zone::Cases::iterator &Zone::Cases::iterator::operator++()
{
    if (col_ < c2_) {
        ++col_;
    } else {
        ++ligne_;
        col_ = c1_;
    }
    return *this;
}

Zone::Cases::iterator Zone::Cases::begin() const
{
    if (r1_ > r2_ || c1_ > c2_)
        return end();
    return iterator(r1_, c1_, c1_, c2_);
}

Zone::Cases::iterator Zone::Cases::end() const { return iterator(r2_ + 1, c1_, c1_, c2_); }

Json copie(const Json &valeur)
{
    // nlohmann values own their children: a copy shares nothing and keeps number kinds.
    return Json(valeur);
}

Json feuillesParDefaut()
{
    auto entree = [](const char *nom, const char *id, int status, int ordre) {
        Json f = Json::object();
        f["name"] = nom;
        f["id"] = id;
        f["status"] = status;
        f["order"] = ordre;
        f["row"] = 1000;
        f["column"] = 26;
        f["images"] = Json::array();
        f["config"] = Json::object();
        return f;
    };
    return Json::array({entree("Feuille 1", "sheet1", 1, 0), entree("Feuille 2", "sheet2", 0, 1)});
}

namespace {

// A JSON number as an int: reals are truncated, out-of-range values clamped; anything else
// gives the default.
int entier(const Json &v, int defaut)
{
    constexpr double bas = std::numeric_limits<int>::min();
    constexpr double haut = std::numeric_limits<int>::max();
    if (v.is_number_integer()) {
        if (v.is_number_unsigned())
            return int(std::min<std::uint64_t>(v.get<std::uint64_t>(), INT32_MAX));
        return int(std::clamp<std::int64_t>(v.get<std::int64_t>(), INT32_MIN, INT32_MAX));
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            return defaut;
        return int(std::clamp(std::trunc(d), bas, haut));
    }
    return defaut;
}

const Json &membre(const Json &objet, const char *cle)
{
    static const Json rien;
    if (!objet.is_object())
        return rien;
    const auto it = objet.find(cle);
    return it == objet.end() ? rien : *it;
}

Json copieSi(const Json &v, bool (Json::*estDuType)() const noexcept, Json defaut)
{
    return (v.*estDuType)() ? copie(v) : std::move(defaut);
}

double taille(const Json &table, int index, double defaut)
{
    const Json &v = membre(table, QString::number(index).toStdString().c_str());
    return v.is_number() ? v.get<double>() : defaut;
}

QString texte(const Json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

}  // namespace

QString Feuille::id() const { return texte(membre(json_, "id")); }

QString Feuille::nom() const
{
    const Json &v = membre(json_, "name");
    return v.is_string() ? texte(v) : QStringLiteral("Feuille");
}

int Feuille::ordre() const { return entier(membre(json_, "order"), 0); }
int Feuille::lignes() const { return entier(membre(json_, "row"), 1000); }
int Feuille::colonnes() const { return entier(membre(json_, "column"), 26); }

Json Feuille::config() const
{
    return copieSi(membre(json_, "config"), &Json::is_object, Json::object());
}

Json Feuille::_sous(const char *cle) const
{
    return copieSi(membre(membre(json_, "config"), cle), &Json::is_object, Json::object());
}

bool Feuille::ligneCachee(int ligne) const
{
    const Json &t = membre(membre(json_, "config"), "rowhidden");
    return t.is_object() && t.contains(std::to_string(ligne));
}

bool Feuille::colonneCachee(int colonne) const
{
    const Json &t = membre(membre(json_, "config"), "colhidden");
    return t.is_object() && t.contains(std::to_string(colonne));
}

double Feuille::hauteurLigne(int ligne) const
{
    return taille(membre(membre(json_, "config"), "rowlen"), ligne, 19);
}

double Feuille::largeurColonne(int colonne) const
{
    return taille(membre(membre(json_, "config"), "columnlen"), colonne, 73);
}

Json Feuille::bordures() const
{
    return copieSi(membre(membre(json_, "config"), "borderInfo"), &Json::is_array, Json::array());
}

Json Feuille::validations() const
{
    return copieSi(membre(json_, "dataVerification"), &Json::is_object, Json::object());
}

Json Feuille::miseEnFormeConditionnelle() const
{
    return copieSi(membre(json_, "luckysheet_conditionformat_save"), &Json::is_array,
                   Json::array());
}

std::optional<Json> Feuille::filtre() const
{
    const Json &v = membre(json_, "filter_select");
    if (!v.is_object())
        return std::nullopt;
    return copie(v);
}

Json Feuille::graphiques() const
{
    return copieSi(membre(json_, "brivo_graphiques"), &Json::is_array, Json::array());
}

std::pair<int, int> Feuille::fige() const
{
    const Json &f = membre(json_, "frozen");
    if (!f.is_object())
        return {0, 0};
    const Json &type = membre(f, "type");
    if (!type.is_string())
        return {0, 0};
    const std::string t = type.get<std::string>();
    const Json &range = membre(f, "range");
    const int ligne = entier(membre(range, "row_focus"), 0);
    const int col = entier(membre(range, "column_focus"), 0);
    if (t == "row")
        return {1, 0};
    if (t == "column")
        return {0, 1};
    if (t == "both")
        return {1, 1};
    if (t == "rangeRow")
        return {ligne + 1, 0};
    if (t == "rangeColumn")
        return {0, col + 1};
    if (t == "rangeBoth")
        return {ligne + 1, col + 1};
    return {0, 0};
}

Classeur Classeur::lire(YDoc &document)
{
    Json meta = Json::object();
    meta["__meta__"] = document.lireValeur(QStringLiteral("meta"), QStringLiteral("__meta__"));
    return depuisJson(meta, document.lireMap(QStringLiteral("cells")));
}

Classeur Classeur::depuisJson(const Json &racineMeta, const Json &racineCellules)
{
    Classeur c;
    const Json &meta = membre(racineMeta, "__meta__");
    if (meta.is_object())
        c.meta_ = copie(meta);
    const Json &listees = membre(c.meta_, "sheets");
    // A "sheets" that is not a list is never written by this system: read as absent.
    const Json entrees = listees.is_array() ? copie(listees) : feuillesParDefaut();
    for (const Json &e : entrees)
        if (e.is_object())
            c.feuilles_.emplace_back(copie(e));
    std::stable_sort(c.feuilles_.begin(), c.feuilles_.end(),
                     [](const Feuille &a, const Feuille &b) { return a.ordre() < b.ordre(); });
    for (const Feuille &f : c.feuilles_)
        c.cellules_[f.id()];
    if (racineCellules.is_object()) {
        for (auto it = racineCellules.begin(); it != racineCellules.end(); ++it) {
            if (!it.value().is_object())
                continue;
            const auto cle = lireCleCellule(QString::fromStdString(it.key()));
            if (!cle)
                continue;
            const auto &[feuille, ligne, col] = *cle;
            c.cellules_[feuille][{ligne, col}] = copie(it.value());
        }
    }
    return c;
}

const Json *Classeur::cellule(const QString &feuille, int ligne, int colonne) const
{
    const auto f = cellules_.find(feuille);
    if (f == cellules_.end())
        return nullptr;
    const auto it = f->second.find({ligne, colonne});
    return it == f->second.end() ? nullptr : &it->second;
}

const Feuille *Classeur::feuille(const QString &id) const
{
    for (const Feuille &f : feuilles_)
        if (f.id() == id)
            return &f;
    return nullptr;
}

const Feuille *Classeur::feuilleNommee(const QString &nom) const
{
    const QString bas = nom.toLower();
    for (const Feuille &f : feuilles_)
        if (f.nom().toLower() == bas)
            return &f;
    return nullptr;
}

QString Classeur::feuilleActive() const
{
    for (const Feuille &f : feuilles_) {
        const Json &s = membre(f.json(), "status");
        if (s.is_number() && s.get<double>() == 1)
            return f.id();
    }
    return feuilles_.empty() ? QStringLiteral("sheet1") : feuilles_.front().id();
}

std::pair<int, int> Classeur::etendue(const QString &feuille) const
{
    const auto f = cellules_.find(feuille);
    if (f == cellules_.end() || f->second.empty())
        return {0, 0};
    int lignes = std::numeric_limits<int>::min(), colonnes = std::numeric_limits<int>::min();
    for (const auto &[rc, cellule] : f->second) {
        lignes = std::max(lignes, rc.first);
        colonnes = std::max(colonnes, rc.second);
    }
    return {lignes + 1, colonnes + 1};
}

std::vector<SourceClasseur::FeuilleSource> Classeur::feuilles() const
{
    std::vector<FeuilleSource> liste;
    liste.reserve(feuilles_.size());
    for (const Feuille &f : feuilles_)
        liste.push_back(FeuilleSource{f.id(), f.nom()});
    return liste;
}

void Classeur::pourChaqueCellule(const std::function<void(const QString &feuille, int ligne,
                                                          int col, const Json &cellule)> &fn) const
{
    std::vector<QString> ordre;
    for (const Feuille &f : feuilles_)
        if (std::find(ordre.begin(), ordre.end(), f.id()) == ordre.end())
            ordre.push_back(f.id());
    for (const auto &[id, cellules] : cellules_)
        if (std::find(ordre.begin(), ordre.end(), id) == ordre.end())
            ordre.push_back(id);
    for (const QString &id : ordre)
        for (const auto &[rc, cellule] : cellules_.at(id))
            fn(id, rc.first, rc.second, cellule);
}

}  // namespace brivo::editors::sheets
