#include "features/editors/natif/docs/styles_docs.h"

#include <QRegularExpression>

#include <cmath>

namespace brivo::docs {

namespace {

std::shared_ptr<SurligneurCode> &surligneurGlobal()
{
    static std::shared_ptr<SurligneurCode> s;
    return s;
}

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }

const QColor kTitre = rgb(0x11, 0x14, 0x18);
const QColor kTitreClair = rgb(0x3C, 0x40, 0x43);
const QColor kTexte = rgb(0x1F, 0x23, 0x28);
const QColor kCodeTexte = rgb(0xE2, 0xE8, 0xF0);
const QColor kCodeFond = rgb(0xF3, 0xF4, 0xF6);
const QColor kLien = rgb(0x1A, 0x73, 0xE8);
const QColor kSurligne = rgb(0xFE, 0xF0, 0x8A);
const QColor kCommentaire = QColor(0xFB, 0xBC, 0x04, 0x4D);

QString texteDe(const Json &v)
{
    if (v.is_string())
        return qs(v.get<std::string>());
    if (v.is_null())
        return {};
    return qs(v.dump());
}

int niveauDe(const Noeud &n)
{
    const std::optional<Json> l = n.attr(QStringLiteral("level"));
    if (l && l->is_number())
        return int(l->get<double>());
    if (l && l->is_string()) {
        bool ok = false;
        const int v = qs(l->get<std::string>()).toInt(&ok);
        if (ok)
            return v;
    }
    return 1;
}

std::optional<double> nombre(const QString &texte)
{
    QString chiffres;
    for (const QChar c : texte)
        if (c.isDigit() || c == QLatin1Char('.'))
            chiffres += c;
    bool ok = false;
    const double v = chiffres.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

const QColor *couleurJeton(const QString &kind)
{
    static const std::vector<std::pair<QStringList, QColor>> table = {
        {{QStringLiteral("keyword")}, rgb(0xC7, 0x92, 0xEA)},
        {{QStringLiteral("built_in"), QStringLiteral("title"), QStringLiteral("function"),
          QStringLiteral("section")},
         rgb(0x82, 0xAA, 0xFF)},
        {{QStringLiteral("type"), QStringLiteral("attr"), QStringLiteral("attribute"),
          QStringLiteral("selector-class")},
         rgb(0xFF, 0xCB, 0x6B)},
        {{QStringLiteral("literal"), QStringLiteral("number")}, rgb(0xF7, 0x8C, 0x6C)},
        {{QStringLiteral("string"), QStringLiteral("addition")}, rgb(0xC3, 0xE8, 0x8D)},
        {{QStringLiteral("regexp"), QStringLiteral("meta"), QStringLiteral("symbol"),
          QStringLiteral("bullet")},
         rgb(0x89, 0xDD, 0xFF)},
        {{QStringLiteral("comment")}, rgb(0x6B, 0x7A, 0x99)},
        {{QStringLiteral("params")}, rgb(0xE2, 0xE8, 0xF0)},
        {{QStringLiteral("variable"), QStringLiteral("tag"), QStringLiteral("name"),
          QStringLiteral("selector-tag"), QStringLiteral("deletion")},
         rgb(0xF0, 0x71, 0x78)},
    };
    for (const auto &[kinds, c] : table)
        if (kinds.contains(kind))
            return &c;
    return nullptr;
}

void parcourir(const NoeudSurlignage &n, const StyleTexte &style, std::vector<SpanCode> &out)
{
    StyleTexte s = style;
    const QString kind = n.classe.section(QLatin1Char(' '), 0, 0);
    if (!kind.isEmpty())
        if (const QColor *c = couleurJeton(kind))
            s.couleur = *c;
    if (!n.texte.isEmpty())
        out.push_back({n.texte, s});
    for (const NoeudSurlignage &e : n.enfants)
        parcourir(e, s, out);
}

}  // namespace

QFont StyleTexte::police() const
{
    QFont f;
    QString nom = famille;
    if (nom == QLatin1String("Arial"))
        f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                       QStringLiteral("DejaVu Sans")});
    else if (nom == QLatin1String("Menlo"))
        f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Menlo")});
    else
        f.setFamilies({nom, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(std::max(1, int(std::lround(taille))));
    if (graisse)
        f.setWeight(QFont::Weight(*graisse));
    f.setItalic(italique);
    f.setUnderline(souligne);
    f.setStrikeOut(barre);
    if (espacement != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, espacement);
    return f;
}

void StyleDocs::setSurligneur(std::shared_ptr<SurligneurCode> surligneur)
{
    surligneurGlobal() = std::move(surligneur);
}

double StyleDocs::tailleTitre(int niveau) const
{
    switch (niveau) {
    case 1: return 26.667 * echelle_;
    case 2: return 21.333 * echelle_;
    case 3: return 17.333 * echelle_;
    case 4: return 15.333 * echelle_;
    default: return kCorps * echelle_;
    }
}

std::optional<double> StyleDocs::_interligne(const Noeud &noeud)
{
    const std::optional<Json> v = noeud.attr(QStringLiteral("lineHeight"));
    if (!v || v->is_null())
        return std::nullopt;
    return nombre(texteDe(*v));
}

StyleTexte StyleDocs::base(const Noeud &noeud) const
{
    StyleTexte s;
    if (noeud.tag == QLatin1String("heading")) {
        const int niveau = niveauDe(noeud);
        s.taille = tailleTitre(niveau);
        s.graisse = 700;
        s.couleur = niveau < 4 ? kTitre : kTitreClair;
        static const double kInterlignes[] = {1.2, 1.25, 1.3, 1.4};
        s.interligne = _interligne(noeud).value_or(
            niveau >= 1 && niveau <= 4 ? kInterlignes[niveau - 1] : 1.4);
        if (niveau == 1)
            s.espacement = -0.01 * s.taille;
        return s;
    }
    if (noeud.tag == QLatin1String("codeBlock")) {
        s.famille = QStringLiteral("Menlo");
        s.taille = kCorps * 0.86 * echelle_;
        s.couleur = kCodeTexte;
        s.interligne = 1.5;
        return s;
    }
    s.taille = kCorps * echelle_;
    s.couleur = kTexte;
    s.interligne = _interligne(noeud).value_or(1.6);
    return s;
}

std::optional<int> StyleDocs::_graisse(const Json &valeur)
{
    const QString t = texteDe(valeur).trimmed();
    double v;
    if (t == QLatin1String("bold"))
        v = 700;
    else if (t == QLatin1String("normal"))
        v = 400;
    else {
        bool ok = false;
        v = t.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const int index = std::clamp(int(std::round(v / 100.0)) - 1, 0, 8);
    return (index + 1) * 100;
}

StyleTexte StyleDocs::marques(StyleTexte style, const Json &marquesRun) const
{
    if (!marquesRun.is_object())
        return style;
    bool decoration = false;
    for (const auto &[cle, valeur] : marquesRun.items()) {
        const QString nom = nomDeMarque(qs(cle));
        const Json attrs = valeur.is_object() ? valeur : Json::object();
        if (nom == QLatin1String("bold")) {
            style.graisse = 700;
        } else if (nom == QLatin1String("italic")) {
            style.italique = true;
        } else if (nom == QLatin1String("underline")) {
            style.souligne = decoration = true;
        } else if (nom == QLatin1String("strike")) {
            style.barre = decoration = true;
        } else if (nom == QLatin1String("code")) {
            style.famille = QStringLiteral("Menlo");
            style.taille = (style.taille > 0 ? style.taille : kCorps * echelle_) * 0.86;
            style.fond = kCodeFond;
        } else if (nom == QLatin1String("link")) {
            style.couleur = kLien;
            style.souligne = decoration = true;
        } else if (nom == QLatin1String("subscript")) {
            style.fonctionsPolice << QStringLiteral("subs");
        } else if (nom == QLatin1String("superscript")) {
            style.fonctionsPolice << QStringLiteral("sups");
        } else if (nom == QLatin1String("highlight")) {
            style.fond = couleur(attrs.value("color", Json())).value_or(kSurligne);
        } else if (nom == QLatin1String("textStyle")) {
            if (const auto c = couleur(attrs.value("color", Json())))
                style.couleur = *c;
            if (attrs.contains("fontSize") && !attrs.at("fontSize").is_null()) {
                const QString t = texteDe(attrs.at("fontSize")).trimmed();
                if (std::optional<double> n = nombre(t)) {
                    if (t.endsWith(QLatin1String("pt")))
                        *n *= 4.0 / 3.0;
                    style.taille = *n * echelle_;
                }
            }
            if (attrs.contains("fontWeight"))
                if (const auto g = _graisse(attrs.at("fontWeight")))
                    style.graisse = g;
            const QString famille = texteDe(attrs.value("fontFamily", Json()))
                                        .section(QLatin1Char(','), 0, 0)
                                        .remove(QLatin1Char('"'))
                                        .remove(QLatin1Char('\''))
                                        .trimmed();
            if (!famille.isEmpty())
                style.famille = famille;
        } else if (nom == QLatin1String("comment")) {
            style.fond = kCommentaire;
        }
    }
    if (decoration)
        style.couleurDecoration = style.couleur;
    return style;
}

Alignement StyleDocs::alignement(const Noeud &noeud)
{
    const std::optional<Json> a = noeud.attr(QStringLiteral("textAlign"));
    const QString t = a ? texteDe(*a) : QString();
    if (t == QLatin1String("center"))
        return Alignement::centre;
    if (t == QLatin1String("right"))
        return Alignement::droite;
    if (t == QLatin1String("justify"))
        return Alignement::justifie;
    return Alignement::gauche;
}

double StyleDocs::margeAvant(const Noeud &noeud) const
{
    if (noeud.tag != QLatin1String("heading"))
        return 0;
    switch (niveauDe(noeud)) {
    case 1: return 0.4 * 26.667 * echelle_;
    case 2: return 0.9 * 21.333 * echelle_;
    case 3: return 0.8 * 17.333 * echelle_;
    default: return 0.7 * 15.333 * echelle_;
    }
}

double StyleDocs::margeApres(const Noeud &noeud) const
{
    const QString &t = noeud.tag;
    if (t == QLatin1String("heading"))
        return (niveauDe(noeud) == 1 ? 0.45 * 26.667 : 0.4 * 21.333) * echelle_;
    if (t == QLatin1String("paragraph")) {
        const bool dansItem = noeud.parent
                              && (noeud.parent->tag == QLatin1String("listItem")
                                  || noeud.parent->tag == QLatin1String("taskItem"));
        return (dansItem ? 0.2 : 0.7) * kCorps * echelle_;
    }
    static const QStringList listes = {QStringLiteral("bulletList"), QStringLiteral("orderedList"),
                                       QStringLiteral("taskList")};
    static const QStringList blocs = {QStringLiteral("table"), QStringLiteral("codeBlock"),
                                      QStringLiteral("blockquote"), QStringLiteral("image"),
                                      QStringLiteral("mermaid")};
    if (listes.contains(t))
        return 0.7 * kCorps * echelle_;
    if (blocs.contains(t))
        return 0.8 * kCorps * echelle_;
    return 0.5 * kCorps * echelle_;
}

std::optional<QColor> StyleDocs::couleur(const Json &valeur)
{
    const QString t = texteDe(valeur).trimmed();
    static const QRegularExpression rgbRe(
        QStringLiteral(R"(rgba?\(\s*(\d+)\s*,\s*(\d+)\s*,\s*(\d+))"));
    if (const QRegularExpressionMatch m = rgbRe.match(t); m.hasMatch())
        return QColor(m.captured(1).toInt() % 256, m.captured(2).toInt() % 256,
                      m.captured(3).toInt() % 256);
    QString h = t;
    if (const qsizetype i = h.indexOf(QLatin1Char('#')); i >= 0)
        h.remove(i, 1);
    if (h.size() == 3)
        h = QString(h[0]) + h[0] + h[1] + h[1] + h[2] + h[2];
    if (h.size() != 6)
        return std::nullopt;
    bool ok = false;
    const uint v = h.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

QString StyleDocs::numeroDePage(int page, int total, const Json &reglages)
{
    if (reglages.is_object() && reglages.contains("numeros")
        && reglages.at("numeros") == Json(false))
        return {};
    const QString format =
        reglages.is_object() ? texteDe(reglages.value("formatNum", Json())) : QString();
    if (format == QLatin1String("page"))
        return QStringLiteral("Page %1").arg(page);
    if (format == QLatin1String("page-sur"))
        return QStringLiteral("Page %1 sur %2").arg(page).arg(total);
    return QStringLiteral("%1 / %2").arg(page).arg(total);
}

std::vector<SpanCode> StyleDocs::spansCode(const QString &code,
                                           const std::optional<QString> &langage,
                                           const StyleTexte &base) const
{
    if (code.isEmpty())
        return {};
    const std::vector<SpanCode> simple = {{code, base}};
    const std::shared_ptr<SurligneurCode> s = surligneurGlobal();
    if (!s)
        return simple;
    const bool auto_ = !langage || *langage == QLatin1String("plaintext");
    std::optional<SurligneurCode::Resultat> r;
    try {
        r = s->surligner(code, auto_ ? std::nullopt : langage);
    } catch (const std::exception &) {
        return simple;
    }
    if (!r || (auto_ && r->pertinence < 5))
        return simple;
    std::vector<SpanCode> out;
    for (const NoeudSurlignage &n : r->arbre)
        parcourir(n, base, out);
    QString tout;
    for (const SpanCode &x : out)
        tout += x.texte;
    return tout == code ? out : simple;
}

}  // namespace brivo::docs
