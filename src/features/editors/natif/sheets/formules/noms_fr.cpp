#include "features/editors/natif/sheets/formules/noms_fr.h"

#include "features/editors/natif/sheets/modele/classeur.h"

namespace brivo::editors::sheets {

const std::vector<std::pair<QString, QString>> &nomsFrancaisVersAnglais()
{
    static const std::vector<std::pair<QString, QString>> table = [] {
        static const char *const paires[][2] = {
            {"SOMME", "SUM"},
            {"MOYENNE", "AVERAGE"},
            {"NB", "COUNT"},
            {"NBVAL", "COUNTA"},
            {"NB.VIDE", "COUNTBLANK"},
            {"NB.SI", "COUNTIF"},
            {"NB.SI.ENS", "COUNTIFS"},
            {"SOMME.SI", "SUMIF"},
            {"SOMME.SI.ENS", "SUMIFS"},
            {"MOYENNE.SI", "AVERAGEIF"},
            {"MOYENNE.SI.ENS", "AVERAGEIFS"},
            {"MAX.SI.ENS", "MAXIFS"},
            {"MIN.SI.ENS", "MINIFS"},
            {"PRODUIT", "PRODUCT"},
            {"ARRONDI", "ROUND"},
            {"ARRONDI.SUP", "ROUNDUP"},
            {"ARRONDI.INF", "ROUNDDOWN"},
            {"ENT", "INT"},
            {"TRONQUE", "TRUNC"},
            {"SIGNE", "SIGN"},
            {"RACINE", "SQRT"},
            {"PUISSANCE", "POWER"},
            {"ALEA", "RAND"},
            {"ALEA.ENTRE.BORNES", "RANDBETWEEN"},
            {"PLAFOND", "CEILING"},
            {"PLANCHER", "FLOOR"},
            {"PAIR", "EVEN"},
            {"IMPAIR", "ODD"},
            {"PGCD", "GCD"},
            {"PPCM", "LCM"},
            {"SOMMEPROD", "SUMPRODUCT"},
            {"SOMME.CARRES", "SUMSQ"},
            {"MEDIANE", "MEDIAN"},
            {"ECARTYPE", "STDEV"},
            {"ECARTYPEP", "STDEVP"},
            {"VAR.P", "VARP"},
            {"GRANDE.VALEUR", "LARGE"},
            {"PETITE.VALEUR", "SMALL"},
            {"RANG", "RANK"},
            {"CENTILE", "PERCENTILE"},
            {"SI", "IF"},
            {"SI.CONDITIONS", "IFS"},
            {"SIERREUR", "IFERROR"},
            {"SI.NON.DISP", "IFNA"},
            {"ET", "AND"},
            {"OU", "OR"},
            {"NON", "NOT"},
            {"OUX", "XOR"},
            {"SI.MULTIPLE", "SWITCH"},
            {"CHOISIR", "CHOOSE"},
            {"CONCATENER", "CONCATENATE"},
            {"JOINDRE.TEXTE", "TEXTJOIN"},
            {"GAUCHE", "LEFT"},
            {"DROITE", "RIGHT"},
            {"STXT", "MID"},
            {"NBCAR", "LEN"},
            {"MAJUSCULE", "UPPER"},
            {"MINUSCULE", "LOWER"},
            {"NOMPROPRE", "PROPER"},
            {"SUPPRESPACE", "TRIM"},
            {"SUBSTITUE", "SUBSTITUTE"},
            {"REMPLACER", "REPLACE"},
            {"TROUVE", "FIND"},
            {"CHERCHE", "SEARCH"},
            {"TEXTE", "TEXT"},
            {"CNUM", "VALUE"},
            {"CAR", "CHAR"},
            {"EPURAGE", "CLEAN"},
            {"TEMPS", "TIME"},
            {"AUJOURDHUI", "TODAY"},
            {"MAINTENANT", "NOW"},
            {"ANNEE", "YEAR"},
            {"MOIS", "MONTH"},
            {"JOUR", "DAY"},
            {"HEURE", "HOUR"},
            {"SECONDE", "SECOND"},
            {"JOURSEM", "WEEKDAY"},
            {"NO.SEMAINE", "WEEKNUM"},
            {"MOIS.DECALER", "EDATE"},
            {"FIN.MOIS", "EOMONTH"},
            {"JOURS", "DAYS"},
            {"NB.JOURS.OUVRES", "NETWORKDAYS"},
            {"SERIE.JOUR.OUVRE", "WORKDAY"},
            {"DATEVAL", "DATEVALUE"},
            {"RECHERCHEV", "VLOOKUP"},
            {"RECHERCHEH", "HLOOKUP"},
            {"RECHERCHE", "LOOKUP"},
            {"EQUIV", "MATCH"},
            {"RECHERCHEX", "XLOOKUP"},
            {"LIGNE", "ROW"},
            {"COLONNE", "COLUMN"},
            {"LIGNES", "ROWS"},
            {"COLONNES", "COLUMNS"},
            {"ESTVIDE", "ISBLANK"},
            {"ESTNUM", "ISNUMBER"},
            {"ESTTEXTE", "ISTEXT"},
            {"ESTERREUR", "ISERROR"},
            {"ESTERR", "ISERR"},
            {"ESTNA", "ISNA"},
            {"ESTLOGIQUE", "ISLOGICAL"},
            {"EST.PAIR", "ISEVEN"},
            {"EST.IMPAIR", "ISODD"},
            {"VPM", "PMT"},
            {"VC", "FV"},
            {"VA", "PV"},
            {"VAN", "NPV"},
            {"DEGRES", "DEGREES"},
            {"ABS", "ABS"},
            {"MOD", "MOD"},
            {"EXACT", "EXACT"},
            {"CODE", "CODE"},
            {"DATE", "DATE"},
            {"MINUTE", "MINUTE"},
            {"INDEX", "INDEX"},
            {"MAX", "MAX"},
            {"MIN", "MIN"},
            {"NB.SI.VIDE", "COUNTBLANK"},
            {"SOMME.SI.ENSEMBLE", "SUMIFS"},
            {"ECARTYPE.STANDARD", "STDEV"},
        };
        std::vector<std::pair<QString, QString>> t;
        for (const auto &p : paires)
            t.emplace_back(QString::fromLatin1(p[0]), QString::fromLatin1(p[1]));
        return t;
    }();
    return table;
}

const QHash<QString, QString> &nomsAnglaisVersFrancais()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const auto &[fr, en] : nomsFrancaisVersAnglais())
            if (fr != en)
                m.insert(en, fr);
        return m;
    }();
    return map;
}

