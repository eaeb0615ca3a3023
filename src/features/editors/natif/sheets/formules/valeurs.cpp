#include "features/editors/natif/sheets/formules/valeurs.h"

#include "features/editors/natif/sheets/formules/index_plage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace brivo::editors::sheets {

namespace {
const Valeur kVide{};
const QString kCodes[] = {"#DIV/0!", "#VALUE!", "#REF!",  "#NAME?",
                          "#NUM!",   "#N/A",    "#NULL!", "#ERROR!"};
}  // namespace

std::optional<ErreurF> ErreurF::lire(const QString &texte)
{
    const QString haut = texte.toUpper();
    for (const QString &c : kCodes)
        if (haut == c)
            return ErreurF{c};
    return std::nullopt;
}

Plage::Plage(int lignes, int colonnes, int blocLignes, int blocColonnes, std::vector<Valeur> bloc)
    : lignes_(lignes),
      colonnes_(colonnes),
      blocLignes_(blocLignes),
      blocColonnes_(blocColonnes),
      bloc_(std::move(bloc))
{
}

Plage::Plage(int lignes, int colonnes, std::vector<std::pair<std::int64_t, Valeur>> creux)
    : lignes_(lignes), colonnes_(colonnes), creuse_(true), creux_(std::move(creux))
{
}

Plage::~Plage() = default;

PlagePtr Plage::unique(Valeur v)
{
    if (estPlage(v))
        return std::get<PlagePtr>(v);
    std::vector<Valeur> bloc;
    bloc.push_back(std::move(v));
    return std::make_shared<const Plage>(1, 1, 1, 1, std::move(bloc));
}

const Valeur &Plage::at(int i, int j) const
{
    if (creuse_) {
        if (i < 0 || j < 0 || i >= lignes_ || j >= colonnes_)
            return kVide;
        return position(std::int64_t(i) * colonnes_ + j);
    }
    if (i < 0 || j < 0 || i >= blocLignes_ || j >= blocColonnes_)
        return kVide;
    return bloc_[std::size_t(i) * blocColonnes_ + j];
}

const Valeur &Plage::position(std::int64_t p) const
{
    if (!creuse_)
        return at(int(p / colonnes_), int(p % colonnes_));
    const auto it = std::lower_bound(creux_.begin(), creux_.end(), p,
                                     [](const auto &e, std::int64_t q) { return e.first < q; });
    return it != creux_.end() && it->first == p ? it->second : kVide;
}

void Plage::pourChaque(const std::function<bool(const Valeur &)> &fn) const
{
    if (taille() > kPositionsMax)
        lever(erreurs::num);
    if (creuse_) {
        std::int64_t p = 0;
        for (const auto &[q, v] : creux_) {
            for (; p < q; ++p)
                if (!fn(kVide))
                    return;
            if (!fn(v))
                return;
            p = q + 1;
        }
        for (; p < taille(); ++p)
            if (!fn(kVide))
                return;
        return;
    }
    for (int i = 0; i < lignes_; ++i) {
        if (i >= blocLignes_) {
            // Rows past the stored cells: all empty.
            const std::int64_t reste = std::int64_t(lignes_ - i) * colonnes_;
            for (std::int64_t k = 0; k < reste; ++k)
                if (!fn(kVide))
                    return;
            return;
        }
        for (int j = 0; j < colonnes_; ++j)
            if (!fn(at(i, j)))
                return;
    }
}

void Plage::pourChaqueStockee(const std::function<bool(std::int64_t, const Valeur &)> &fn) const
{
    if (creuse_) {
        for (const auto &[p, v] : creux_)
            if (!fn(p, v))
                return;
        return;
    }
    for (int i = 0; i < blocLignes_; ++i)
        for (int j = 0; j < blocColonnes_; ++j)
            if (!fn(std::int64_t(i) * colonnes_ + j, bloc_[std::size_t(i) * blocColonnes_ + j]))
                return;
}

std::vector<Valeur> Plage::valeurs() const
{
    if (taille() > kPositionsMax)
        lever(erreurs::num);
    std::vector<Valeur> out;
    out.reserve(std::size_t(taille()));
    pourChaque([&out](const Valeur &v) {
        out.push_back(v);
        return true;
    });
    return out;
}

