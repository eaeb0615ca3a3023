#include "features/editors/natif/docs/modele_docs.h"

#include <algorithm>

namespace brivo::docs {

namespace {

const QStringList kTextes = {QStringLiteral("paragraph"), QStringLiteral("heading"),
                             QStringLiteral("codeBlock")};
const QStringList kAtomes = {QStringLiteral("image"), QStringLiteral("mermaid"),
                             QStringLiteral("pageBreak"), QStringLiteral("horizontalRule")};
const QStringList kConteneurs = {QStringLiteral("blockquote"),  QStringLiteral("bulletList"),
                                 QStringLiteral("orderedList"), QStringLiteral("listItem"),
                                 QStringLiteral("taskList"),    QStringLiteral("taskItem"),
                                 QStringLiteral("table"),       QStringLiteral("tableRow"),
                                 QStringLiteral("tableCell"),   QStringLiteral("tableHeader")};

const Json &defauts()
{
    static const Json d = {
        {"paragraph", {{"lineHeight", nullptr}, {"textAlign", "left"}}},
        {"heading", {{"lineHeight", nullptr}, {"textAlign", "left"}, {"level", 1}}},
        {"codeBlock", {{"language", nullptr}}},
        {"orderedList", {{"start", 1}}},
        {"image",
         {{"src", nullptr},
          {"alt", nullptr},
          {"title", nullptr},
          {"width", nullptr},
          {"height", nullptr},
          {"align", "left"},
          {"wrap", nullptr}}},
        {"tableCell", {{"colspan", 1}, {"rowspan", 1}, {"colwidth", nullptr}}},
        {"tableHeader", {{"colspan", 1}, {"rowspan", 1}, {"colwidth", nullptr}}},
        {"taskItem", {{"checked", false}}},
        {"mermaid", {{"code", ""}, {"theme", "brivo"}}}};
    return d;
}

const Json &schemaMarques()
{
    static const Json m = {{"link",
                            {{"href", nullptr},
                             {"target", "_blank"},
                             {"rel", "noopener noreferrer nofollow"},
                             {"class", nullptr}}},
                           {"textStyle",
                            {{"color", nullptr},
                             {"fontFamily", nullptr},
                             {"fontSize", nullptr},
                             {"fontWeight", nullptr}}},
                           {"bold", Json::object()},
                           {"italic", Json::object()},
                           {"underline", Json::object()},
                           {"strike", Json::object()},
                           {"code", Json::object()},
                           {"highlight", {{"color", nullptr}}},
                           {"subscript", Json::object()},
                           {"superscript", Json::object()},
                           {"comment", {{"id", nullptr}}}};
    return m;
}

NoeudPtr opaqueDe(const QString &tag, Json attrs, const Json &brut, const Chemin &chemin)
{
    auto n = std::make_shared<Noeud>();
    n->tag = tag;
    n->attrs = std::move(attrs);
    n->opaque = true;
    n->brut = brut;
    n->chemin = chemin;
    return n;
}

NoeudPtr lireNoeud(const Json &json, const Chemin &chemin, int profondeur)
{
    const QString t = textOf(json, "t").value_or(QString());
    if (t != QLatin1String("el"))
        return opaqueDe(QStringLiteral("#") + t, Json::object(), json, chemin);
    const QString tag = textOf(json, "tag").value_or(QString());
    const Json *a = member(json, "attrs");
    Json attrs = a && a->is_object() ? *a : Json::object();
    std::vector<const Json *> enfants;
    if (const Json *c = member(json, "children"); c && c->is_array())
        for (const Json &e : *c)
            if (e.is_object())
                enfants.push_back(&e);
    if (!typeConnu(tag) || profondeur > DocModele::kProfondeurMax)
        return opaqueDe(tag, std::move(attrs), json, chemin);
    auto n = std::make_shared<Noeud>();
    n->tag = tag;
    n->attrs = std::move(attrs);
    n->chemin = chemin;
    if (kAtomes.contains(tag)) {
        n->brut = json;
        return n;
    }
    if (kConteneurs.contains(tag)) {
        // Containers are written back from their children; their JSON is not kept (a copy
        // per level would be quadratic in the depth).
        for (std::size_t i = 0; i < enfants.size(); ++i)
            n->enfants.push_back(lireNoeud(*enfants[i], chemin + Chemin{int(i)}, profondeur + 1));
        return n;
    }
    std::vector<Segment> runs;
    for (std::size_t i = 0; i < enfants.size(); ++i) {
        const Json &enfant = *enfants[i];
        if (textOf(enfant, "t") != QStringLiteral("text"))
            return opaqueDe(tag, n->attrs, json, chemin);
        int longueur = 0;
        if (const Json *delta = member(enfant, "delta"); delta && delta->is_array()) {
            for (const Json &entree : *delta) {
                const Json *insert = member(entree, "insert");
                if (!insert || !insert->is_string())
                    return opaqueDe(tag, n->attrs, json, chemin);
                const QString texte = qs(insert->get<std::string>());
                const Json *m = member(entree, "attributes");
                runs.push_back({texte, m && m->is_object() ? *m : Json::object()});
                longueur += int(texte.size());
            }
        }
        n->textes.emplace_back(int(i), longueur);
    }
    n->segments = _fusionner(runs);
    return n;
}

}  // namespace

Json Segment::versDelta() const
{
    Json d = {{"insert", ss(texte)}};
    if (!marques.empty())
        d["attributes"] = marques;
    return d;
}

std::optional<Json> Segment::marque(const QString &nom) const
{
    for (const auto &[cle, valeur] : marques.items())
        if (nomDeMarque(qs(cle)) == nom)
            return valeur.is_object() ? valeur : Json::object();
    return std::nullopt;
}

bool Segment::aMarque(const QString &nom) const { return marque(nom).has_value(); }

bool Noeud::estTexte() const { return !opaque && kTextes.contains(tag); }

bool Noeud::estAtome() const { return !opaque && kAtomes.contains(tag); }

int Noeud::longueur() const
{
    int n = 0;
    for (const Segment &s : segments)
        n += int(s.texte.size());
    return n;
}

QString Noeud::texte() const
{
    QString t;
    for (const Segment &s : segments)
        t += s.texte;
    return t;
}

std::optional<Json> Noeud::attr(const QString &cle) const { return attrNoeud(tag, attrs, cle); }

std::optional<Json> Noeud::marquesA(int offset) const
{
    int debut = 0;
    for (const Segment &s : segments) {
        const int fin = debut + int(s.texte.size());
        if (debut <= offset && offset < fin)
            return s.marques;
        debut = fin;
    }
    return std::nullopt;
}

std::vector<Segment> Noeud::segmentsEntre(int de, int a) const
{
    std::vector<Segment> out;
    int debut = 0;
    for (const Segment &s : segments) {
        const int fin = debut + int(s.texte.size());
        const int g = std::max(debut, de), d = std::min(fin, a);
        if (g < d)
            out.push_back({s.texte.mid(g - debut, d - g), s.marques});
        debut = fin;
    }
    return out;
}

NoeudPtr Noeud::avecSegments(std::vector<Segment> runs) const
{
    auto n = std::make_shared<Noeud>();
    n->tag = tag;
    n->attrs = attrs;
    n->chemin = chemin;
    n->textes = textes;
    n->segments = std::move(runs);
    return n;
}

Json Noeud::versY() const
{
    if (opaque)
        return brut;
    Json a = Json::object();
    for (const auto &[k, v] : attrs.items())
        if (!v.is_null())
            a[k] = v;
    Json enfantsY = Json::array();
    if (kTextes.contains(tag)) {
        const bool avecTexte = std::any_of(segments.begin(), segments.end(),
                                           [](const Segment &s) { return !s.texte.isEmpty(); });
        if (avecTexte)
            enfantsY.push_back(texteY(segments));
    } else {
        for (const NoeudPtr &e : enfants)
            enfantsY.push_back(e->versY());
    }
    return {
        {"t", "el"}, {"tag", ss(tag)}, {"attrs", std::move(a)}, {"children", std::move(enfantsY)}};
}

std::vector<const Noeud *> Noeud::parcourir() const
{
    std::vector<const Noeud *> out;
    std::vector<const Noeud *> pile = {this};
    while (!pile.empty()) {
        const Noeud *n = pile.back();
        pile.pop_back();
        out.push_back(n);
        for (auto it = n->enfants.rbegin(); it != n->enfants.rend(); ++it)
            pile.push_back(it->get());
    }
    return out;
}

QString PosDoc::texte() const
{
    QStringList parts;
    for (int i : chemin)
        parts << QString::number(i);
    return QStringLiteral("PosDoc([") + parts.join(QStringLiteral(", ")) + QStringLiteral("], ")
           + QString::number(offset) + QLatin1Char(')');
}

std::pair<PosDoc, PosDoc> SelectionDoc::ordonnee() const
{
    const int c = comparerChemins(ancre.chemin, tete.chemin);
    if (c < 0 || (c == 0 && tete.offset >= ancre.offset))
        return {ancre, tete};
    return {tete, ancre};
}

DocModele::DocModele(std::vector<NoeudPtr> racine) : racine_(std::move(racine))
{
    std::vector<std::pair<Noeud *, Noeud *>> pile;  // (node, parent)
    for (auto it = racine_.rbegin(); it != racine_.rend(); ++it)
        pile.emplace_back(it->get(), nullptr);
    while (!pile.empty()) {
        auto [n, parent] = pile.back();
        pile.pop_back();
        n->parent = parent;
        parChemin_.insert(cleChemin(n->chemin), n);
        if (n->estTexte())
            blocs_.push_back(n);
        for (auto it = n->enfants.rbegin(); it != n->enfants.rend(); ++it)
            pile.emplace_back(it->get(), n);
    }
}

DocModele DocModele::depuisY(const Json &liste)
{
    std::vector<NoeudPtr> racine;
    if (liste.is_array())
        for (std::size_t i = 0; i < liste.size(); ++i)
            if (liste[i].is_object())
                racine.push_back(lireNoeud(liste[i], Chemin{int(i)}, 0));
    return DocModele(std::move(racine));
}

DocModele DocModele::avecBloc(NoeudPtr bloc) const
{
    DocModele out = *this;
    const Noeud *ancien = noeud(bloc->chemin);
    if (!ancien || bloc->chemin.isEmpty())
        return out;
    Noeud *parent = nullptr;
    std::vector<NoeudPtr> *freres = &out.racine_;
    for (qsizetype niveau = 0; niveau < bloc->chemin.size(); ++niveau) {
        const auto i = std::size_t(bloc->chemin[niveau]);
        if (i >= freres->size())
            return *this;
        NoeudPtr remplacant =
            niveau + 1 == bloc->chemin.size() ? bloc : std::make_shared<Noeud>(*(*freres)[i]);
        remplacant->parent = parent;
        (*freres)[i] = remplacant;
        out.parChemin_.insert(cleChemin(remplacant->chemin), remplacant.get());
        for (const NoeudPtr &e : remplacant->enfants)
            e->parent = remplacant.get();
        parent = remplacant.get();
        freres = &remplacant->enfants;
    }
    std::replace(out.blocs_.begin(), out.blocs_.end(), ancien,
                 static_cast<const Noeud *>(bloc.get()));
    return out;
}

const Noeud *DocModele::noeud(const Chemin &chemin) const
{
    return parChemin_.value(cleChemin(chemin), nullptr);
}

std::vector<const Noeud *> DocModele::enfantsDe(const Chemin &chemin) const
{
    std::vector<const Noeud *> out;
    if (chemin.isEmpty()) {
        for (const NoeudPtr &n : racine_)
            out.push_back(n.get());
        return out;
    }
    if (const Noeud *n = noeud(chemin))
        for (const NoeudPtr &e : n->enfants)
            out.push_back(e.get());
    return out;
}

int DocModele::indexBloc(const Chemin &chemin) const
{
    for (std::size_t i = 0; i < blocs_.size(); ++i)
        if (blocs_[i]->chemin == chemin)
            return int(i);
    return -1;
}

PosDoc DocModele::debut() const
{
    return blocs_.empty() ? PosDoc{} : PosDoc{blocs_.front()->chemin, 0};
}

PosDoc DocModele::fin() const
{
    return blocs_.empty() ? PosDoc{} : PosDoc{blocs_.back()->chemin, blocs_.back()->longueur()};
}

bool DocModele::vide() const
{
    return racine_.empty()
           || (racine_.size() == 1 && racine_.front()->estTexte()
               && racine_.front()->longueur() == 0);
}

QString DocModele::texteBrut() const
{
    QStringList t;
    for (const Noeud *b : blocs_)
        t << b->texte();
    return t.join(QLatin1Char('\n'));
}

QString cleChemin(const Chemin &chemin)
{
    QStringList parts;
    for (int i : chemin)
        parts << QString::number(i);
    return parts.join(QLatin1Char('.'));
}

int comparerChemins(const Chemin &a, const Chemin &b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool _memeChemin(const Chemin &a, const Chemin &b) { return a == b; }

bool estAncetre(const Chemin &a, const Chemin &b)
{
    return a.size() < b.size() && b.mid(0, a.size()) == a;
}

std::optional<Json> attrNoeud(const QString &tag, const Json &attrs, const QString &cle)
{
    const std::string k = ss(cle);
    if (attrs.is_object() && attrs.contains(k))
        return attrs.at(k);
    const Json *d = member(defauts(), ss(tag));
    if (d && d->contains(k))
        return d->at(k);
    return std::nullopt;
}

bool typeConnu(const QString &tag)
{
    return kTextes.contains(tag) || kAtomes.contains(tag) || kConteneurs.contains(tag);
}

QString nomDeMarque(const QString &cle)
{
    const qsizetype i = cle.indexOf(QStringLiteral("--"));
    return i < 0 ? cle : cle.left(i);
}

Json marqueComplete(const QString &nom, const Json &attributs)
{
    const Json *schema = member(schemaMarques(), ss(nom));
    if (!schema)
        return attributs.is_object() ? attributs : Json::object();
    Json out = Json::object();
    for (const auto &[k, defaut] : schema->items())
        out[k] = attributs.is_object() && attributs.contains(k) ? attributs.at(k) : defaut;
    return out;
}

NoeudPtr nouveauNoeud(const QString &tag, Json attrs, std::vector<NoeudPtr> enfants,
                      std::vector<Segment> segments)
{
    auto n = std::make_shared<Noeud>();
    n->tag = tag;
    n->attrs = attrs.is_object() ? std::move(attrs) : Json::object();
    n->enfants = std::move(enfants);
    n->segments = std::move(segments);
    return n;
}

NoeudPtr paragraphe(std::vector<Segment> runs, std::optional<Json> attrs)
{
    return nouveauNoeud(QStringLiteral("paragraph"), attrs.value_or(Json::object()), {},
                        std::move(runs));
}

Json texteY(const std::vector<Segment> &runs)
{
    Json delta = Json::array();
    for (const Segment &s : runs)
        if (!s.texte.isEmpty())
            delta.push_back(s.versDelta());
    return {{"t", "text"}, {"delta", std::move(delta)}};
}

bool _egal(const Json &x, const Json &y)
{
    if (x.is_object() && y.is_object()) {
        if (x.size() != y.size())
            return false;
        for (const auto &[k, v] : x.items())
            if (!y.contains(k) || !_egal(v, y.at(k)))
                return false;
        return true;
    }
    if (x.is_array() && y.is_array()) {
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!_egal(x[i], y[i]))
                return false;
        return true;
    }
    return x == y;
}

bool _memesMarques(const Json &a, const Json &b) { return _egal(a, b); }

std::vector<Segment> _fusionner(const std::vector<Segment> &runs)
{
    std::vector<Segment> out;
    for (const Segment &s : runs) {
        if (s.texte.isEmpty())
            continue;
        if (!out.empty() && _memesMarques(out.back().marques, s.marques))
            out.back() = {out.back().texte + s.texte, s.marques};
        else
            out.push_back(s);
    }
    return out;
}

}  // namespace brivo::docs
