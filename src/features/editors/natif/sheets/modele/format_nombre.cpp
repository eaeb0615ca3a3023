#include "features/editors/natif/sheets/modele/format_nombre.h"

#include "features/editors/natif/sheets/formules/dates.h"
#include "features/editors/natif/sheets/formules/valeurs.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace brivo::editors::sheets {

namespace {

QString ecrit(const char *fmt, int n, double x)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, fmt, n, x);
    return QString::fromLatin1(buf);
}

double quinze(double x)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    return std::strtod(buf, nullptr);
}

QString fixe(int n, double x)
{
    n = std::min(n, 30);
    const double p = std::pow(10.0, n);
    const double r = std::round(quinze(x * p)) / p;
    return ecrit("%.*f", n, r);
}

QStringList decouper(const QString &code)
{
    QStringList sections;
    QString courant;
    bool dedans = false;
    for (QChar c : code) {
        if (c == '"')
            dedans = !dedans;
        if (c == ';' && !dedans) {
            sections << courant;
            courant.clear();
        } else {
            courant += c;
        }
    }
    sections << courant;
    return sections;
}

void oterZeros(QString &s)
{
    if (!s.contains('.'))
        return;
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
}

QString formaterSection(const QString &section, bool sectionNegative, double x)
{
    QString prefixe, motif, suffixe;
    bool motifOuvert = false, motifFerme = false;
    auto literal = [&](const QString &s) {
        if (motifOuvert) {
            motifFerme = true;
            suffixe += s;
        } else {
            prefixe += s;
        }
    };
    const int n = int(section.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = section[i];
        if (motifFerme) {
            // Everything after the pattern is literal text, quotes and escapes still read.
            if (c == '"') {
                int j = section.indexOf('"', i + 1);
                if (j < 0)
                    j = n;
                suffixe += section.mid(i + 1, j - i - 1);
                i = j;
            } else if (c == '\\' && i + 1 < n) {
                suffixe += section[++i];
            } else if (c == '_' && i + 1 < n) {
                suffixe += ' ';
                ++i;
            } else if (c == '*' && i + 1 < n) {
                ++i;
            } else {
                suffixe += c;
            }
            continue;
        }
        const bool signeExposant =
            (c == '+' || c == '-') && (motif.endsWith('E') || motif.endsWith('e'));
        if (QStringLiteral("0#?.,Ee").contains(c) || signeExposant) {
            motif += c;
            motifOuvert = true;
        } else if (c == '"') {
            int j = section.indexOf('"', i + 1);
            if (j < 0)
                j = n;
            literal(section.mid(i + 1, j - i - 1));
            i = j;
        } else if (c == '\\' && i + 1 < n) {
            literal(QString(section[++i]));
        } else if (c == '_' && i + 1 < n) {
            literal(QStringLiteral(" "));
            ++i;
        } else if (c == '*' && i + 1 < n) {
            ++i;
        } else {
            literal(QString(c));
        }
    }
    const int pourcents = int(prefixe.count('%') + suffixe.count('%'));
    double v = x * std::pow(100.0, pourcents);
    if (motif.isEmpty())
        return prefixe + suffixe;
    const QString signe = (v < 0 && !sectionNegative) ? QStringLiteral("-") : QString();
    v = std::fabs(v);
    QString nombre;
    const int posE = int(std::max(motif.indexOf('E'), motif.indexOf('e')));
    if (posE < 0) {
        const int point = int(motif.indexOf('.'));
        QString entier = point < 0 ? motif : motif.left(point);
        const QString decimal = point < 0 ? QString() : motif.mid(point + 1);
        bool groupe = false;
        for (int i = 1; i + 1 < entier.size(); ++i)
            if (entier[i] == ',' && QStringLiteral("0#?").contains(entier[i - 1])
                && QStringLiteral("0#?").contains(entier[i + 1]))
                groupe = true;
        int k = 0;
        while (entier.endsWith(','))
            entier.chop(1), ++k;
        v /= std::pow(1000.0, k);
        entier.remove(',');
        const int minDec = int(decimal.count('0'));
        const int maxDec = int(decimal.count('0') + decimal.count('#') + decimal.count('?'));
        const int minInt = int(entier.count('0'));
        const QString chiffres = fixe(maxDec, v);
        const int p = int(chiffres.indexOf('.'));
        QString ent = p < 0 ? chiffres : chiffres.left(p);
        QString frac = p < 0 ? QString() : chiffres.mid(p + 1);
        while (frac.size() > minDec && frac.endsWith('0'))
            frac.chop(1);
        if (ent == QLatin1String("0") && minInt == 0)
            ent.clear();
        while (ent.size() < minInt)
            ent.prepend('0');
        if (groupe)
            for (int i = int(ent.size()) - 3; i > 0; i -= 3)
                ent.insert(i, ',');
        nombre = ent;
        if (!frac.isEmpty())
            nombre += '.' + frac;
        else if (motif.endsWith('.'))
            nombre += '.';
    } else {
        const QString mantisse = motif.left(posE);
        const int point = int(mantisse.indexOf('.'));
        int d = 0;
        if (point >= 0)
            for (QChar c : mantisse.mid(point + 1))
                if (c == '0' || c == '#' || c == '?')
                    ++d;
        const int w = std::max(0, int(motif.size()) - posE - 2);
        int e = v == 0 ? 0 : int(std::floor(std::log(v) / 2.302585092994046));
        double m = v == 0 ? 0 : v / std::pow(10.0, e);
        QString texte = ecrit("%.*f", d, m);
        if (texte.toDouble() >= 10) {
            m /= 10;
            ++e;
            texte = ecrit("%.*f", d, m);
        }
        QString exp = QString::number(std::abs(e));
        while (exp.size() < std::max(w, 1))
            exp.prepend('0');
        nombre = texte + 'E' + (e < 0 ? '-' : '+') + exp;
    }
    return signe + prefixe + nombre + suffixe;
}