QString nomAnglais(const QString &nom)
{
    static const QHash<QString, QString> versAnglais = [] {
        QHash<QString, QString> m;
        for (const auto &[fr, en] : nomsFrancaisVersAnglais())
            m.insert(fr, en);
        return m;
    }();
    const QString haut = nom.toUpper();
    return versAnglais.value(haut, haut);
}

namespace {

bool lettreFeuille(QChar c)
{
    const auto u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 0xC0 && u <= 0x24F)
           || u == '_';
}

QString prefixeFeuille(const std::optional<QString> &nom)
{
    if (!nom)
        return {};
    bool simple = !nom->isEmpty() && lettreFeuille(nom->at(0));
    for (QChar c : *nom)
        if (!lettreFeuille(c) && !(c.unicode() >= '0' && c.unicode() <= '9'))
            simple = false;
    if (simple)
        return *nom + '!';
    QString q = *nom;
    q.replace('\'', QStringLiteral("''"));
    return '\'' + q + QStringLiteral("'!");
}

int rang(const QString &op)
{
    if (op == QLatin1String("&"))
        return 2;
    if (op == QLatin1String("+") || op == QLatin1String("-"))
        return 3;
    if (op == QLatin1String("*") || op == QLatin1String("/"))
        return 4;
    if (op == QLatin1String("^"))
        return 5;
    return 1;
}

QString cote(const Noeud &operande, const QString &op, bool droite)
{
    const QString s = ecrire(operande);
    if (operande.genre == Genre::Binaire) {
        const int r = rang(operande.texte), parent = rang(op);
        if (r < parent || (droite && r == parent))
            return '(' + s + ')';
    }
    return s;
}

}  // namespace

QString ecrireRef(const NRef &ref, bool avecFeuille)
{
    QString s = avecFeuille ? prefixeFeuille(ref.nomFeuille) : QString();
    if (ref.ligne < 0)
        return s + (ref.colAbsolue ? "$" : "") + lettresColonne(ref.col);
    if (ref.col < 0)
        return s + (ref.ligneAbsolue ? "$" : "") + QString::number(ref.ligne + 1);
    return s + (ref.colAbsolue ? "$" : "") + lettresColonne(ref.col) + (ref.ligneAbsolue ? "$" : "")
           + QString::number(ref.ligne + 1);
}

QString ecrire(const Noeud &n)
{
    switch (n.genre) {
    case Genre::Nombre: return n.texte;
    case Genre::Texte: {
        QString s = n.texte;
        s.replace('"', QStringLiteral("\"\""));
        return '"' + s + '"';
    }
    case Genre::Booleen: return n.booleen ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Genre::Erreur: return n.erreur.code;
    case Genre::Ref: return ecrireRef(n.ref);
    case Genre::Plage: return ecrireRef(n.ref) + ':' + ecrireRef(n.fin, false);
    case Genre::RefPerdue: return QStringLiteral("#REF!");
    case Genre::Unaire:
        if (n.texte == QLatin1String("%"))
            return ecrire(*n.args[0]) + '%';
        return n.texte + ecrire(*n.args[0]);
    case Genre::Binaire:
        return cote(*n.args[0], n.texte, false) + n.texte + cote(*n.args[1], n.texte, true);
    case Genre::Appel: {
        if (n.texte == QLatin1String("()"))
            return '(' + ecrire(*n.args[0]) + ')';
        if (n.texte.startsWith(QLatin1String("#NAME:")))
            return n.texte.mid(6);
        QStringList parts;
        for (const auto &a : n.args)
            parts << ecrire(*a);
        return n.texte + '(' + parts.join(',') + ')';
    }
    }
    return {};
}

QString normaliserFormule(const QString &texte)
{
    try {
        return '=' + ecrire(*analyser(texte, true));
    } catch (...) {
        const QString t = texte.trimmed();
        return t.startsWith('=') ? t : '=' + t;
    }
}

}  // namespace brivo::editors::sheets