QString nombreEnTexte(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NaN");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    if (x == 0)
        return QStringLiteral("0");
    char buf[64];
    if (std::trunc(x) == x && std::fabs(x) < 1e21) {
        std::snprintf(buf, sizeof buf, "%.0f", x);
        return QString::fromLatin1(buf);
    }
    std::snprintf(buf, sizeof buf, "%.14e", x);
    const char *e = std::strchr(buf, 'e');
    const int exposant = std::atoi(e + 1);
    if (exposant >= -6 && exposant <= 14) {
        std::snprintf(buf, sizeof buf, "%.*f", 14 - exposant, x);
        QString s = QString::fromLatin1(buf);
        if (s.contains('.')) {
            while (s.endsWith('0'))
                s.chop(1);
            if (s.endsWith('.'))
                s.chop(1);
        }
        return s;
    }
    QString mantisse = QString::fromLatin1(buf, int(e - buf));
    while (mantisse.endsWith('0'))
        mantisse.chop(1);
    if (mantisse.endsWith('.'))
        mantisse.chop(1);
    return mantisse + 'e' + (exposant >= 0 ? "+" : "-") + QString::number(std::abs(exposant));
}

std::optional<double> lireDecimal(const QString &texte)
{
    const QString t = texte.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    const int n = int(t.size());
    bool negatif = false;
    if (t[0] == '+' || t[0] == '-') {
        negatif = t[0] == '-';
        ++i;
    }
    const QString reste = t.mid(i);
    if (reste == QLatin1String("Infinity"))
        return negatif ? -std::numeric_limits<double>::infinity()
                       : std::numeric_limits<double>::infinity();
    if (reste == QLatin1String("NaN"))
        return std::numeric_limits<double>::quiet_NaN();
    int chiffres = 0;
    while (i < n && t[i].isDigit() && t[i].unicode() < 128)
        ++i, ++chiffres;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
            ++i, ++chiffres;
    }
    if (chiffres == 0)
        return std::nullopt;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        int exp = 0;
        while (i < n && t[i].unicode() >= '0' && t[i].unicode() <= '9')
            ++i, ++exp;
        if (exp == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    return std::strtod(t.toLatin1().constData(), nullptr);
}

Valeur scalaire(const Valeur &v)
{
    if (estPlage(v))
        return std::get<PlagePtr>(v)->at(0, 0);
    return v;
}

double versNombre(const Valeur &v)
{
    switch (v.index()) {
    case 0: return 0;
    case 1: return std::get<double>(v);
    case 2: {
        const QString &t = std::get<QString>(v);
        if (t.trimmed().isEmpty())
            return 0;
        if (auto d = lireDecimal(t))
            return *d;
        lever(erreurs::valeur);
    }
    case 3: return std::get<bool>(v) ? 1 : 0;
    case 4: lever(std::get<ErreurF>(v));
    default: return versNombre(scalaire(v));
    }
}

QString versTexte(const Valeur &v)
{
    switch (v.index()) {
    case 0: return {};
    case 1: return nombreEnTexte(std::get<double>(v));
    case 2: return std::get<QString>(v);
    case 3: return std::get<bool>(v) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case 4: lever(std::get<ErreurF>(v));
    default: return versTexte(scalaire(v));
    }
}

bool versBooleen(const Valeur &v)
{
    switch (v.index()) {
    case 0: return false;
    case 1: return std::get<double>(v) != 0;
    case 2: {
        const QString haut = std::get<QString>(v).toUpper();
        if (haut == QLatin1String("TRUE"))
            return true;
        if (haut == QLatin1String("FALSE"))
            return false;
        lever(erreurs::valeur);
    }
    case 3: return std::get<bool>(v);
    case 4: lever(std::get<ErreurF>(v));
    default: return versBooleen(scalaire(v));
    }
}

QString versTexteSur(const Valeur &v)
{
    if (estErreur(v))
        return std::get<ErreurF>(v).code;
    if (estPlage(v))
        return versTexteSur(scalaire(v));
    return versTexte(v);
}

void aplatir(const std::vector<Valeur> &args, const std::function<bool(const Valeur &)> &fn)
{
    for (const Valeur &a : args) {
        if (estPlage(a)) {
            bool continuer = true;
            std::get<PlagePtr>(a)->pourChaque([&](const Valeur &v) { return continuer = fn(v); });
            if (!continuer)
                return;
        } else if (!fn(a)) {
            return;
        }
    }
}

}  // namespace brivo::editors::sheets
