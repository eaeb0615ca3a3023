#include "features/editors/natif/draw/modele/indices_fractionnaires.h"

#include <cmath>

namespace brivo::draw {

namespace {

const std::string kChiffres = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
const std::string kPlusPetit = "A00000000000000000000000000";

int valeur(char c)
{
    const auto p = kChiffres.find(c);
    return p == std::string::npos ? -1 : int(p);
}

std::size_t integerLength(char tete)
{
    if (tete >= 'a' && tete <= 'z')
        return std::size_t(tete - 'a' + 2);
    if (tete >= 'A' && tete <= 'Z')
        return std::size_t('Z' - tete + 2);
    throw ErreurIndice("invalid order key head: " + std::string(1, tete));
}

std::string integerPart(const std::string &cle)
{
    if (cle.empty())
        throw ErreurIndice("invalid order key: " + cle);
    const std::size_t n = integerLength(cle[0]);
    if (n > cle.size())
        throw ErreurIndice("invalid order key: " + cle);
    return cle.substr(0, n);
}

std::optional<std::string> increment(const std::string &x)
{
    const char tete = x[0];
    std::string chiffres = x.substr(1);
    bool retenue = true;
    for (std::size_t i = chiffres.size(); retenue && i-- > 0;) {
        const int d = valeur(chiffres[i]) + 1;
        if (d == 62) {
            chiffres[i] = '0';
        } else {
            chiffres[i] = kChiffres[std::size_t(d)];
            retenue = false;
        }
    }
    if (!retenue)
        return std::string(1, tete) + chiffres;
    if (tete == 'Z')
        return std::string("a0");
    if (tete == 'z')
        return std::nullopt;
    const char h = char(tete + 1);
    if (h > 'a')
        chiffres.push_back('0');
    else
        chiffres.pop_back();
    return std::string(1, h) + chiffres;
}

std::optional<std::string> decrement(const std::string &x)
{
    const char tete = x[0];
    std::string chiffres = x.substr(1);
    bool emprunt = true;
    for (std::size_t i = chiffres.size(); emprunt && i-- > 0;) {
        const int d = valeur(chiffres[i]) - 1;
        if (d == -1) {
            chiffres[i] = 'z';
        } else {
            chiffres[i] = kChiffres[std::size_t(d)];
            emprunt = false;
        }
    }
    if (!emprunt)
        return std::string(1, tete) + chiffres;
    if (tete == 'a')
        return std::string("Zz");
    if (tete == 'A')
        return std::nullopt;
    const char h = char(tete - 1);
    if (h < 'Z')
        chiffres.push_back('z');
    else
        chiffres.pop_back();
    return std::string(1, h) + chiffres;
}

std::string midpoint(const std::string &a, const std::optional<std::string> &b)
{
    if (b && a >= *b)
        throw ErreurIndice(a + " >= " + *b);
    if ((!a.empty() && a.back() == '0') || (b && !b->empty() && b->back() == '0'))
        throw ErreurIndice("trailing zero");
    if (b && !b->empty()) {
        std::size_t n = 0;
        while (n < b->size() && (n < a.size() ? a[n] : '0') == (*b)[n])
            ++n;
        if (n > 0)
            return b->substr(0, n)
                   + midpoint(a.size() > n ? a.substr(n) : std::string(), b->substr(n));
    }
    const int da = a.empty() ? 0 : valeur(a[0]);
    const int db = (b && !b->empty()) ? valeur((*b)[0]) : 62;
    if (db - da > 1) {
        const int mid = int(std::floor((da + db) * 0.5 + 0.5));
        return std::string(1, kChiffres[std::size_t(mid)]);
    }
    if (b && b->size() > 1)
        return b->substr(0, 1);
    return std::string(1, kChiffres[std::size_t(da)])
           + midpoint(a.empty() ? std::string() : a.substr(1), std::nullopt);
}

}  // namespace

bool estIndiceValide(const Indice &cle)
{
    try {
        if (!cle || cle->empty() || *cle == kPlusPetit)
            return false;
        const char c = (*cle)[0];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
        const std::string i = integerPart(*cle);
        const std::string f = cle->substr(i.size());
        if (!f.empty() && f.back() == '0')
            return false;
        for (char ch : *cle)
            if (valeur(ch) < 0)
                return false;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::string indiceEntre(const Indice &a, const Indice &b)
{
    if (a && b && *a >= *b)
        throw ErreurIndice(*a + " >= " + *b);
    if (!a && !b)
        return "a0";
    if (!a) {
        const std::string ib = integerPart(*b);
        const std::string fb = b->substr(ib.size());
        if (ib == kPlusPetit)
            return ib + midpoint("", fb);
        if (ib < *b)
            return ib;
        const auto r = decrement(ib);
        if (!r)
            throw ErreurIndiceEpuise("cannot decrement any more");
        return *r;
    }
    if (!b) {
        const std::string ia = integerPart(*a);
        const std::string fa = a->substr(ia.size());
        const auto i = increment(ia);
        return i ? *i : ia + midpoint(fa, std::nullopt);
    }
    const std::string ia = integerPart(*a);
    const std::string fa = a->substr(ia.size());
    const std::string ib = integerPart(*b);
    const std::string fb = b->substr(ib.size());
    if (ia == ib)
        return ia + midpoint(fa, fb);
    const auto i = increment(ia);
    if (!i)
        throw ErreurIndiceEpuise("cannot increment any more");
    if (*i < *b)
        return *i;
    return ia + midpoint(fa, std::nullopt);
}

std::vector<std::size_t> reparerIndices(std::vector<Indice> &cles)
{
    std::vector<std::size_t> remplaces;
    Indice prev;
    for (std::size_t i = 0; i < cles.size(); ++i) {
        Indice k = cles[i];
        if (!estIndiceValide(k) || (prev && !(*k > *prev))) {
            Indice next;
            for (std::size_t j = i + 1; j < cles.size(); ++j)
                if (estIndiceValide(cles[j]) && (!prev || *cles[j] > *prev)) {
                    next = cles[j];
                    break;
                }
            k = indiceEntre(prev, next);
            cles[i] = k;
            remplaces.push_back(i);
        }
        prev = k;
    }
    return remplaces;
}

}  // namespace brivo::draw