const char *const kJours[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
const char *const kMois[] = {"January", "February", "March",     "April",   "May",      "June",
                             "July",    "August",   "September", "October", "November", "December"};

QString deux(long long v) { return QString::number(v).rightJustified(2, '0'); }

QString formaterDate(const QString &section, double serie)
{
    const DateUtc t = dateDeSerie(serie);
    const bool douze = section.contains(QLatin1String("AM/PM"), Qt::CaseInsensitive);
    bool apresHeures = false;
    QString out;
    const int n = int(section.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = section[i];
        if (c == '"') {
            int j = section.indexOf('"', i + 1);
            if (j < 0)
                j = n;
            out += section.mid(i + 1, j - i - 1);
            i = j;
            continue;
        }
        const QStringView reste = QStringView(section).mid(i);
        if (reste.startsWith(QLatin1String("AM/PM")) || reste.startsWith(QLatin1String("am/pm"))) {
            out += t.heure >= 12 ? QStringLiteral("PM") : QStringLiteral("AM");
            i += 4;
            continue;
        }
        const QChar b = c.toLower();
        if (b == 'y' || b == 'm' || b == 'd' || b == 'h' || b == 's') {
            int j = i;
            while (j < n && section[j] == c)
                ++j;
            const int len = j - i;
            i = j - 1;
            if (b == 'y') {
                out += len > 2 ? QString::number(t.an) : deux(((t.an % 100) + 100) % 100);
                apresHeures = false;
            } else if (b == 'd') {
                if (len == 1)
                    out += QString::number(t.jour);
                else if (len == 2)
                    out += deux(t.jour);
                else if (len == 3)
                    out += QString::fromLatin1(kJours[t.jourSemaine()]).left(3);
                else
                    out += QString::fromLatin1(kJours[t.jourSemaine()]);
                apresHeures = false;
            } else if (b == 'h') {
                int h = t.heure;
                if (douze)
                    h = h % 12 == 0 ? 12 : h % 12;
                out += len == 1 ? QString::number(h) : deux(h);
                apresHeures = true;
            } else if (b == 's') {
                out += len == 1 ? QString::number(t.seconde) : deux(t.seconde);
                apresHeures = false;
            } else {
                bool minutes = false;
                if (len <= 2) {
                    if (apresHeures)
                        minutes = true;
                    for (int k = j; k < n && !minutes; ++k) {
                        if (section[k].isLetter()) {
                            minutes = section[k].toLower() == 's';
                            break;
                        }
                    }
                }
                if (minutes)
                    out += len == 1 ? QString::number(t.minute) : deux(t.minute);
                else if (len == 1)
                    out += QString::number(t.mois);
                else if (len == 2)
                    out += deux(t.mois);
                else if (len == 3)
                    out += QString::fromLatin1(kMois[t.mois - 1]).left(3);
                else
                    out += QString::fromLatin1(kMois[t.mois - 1]);
                apresHeures = false;
            }
            continue;
        }
        if (c == '\\' && i + 1 < n) {
            out += section[++i];
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace

QString formatGeneral(double x)
{
    if (x == 0)
        return QStringLiteral("0");
    if (!std::isfinite(x))
        return nombreEnTexte(x);
    const double a = std::fabs(x);
    if (x == std::trunc(x) && a < 1e11)
        return ecrit("%.*f", 0, x);
    if (a >= 1e11 || a < 1e-9) {
        QString s = ecrit("%.*e", 5, x);
        const int e = int(s.indexOf('e'));
        QString m = s.left(e);
        oterZeros(m);
        const int exp = s.mid(e + 1).toInt();
        return m + 'E' + (exp < 0 ? '-' : '+')
               + QString::number(std::abs(exp)).rightJustified(2, '0');
    }
    const int k = a < 1 ? 1 : int(QString::number(std::floor(a), 'f', 0).size());
    int decimales = 10 - k - (x < 0 ? 1 : 0);
    if (decimales < 0)
        decimales = 0;
    QString s = ecrit("%.*f", decimales, x);
    oterZeros(s);
    return s;
}

bool estFormatDate(const QString &code)
{
    static const QRegularExpression quotes(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]"));
    QString reste = code;
    reste.remove(quotes);
    if (reste.contains('0') || reste.contains('#'))
        return false;
    for (QChar c : reste)
        if (QStringLiteral("yYdDhHsS").contains(c))
            return true;
    return false;
}

namespace {
// A code read once: its sections without colour tags, and which of them format dates.
struct CodeLu {
    QStringList sections;
    QList<bool> dates;
};

CodeLu codeLu(const QString &code)
{
    thread_local QHash<QString, CodeLu> lus;  // write-backs format on several threads
    if (const auto it = lus.constFind(code); it != lus.constEnd())
        return *it;
    if (lus.size() >= 1000)
        lus.clear();
    static const QRegularExpression couleur(
        QStringLiteral("\\[(Red|Rouge|Black|Noir|Blue|Bleu|Green|Vert|[A-Za-z]+\\d*)\\]"),
        QRegularExpression::CaseInsensitiveOption);
    CodeLu lu;
    for (QString section : decouper(code)) {
        section.remove(couleur);
        lu.dates << estFormatDate(section);
        lu.sections << section;
    }
    lus.insert(code, lu);
    return lu;
}
}  // namespace

QString formaterNombre(const QString &code, double x)
{
    if (code.isEmpty() || code == QLatin1String("General") || code == QLatin1String("G")
        || code == QLatin1String("@"))
        return formatGeneral(x);
    const CodeLu lu = codeLu(code);
    qsizetype i = 0;
    double valeur = x;
    if (lu.sections.size() >= 2 && x < 0) {
        i = 1;
        valeur = -x;
    } else if (lu.sections.size() >= 3 && x == 0) {
        i = 2;
    }
    if (lu.dates[i])
        return formaterDate(lu.sections[i], valeur);
    return formaterSection(lu.sections[i], lu.sections.size() >= 2 && x < 0, valeur);
}

}  // namespace brivo::editors::sheets
