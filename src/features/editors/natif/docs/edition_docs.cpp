#include "features/editors/natif/docs/edition_docs.h"

#include "core/crdt/y_doc.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

namespace brivo::docs {

namespace {

const QString kParagraphe = QStringLiteral("paragraph");
const QString kTitre = QStringLiteral("heading");
const QString kCode = QStringLiteral("codeBlock");
const QString kTaskItem = QStringLiteral("taskItem");
const QString kListItem = QStringLiteral("listItem");

Json cheminJson(const Chemin &c)
{
    Json out = Json::array();
    for (int i : c)
        out.push_back(i);
    return out;
}

Json opTexte(const char *op, const Chemin &chemin, int index, int len)
{
    return {{"op", op},
            {"root", "default"},
            {"path", cheminJson(chemin)},
            {"index", index},
            {"len", len}};
}

Json opFormat(const Piece &p, Json attrs)
{
    Json op = opTexte("text_format", p.chemin, p.offset, p.longueur);
    op["attrs"] = std::move(attrs);
    return op;
}

SelectionDoc caret(const Chemin &chemin, int offset)
{
    return {{chemin, offset}, {chemin, offset}};
}

void ajouter(std::vector<Json> &a, std::vector<Json> b)
{
    a.insert(a.end(), std::make_move_iterator(b.begin()), std::make_move_iterator(b.end()));
}

Json noeudsJson(const std::vector<NoeudPtr> &noeuds)
{
    Json out = Json::array();
    for (const NoeudPtr &n : noeuds)
        out.push_back(n->versY());
    return out;
}

// A detached copy of a node already in the model (containers keep their children).
NoeudPtr copie(const Noeud &n)
{
    auto c = std::make_shared<Noeud>(n);
    c->parent = nullptr;
    return c;
}

bool estBlocTexteTag(const QString &tag)
{
    return tag == kParagraphe || tag == kTitre || tag == kCode;
}

std::vector<Segment> concat(std::vector<Segment> a, const std::vector<Segment> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Grapheme cluster boundaries of a UTF-16 text (UAX #29).
std::vector<int> frontieres(const QString &texte)
{
    std::vector<int> out = {0};
    if (texte.isEmpty())
        return out;
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), err));
    if (U_FAILURE(err) || !it) {
        for (int i = 1; i <= int(texte.size()); ++i)
            out.push_back(i);
        return out;
    }
    const icu::UnicodeString u(false, reinterpret_cast<const UChar *>(texte.utf16()),
                               int32_t(texte.size()));
    it->setText(u);
    for (int32_t b = it->next(); b != icu::BreakIterator::DONE; b = it->next())
        out.push_back(int(b));
    return out;
}

}  // namespace

bool estListe(const QString &tag)
{
    return tag == QLatin1String("bulletList") || tag == QLatin1String("orderedList")
           || tag == QLatin1String("taskList");
}

bool estItem(const QString &tag) { return tag == kListItem || tag == kTaskItem; }

// ---- builders -----------------------------------------------------------------------------

std::optional<Piece> EditionDocs::_localiser(const Noeud &bloc, int offset)
{
    if (bloc.textes.empty())
        return std::nullopt;
    int s = 0;
    for (std::size_t i = 0; i < bloc.textes.size(); ++i) {
        const auto [enfant, l] = bloc.textes[i];
        if (s + l >= offset || i + 1 == bloc.textes.size())
            return Piece{bloc.chemin + Chemin{enfant}, offset - s, l};
        s += l;
    }
    return std::nullopt;
}

std::vector<Piece> EditionDocs::_plages(const Noeud &bloc, int de, int a)
{
    std::vector<Piece> out;
    int s = 0;
    for (const auto &[enfant, l] : bloc.textes) {
        const int g = std::max(de, s), d = std::min(a, s + l);
        if (g < d)
            out.push_back({bloc.chemin + Chemin{enfant}, g - s, d - g});
        s += l;
    }
    return out;
}

std::vector<Json> EditionDocs::opsSupprimerTexte(const Noeud &bloc, int de, int a) const
{
    std::vector<Json> ops;
    const std::vector<Piece> pieces = _plages(bloc, de, a);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        ops.push_back(opTexte("text_delete", it->chemin, it->offset, it->longueur));
    return ops;
}

Json EditionDocs::completerNulls(const Noeud &bloc, int offset, Json attrs) const
{
    const std::optional<Json> voisin = bloc.marquesA(offset > 0 ? offset - 1 : 0);
    if (voisin)
        for (const auto &[cle, v] : voisin->items())
            if (!attrs.contains(cle))
                attrs[cle] = nullptr;
    return attrs;
}

std::vector<Json> EditionDocs::opsInsererTexte(const Noeud &bloc, int offset, const QString &texte,
                                               const Json &marques) const
{
    if (texte.isEmpty())
        return {};
    const Json m = marques.is_object() ? marques : Json::object();
    if (bloc.textes.empty())
        return {YOp::xmlInsert(bloc.chemin, 0, Json::array({texteY({{texte, m}})}))};
    const std::optional<Piece> p = _localiser(bloc, offset);
    return {YOp::textInsert(p->chemin, p->offset, texte, completerNulls(bloc, offset, m))};
}

std::vector<Json> EditionDocs::opsInsererSegments(const Noeud &bloc, int offset,
                                                  const std::vector<Segment> &segments) const
{
    if (std::all_of(segments.begin(), segments.end(),
                    [](const Segment &s) { return s.texte.isEmpty(); }))
        return {};
    if (bloc.textes.empty())
        return {YOp::xmlInsert(bloc.chemin, 0, Json::array({texteY(segments)}))};
    const std::optional<Piece> p = _localiser(bloc, offset);
    std::vector<Json> ops;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it)
        if (!it->texte.isEmpty())
            ops.push_back(YOp::textInsert(p->chemin, p->offset, it->texte,
                                          completerNulls(bloc, offset, it->marques)));
    return ops;
}

Json EditionDocs::marquesHeritees(const PosDoc &pos) const
{
    const Noeud *n = modele_.noeud(pos.chemin);
    if (!n || n->tag == kCode || pos.offset <= 0)
        return Json::object();
    std::optional<Json> m = n->marquesA(pos.offset - 1);
    if (!m)
        m = n->marquesA(pos.offset);
    if (!m)
        return Json::object();
    const std::optional<Json> apres = n->marquesA(pos.offset);
    Json out = Json::object();
    for (const auto &[cle, v] : m->items()) {
        const QString nom = nomDeMarque(qs(cle));
        if (nom == QLatin1String("comment"))
            continue;
        if (nom == QLatin1String("link") && !(apres && apres->contains(cle)))
            continue;
        out[cle] = v;
    }
    return out;
}

Json EditionDocs::_attrsTexte(const Noeud &bloc)
{
    Json out = Json::object();
    for (const char *k : {"textAlign", "lineHeight"})
        if (bloc.attrs.contains(k) && !bloc.attrs.at(k).is_null())
            out[k] = bloc.attrs.at(k);
    return out;
}

int EditionDocs::_debutGraphemePrecedent(const QString &texte, int p)
{
    if (p <= 0)
        return 0;
    const std::vector<int> b = frontieres(texte);
    if (p > int(texte.size()))
        return b.size() >= 2 ? b[b.size() - 2] : 0;
    // The boundary before p: the cluster that ends at p, or the one before the cluster that
    // holds p.
    int precedent = 0;
    for (std::size_t i = 1; i < b.size(); ++i) {
        if (b[i] == p)
            return b[i - 1];
        if (b[i] > p)
            return i >= 2 ? b[i - 2] : 0;
        precedent = b[i];
    }
    return precedent;
}

int EditionDocs::_finGraphemeSuivant(const QString &texte, int p)
{
    for (int b : frontieres(texte))
        if (b > p)
            return b;
    return int(texte.size());
}

std::vector<BlocPlage> EditionDocs::_blocsDe(const SelectionDoc &sel) const
{
    const auto [debut, fin] = sel.ordonnee();
    const int i = modele_.indexBloc(debut.chemin), j = modele_.indexBloc(fin.chemin);
    if (i < 0 || j < 0)
        return {};
    std::vector<BlocPlage> out;
    for (int k = i; k <= j; ++k) {
        const Noeud *b = modele_.blocs()[std::size_t(k)];
        out.push_back({b, k == i ? debut.offset : 0, k == j ? fin.offset : b->longueur()});
    }
    return out;
}

std::vector<Json> EditionDocs::_scinder(const Noeud &bloc, int p) const
{
    const std::vector<Segment> queue = bloc.segmentsEntre(p, bloc.longueur());
    const bool titreFini = bloc.tag == kTitre && p >= bloc.longueur();
    const QString tag = titreFini ? kParagraphe : bloc.tag;
    const Json attrs = titreFini ? _attrsTexte(bloc) : bloc.attrs;
    std::vector<Json> ops = {
        YOp::xmlInsert(bloc.cheminParent(), bloc.index() + 1,
                       Json::array({nouveauNoeud(tag, attrs, {}, queue)->versY()}))};
    ajouter(ops, opsSupprimerTexte(bloc, p, bloc.longueur()));
    return ops;
}

const Noeud *EditionDocs::_frerePrecedent(const Noeud &n) const
{
    const auto freres = modele_.enfantsDe(n.cheminParent());
    const int i = n.index() - 1;
    return i >= 0 && i < int(freres.size()) ? freres[std::size_t(i)] : nullptr;
}

const Noeud *EditionDocs::_frereSuivant(const Noeud &n) const
{
    const auto freres = modele_.enfantsDe(n.cheminParent());
    const int i = n.index() + 1;
    return i >= 0 && i < int(freres.size()) ? freres[std::size_t(i)] : nullptr;
}

// ---- text gestures ------------------------------------------------------------------------

const Noeud *EditionDocs::plusHautVidable(const Noeud &e, const Noeud &s) const
{
    const Noeud *candidat = &e;
    for (const Noeud *p = e.parent; p; p = p->parent) {
        if (estAncetre(p->chemin, s.chemin))
            break;
        if (candidat->index() + 1 < int(p->enfants.size()))
            break;
        bool avantS = false;
        for (int i = 0; i < candidat->index(); ++i)
            if (comparerChemins(p->enfants[std::size_t(i)]->chemin, s.chemin) <= 0)
                avantS = true;
        if (avantS)
            break;
        candidat = p;
    }
    return candidat;
}

std::vector<const Noeud *> EditionDocs::couvertsEntre(const Chemin &debut, const Chemin &fin) const
{
    std::vector<const Noeud *> out;
    std::vector<const Noeud *> pile;
    const auto racine = modele_.enfantsDe({});
    for (auto it = racine.rbegin(); it != racine.rend(); ++it)
        pile.push_back(*it);
    while (!pile.empty()) {
        const Noeud *n = pile.back();
        pile.pop_back();
        if (estAncetre(n->chemin, debut) || estAncetre(n->chemin, fin)) {
            for (auto it = n->enfants.rbegin(); it != n->enfants.rend(); ++it)
                pile.push_back(it->get());
            continue;
        }
        if (comparerChemins(n->chemin, debut) > 0 && comparerChemins(n->chemin, fin) < 0
            && !estAncetre(debut, n->chemin))
            out.push_back(n);
    }
    return out;
}

Geste EditionDocs::supprimer(const SelectionDoc &sel) const
{
    const auto [debut, fin] = sel.ordonnee();
    const Noeud *s = modele_.noeud(debut.chemin);
    const Noeud *e = modele_.noeud(fin.chemin);
    if (!s || !e || !s->estTexte() || !e->estTexte())
        return {};
    Geste g;
    g.selection = caret(debut.chemin, debut.offset);
    if (s == e) {
        g.ops = opsSupprimerTexte(*s, debut.offset, fin.offset);
        return g;
    }
    const std::vector<Segment> queue = e->segmentsEntre(fin.offset, e->longueur());
    const Noeud *top = plusHautVidable(*e, *s);
    g.ops.push_back(YOp::xmlRemove(top->cheminParent(), top->index(), 1));
    std::vector<const Noeud *> couverts;
    for (const Noeud *n : couvertsEntre(debut.chemin, fin.chemin))
        if (n != top && !estAncetre(top->chemin, n->chemin))
            couverts.push_back(n);
    std::sort(couverts.begin(), couverts.end(), [](const Noeud *a, const Noeud *b) {
        return comparerChemins(a->chemin, b->chemin) > 0;
    });
    for (const Noeud *n : couverts)
        g.ops.push_back(YOp::xmlRemove(n->cheminParent(), n->index(), 1));
    ajouter(g.ops, opsSupprimerTexte(*s, debut.offset, s->longueur()));
    // S as it now stands: its text children cut at the start offset.
    NoeudPtr reste = s->avecSegments(s->segmentsEntre(0, debut.offset));
    reste->textes.clear();
    int cumul = 0;
    for (const auto &[enfant, l] : s->textes) {
        const int garde = std::clamp(debut.offset - cumul, 0, l);
        reste->textes.emplace_back(enfant, garde);
        cumul += l;
    }
    ajouter(g.ops, opsInsererSegments(*reste, debut.offset, queue));
    return g;
}

NoeudPtr EditionDocs::blocApresSuppression(const SelectionDoc &sel) const
{
    const auto [debut, fin] = sel.ordonnee();
    const Noeud *s = modele_.noeud(debut.chemin);
    const Noeud *e = modele_.noeud(fin.chemin);
    std::vector<Segment> segs = _fusionner(
        concat(s->segmentsEntre(0, debut.offset), e->segmentsEntre(fin.offset, e->longueur())));
    int total = 0;
    for (const Segment &x : segs)
        total += int(x.texte.size());
    NoeudPtr b = s->avecSegments(segs);
    b->textes.clear();
    if (!s->textes.empty()) {
        // Each text child keeps what the deletion leaves of it; the tail of another block
        // joins the child where the start offset lies.
        int cumul = 0;
        for (const auto &[enfant, l] : s->textes) {
            const int g = std::max(debut.offset, cumul);
            const int d = s == e ? std::min(fin.offset, cumul + l) : cumul + l;
            b->textes.emplace_back(enfant, l - std::max(0, d - g));
            cumul += l;
        }
        if (s != e) {
            int somme = 0;
            for (const auto &t : b->textes)
                somme += t.second;
            if (const std::optional<Piece> p = _localiser(*b, debut.offset)) {
                for (auto &t : b->textes)
                    if (b->chemin + Chemin{t.first} == p->chemin)
                        t.second += total - somme;
            }
        }
    } else if (s != e && total > 0) {
        b->textes.emplace_back(0, 0);
    }
    return b;
}

Geste EditionDocs::taper(const SelectionDoc &sel, const QString &texte,
                         const std::optional<Json> &marques) const
{
    const PosDoc debut = sel.ordonnee().first;
    Geste g;
    Geste suppression;
    if (!sel.vide()) {
        suppression = supprimer(sel);
        if (suppression.estVide())
            return {};
        g.ops = suppression.ops;
    }
    const Noeud *n = modele_.noeud(debut.chemin);
    if (!n || !n->estTexte()) {
        g.selection = suppression.selection;
        return g;
    }
    const Json m = marques ? *marques : marquesHeritees(debut);
    NoeudPtr apres;
    const Noeud *bloc = n;
    if (!sel.vide()) {
        apres = blocApresSuppression(sel);
        bloc = apres.get();
    }
    ajouter(g.ops, opsInsererTexte(*bloc, debut.offset, texte, m));
    g.selection = caret(debut.chemin, debut.offset + int(texte.size()));
    return g;
}

Geste EditionDocs::retourArriere(const SelectionDoc &sel) const
{
    if (!sel.vide())
        return supprimer(sel);
    const PosDoc pos = sel.tete;
    const Noeud *b = modele_.noeud(pos.chemin);
    if (!b || !b->estTexte())
        return {};
    if (pos.offset > 0) {
        const int q = _debutGraphemePrecedent(b->texte(), pos.offset);
        return {opsSupprimerTexte(*b, q, pos.offset), caret(pos.chemin, q)};
    }
    if (b->parent && estItem(b->parent->tag) && b->index() == 0)
        return sortirDeListe(sel);
    if (b->tag != kParagraphe)
        return changerType(sel, kParagraphe);
    if (const Noeud *prec = _frerePrecedent(*b); prec && prec->estAtome()) {
        return {{YOp::xmlRemove(prec->cheminParent(), prec->index(), 1)},
                caret(b->cheminParent() + Chemin{b->index() - 1}, 0)};
    }
    const int i = modele_.indexBloc(b->chemin);
    if (i <= 0)
        return {};
    const Noeud *avant = modele_.blocs()[std::size_t(i - 1)];
    if (avant->tag == kCode && b->longueur() > 0)
        return {};
    return supprimer({{avant->chemin, avant->longueur()}, {b->chemin, 0}});
}

Geste EditionDocs::supprimerAvant(const SelectionDoc &sel) const
{
    if (!sel.vide())
        return supprimer(sel);
    const PosDoc pos = sel.tete;
    const Noeud *b = modele_.noeud(pos.chemin);
    if (!b || !b->estTexte())
        return {};
    if (pos.offset < b->longueur())
        return {opsSupprimerTexte(*b, pos.offset, _finGraphemeSuivant(b->texte(), pos.offset)),
                caret(pos.chemin, pos.offset)};
    if (const Noeud *suiv = _frereSuivant(*b); suiv && suiv->estAtome())
        return {{YOp::xmlRemove(suiv->cheminParent(), suiv->index(), 1)}, std::nullopt};
    const int i = modele_.indexBloc(b->chemin);
    if (i < 0 || i + 1 >= int(modele_.blocs().size()))
        return {};
    const Noeud *apres = modele_.blocs()[std::size_t(i + 1)];
    return supprimer({{b->chemin, pos.offset}, {apres->chemin, 0}});
}

Geste EditionDocs::entree(const SelectionDoc &sel) const
{
    if (!sel.vide()) {
        const auto [debut, fin] = sel.ordonnee();
        Geste suppression = supprimer(sel);
        if (suppression.estVide() || debut.chemin != fin.chemin)
            return suppression;
        NoeudPtr b = blocApresSuppression(sel);
        ajouter(suppression.ops, _scinder(*b, debut.offset));
        suppression.selection = caret(b->cheminParent() + Chemin{b->index() + 1}, 0);
        return suppression;
    }
    const PosDoc pos = sel.tete;
    const Noeud *b = modele_.noeud(pos.chemin);
    if (!b || !b->estTexte())
        return {};
    if (b->tag == kCode)
        return taper(sel, QStringLiteral("\n"), Json::object());
    const Noeud *item = b->parent;
    if (!item || !estItem(item->tag) || b->index() != 0) {
        return {_scinder(*b, pos.offset), caret(b->cheminParent() + Chemin{b->index() + 1}, 0)};
    }
    if (b->longueur() == 0 && item->enfants.size() == 1)
        return sortirDeListe(sel);
    const Json attrs = item->tag == kTaskItem ? Json{{"checked", false}} : Json::object();
    NoeudPtr nouveau =
        nouveauNoeud(item->tag, attrs,
                     {paragraphe(b->segmentsEntre(pos.offset, b->longueur()), _attrsTexte(*b))});
    Geste g;
    g.ops.push_back(
        YOp::xmlInsert(item->cheminParent(), item->index() + 1, Json::array({nouveau->versY()})));
    ajouter(g.ops, opsSupprimerTexte(*b, pos.offset, b->longueur()));
    g.selection = caret(item->cheminParent() + Chemin{item->index() + 1, 0}, 0);
    return g;
}

Geste EditionDocs::sortirDeListe(const SelectionDoc &sel) const
{
    const Noeud *b = modele_.noeud(sel.tete.chemin);
    const Noeud *i = b ? b->parent : nullptr;
    const Noeud *l = i ? i->parent : nullptr;
    if (!b || !i || !l || !estListe(l->tag))
        return {};
    std::vector<NoeudPtr> avant, apres, remplacement;
    for (const NoeudPtr &item : l->enfants) {
        if (item->index() < i->index())
            avant.push_back(copie(*item));
        else if (item->index() > i->index())
            apres.push_back(copie(*item));
    }
    if (!avant.empty())
        remplacement.push_back(nouveauNoeud(l->tag, l->attrs, avant));
    for (const NoeudPtr &e : i->enfants)
        remplacement.push_back(copie(*e));
    if (!apres.empty())
        remplacement.push_back(nouveauNoeud(
            l->tag, l->tag == QLatin1String("orderedList") ? Json::object() : l->attrs, apres));
    Geste g;
    g.ops.push_back(YOp::xmlRemove(l->cheminParent(), l->index(), 1));
    g.ops.push_back(YOp::xmlInsert(l->cheminParent(), l->index(), noeudsJson(remplacement)));
    g.selection =
        caret(l->cheminParent() + Chemin{l->index() + (avant.empty() ? 0 : 1) + b->index()},
              sel.tete.offset);
    return g;
}

Geste EditionDocs::changerType(const SelectionDoc &sel, const QString &tag,
                               std::optional<int> niveau) const
{
    Geste g;
    const std::vector<BlocPlage> blocs = _blocsDe(sel);
    for (auto it = blocs.rbegin(); it != blocs.rend(); ++it) {
        const Noeud &b = *it->bloc;
        if (b.tag == tag) {
            if (tag != kTitre)
                continue;
            const std::optional<Json> lv = b.attr(QStringLiteral("level"));
            if (niveau && lv && lv->is_number_integer() && lv->get<int>() == *niveau)
                continue;
        }
        Json attrs = tag == kCode ? Json::object() : _attrsTexte(b);
        if (tag == kTitre)
            attrs["level"] = niveau.value_or(1);
        std::vector<Segment> segs = b.segments;
        if (tag == kCode || b.tag == kCode)
            segs = b.texte().isEmpty() ? std::vector<Segment>{}
                                       : std::vector<Segment>{{b.texte(), Json::object()}};
        g.ops.push_back(YOp::xmlRemove(b.cheminParent(), b.index(), 1));
        g.ops.push_back(YOp::xmlInsert(b.cheminParent(), b.index(),
                                       Json::array({nouveauNoeud(tag, attrs, {}, segs)->versY()})));
    }
    if (g.ops.empty())
        return {};
    g.selection = sel;
    return g;
}

// ---- lists --------------------------------------------------------------------------------

const Noeud *EditionDocs::listeDe(const PosDoc &pos) const
{
    for (const Noeud *n = modele_.noeud(pos.chemin); n; n = n->parent)
        if (estListe(n->tag))
            return n;
    return nullptr;
}

Geste EditionDocs::basculerListe(const SelectionDoc &sel, const QString &tagListe) const
{
    const QString tagItem = tagListe == QLatin1String("taskList") ? kTaskItem : kListItem;
    if (const Noeud *l = listeDe(sel.tete)) {
        if (l->tag == tagListe)
            return sortirDeListe(sel);
        std::vector<NoeudPtr> items;
        for (const NoeudPtr &item : l->enfants) {
            Json attrs = Json::object();
            if (tagItem == kTaskItem) {
                const bool coche =
                    item->attrs.contains("checked") && item->attrs.at("checked") == Json(true);
                attrs = {{"checked", coche}};
            }
            std::vector<NoeudPtr> enfants;
            for (const NoeudPtr &e : item->enfants)
                enfants.push_back(copie(*e));
            items.push_back(nouveauNoeud(tagItem, attrs, enfants));
        }
        return {
            {YOp::xmlRemove(l->cheminParent(), l->index(), 1),
             YOp::xmlInsert(l->cheminParent(), l->index(),
                            Json::array({nouveauNoeud(tagListe, Json::object(), items)->versY()}))},
            caret(sel.tete.chemin, sel.tete.offset)};
    }
    const Noeud *tete = modele_.noeud(sel.tete.chemin);
    if (!tete)
        return {};
    std::vector<const Noeud *> blocs;
    for (const BlocPlage &bp : _blocsDe(sel))
        if (bp.bloc->cheminParent() == tete->cheminParent())
            blocs.push_back(bp.bloc);
    if (blocs.empty())
        return {};
    std::vector<NoeudPtr> items;
    int positionTete = 0;
    for (std::size_t k = 0; k < blocs.size(); ++k) {
        const Noeud &b = *blocs[k];
        if (&b == tete)
            positionTete = int(k);
        NoeudPtr p;
        if (b.tag == kParagraphe)
            p = nouveauNoeud(kParagraphe, b.attrs, {}, b.segments);
        else if (b.tag == kCode)
            p = paragraphe(b.texte().isEmpty() ? std::vector<Segment>{}
                                               : std::vector<Segment>{{b.texte(), Json::object()}});
        else
            p = paragraphe(b.segments);
        items.push_back(nouveauNoeud(
            tagItem, tagItem == kTaskItem ? Json{{"checked", false}} : Json::object(), {p}));
    }
    const Chemin parent = blocs.front()->cheminParent();
    const int premier = blocs.front()->index();
    bool adjacents = true;
    for (std::size_t k = 1; k < blocs.size(); ++k)
        adjacents = adjacents && blocs[k]->index() == blocs[k - 1]->index() + 1;
    Geste g;
    if (adjacents) {
        g.ops.push_back(YOp::xmlRemove(parent, premier, int(blocs.size())));
    } else {
        for (auto it = blocs.rbegin(); it != blocs.rend(); ++it)
            g.ops.push_back(YOp::xmlRemove(parent, (*it)->index(), 1));
    }
    g.ops.push_back(YOp::xmlInsert(
        parent, premier, Json::array({nouveauNoeud(tagListe, Json::object(), items)->versY()})));
    g.selection = caret(blocs.front()->chemin + Chemin{positionTete, 0}, sel.tete.offset);
    return g;
}

Geste EditionDocs::indenter(const SelectionDoc &sel) const
{
    const Noeud *b = modele_.noeud(sel.tete.chemin);
    const Noeud *i = b ? b->parent : nullptr;
    const Noeud *l = i ? i->parent : nullptr;
    if (!b || !i || !l || !estListe(l->tag) || i->index() == 0)
        return {};
    const Noeud *p = l->enfants[std::size_t(i->index() - 1)].get();
    const Noeud *n = nullptr;
    for (const NoeudPtr &e : p->enfants)
        if (estListe(e->tag))
            n = e.get();
    Geste g;
    g.ops.push_back(YOp::xmlRemove(l->chemin, i->index(), 1));
    Chemin place;
    if (n && n == p->enfants.back().get()) {
        g.ops.push_back(
            YOp::xmlInsert(n->chemin, int(n->enfants.size()), Json::array({i->versY()})));
        place = n->chemin + Chemin{int(n->enfants.size())};
    } else {
        g.ops.push_back(YOp::xmlInsert(
            p->chemin, int(p->enfants.size()),
            Json::array({nouveauNoeud(l->tag, Json::object(), {copie(*i)})->versY()})));
        place = p->chemin + Chemin{int(p->enfants.size()), 0};
    }
    g.selection = caret(place + sel.tete.chemin.mid(i->chemin.size()), sel.tete.offset);
    return g;
}

Geste EditionDocs::desindenter(const SelectionDoc &sel) const
{
    const Noeud *b = modele_.noeud(sel.tete.chemin);
    const Noeud *i = b ? b->parent : nullptr;
    const Noeud *l = i ? i->parent : nullptr;
    const Noeud *o = l ? l->parent : nullptr;
    if (!i || !l || !o || !estItem(o->tag))
        return sortirDeListe(sel);
    std::vector<NoeudPtr> enfants;
    for (const NoeudPtr &e : i->enfants)
        enfants.push_back(copie(*e));
    std::vector<NoeudPtr> suivants;
    for (std::size_t k = std::size_t(i->index()) + 1; k < l->enfants.size(); ++k)
        suivants.push_back(copie(*l->enfants[k]));
    if (!suivants.empty())
        enfants.push_back(nouveauNoeud(l->tag, Json::object(), suivants));
    Geste g;
    g.ops.push_back(
        YOp::xmlInsert(o->cheminParent(), o->index() + 1,
                       Json::array({nouveauNoeud(i->tag, i->attrs, enfants)->versY()})));
    if (i->index() != 0)
        g.ops.push_back(YOp::xmlRemove(l->chemin, i->index(), int(l->enfants.size()) - i->index()));
    else
        g.ops.push_back(YOp::xmlRemove(o->chemin, l->index(), 1));
    g.selection =
        caret(o->cheminParent() + Chemin{o->index() + 1} + sel.tete.chemin.mid(i->chemin.size()),
              sel.tete.offset);
    return g;
}

// ---- tables -------------------------------------------------------------------------------

std::optional<Cellule> EditionDocs::celluleDe(const PosDoc &pos) const
{
    for (const Noeud *n = modele_.noeud(pos.chemin); n; n = n->parent) {
        if ((n->tag == QLatin1String("tableCell") || n->tag == QLatin1String("tableHeader"))
            && n->parent && n->parent->parent && n->parent->parent->tag == QLatin1String("table"))
            return Cellule{n->parent->parent, n->parent, n};
    }
    return std::nullopt;
}

NoeudPtr EditionDocs::nouveauTableau(int lignes, int colonnes)
{
    std::vector<NoeudPtr> rangs;
    for (int r = 0; r < lignes; ++r) {
        std::vector<NoeudPtr> cellules;
        for (int c = 0; c < colonnes; ++c)
            cellules.push_back(
                nouveauNoeud(r == 0 ? QStringLiteral("tableHeader") : QStringLiteral("tableCell"),
                             Json::object(), {paragraphe()}));
        rangs.push_back(nouveauNoeud(QStringLiteral("tableRow"), Json::object(), cellules));
    }
    return nouveauNoeud(QStringLiteral("table"), Json::object(), rangs);
}

Geste EditionDocs::ajouterLigne(const SelectionDoc &sel) const
{
    const std::optional<Cellule> c = celluleDe(sel.tete);
    if (!c)
        return {};
    std::vector<NoeudPtr> cellules;
    for (std::size_t k = 0; k < c->ligne->enfants.size(); ++k)
        cellules.push_back(
            nouveauNoeud(QStringLiteral("tableCell"), Json::object(), {paragraphe()}));
    const NoeudPtr rang = nouveauNoeud(QStringLiteral("tableRow"), Json::object(), cellules);
    return {{YOp::xmlInsert(c->table->chemin, c->ligne->index() + 1, Json::array({rang->versY()}))},
            caret(c->table->chemin + Chemin{c->ligne->index() + 1, 0, 0}, 0)};
}

Geste EditionDocs::ajouterColonne(const SelectionDoc &sel) const
{
    const std::optional<Cellule> c = celluleDe(sel.tete);
    if (!c)
        return {};
    Geste g;
    for (auto it = c->table->enfants.rbegin(); it != c->table->enfants.rend(); ++it) {
        const Noeud &rang = **it;
        const bool entete =
            !rang.enfants.empty()
            && std::all_of(rang.enfants.begin(), rang.enfants.end(), [](const NoeudPtr &x) {
                   return x->tag == QLatin1String("tableHeader");
               });
        const NoeudPtr cellule =
            nouveauNoeud(entete ? QStringLiteral("tableHeader") : QStringLiteral("tableCell"),
                         Json::object(), {paragraphe()});
        g.ops.push_back(YOp::xmlInsert(
            rang.chemin, std::clamp(c->cellule->index() + 1, 0, int(rang.enfants.size())),
            Json::array({cellule->versY()})));
    }
    return g;
}

Geste EditionDocs::supprimerLigne(const SelectionDoc &sel) const
{
    const std::optional<Cellule> c = celluleDe(sel.tete);
    if (!c)
        return {};
    if (c->table->enfants.size() <= 1)
        return supprimerNoeud(*c->table);
    return {{YOp::xmlRemove(c->table->chemin, c->ligne->index(), 1)},
            caret(c->table->chemin + Chemin{std::max(c->ligne->index() - 1, 0), 0, 0}, 0)};
}

Geste EditionDocs::supprimerColonne(const SelectionDoc &sel) const
{
    const std::optional<Cellule> c = celluleDe(sel.tete);
    if (!c)
        return {};
    const bool etroite = std::all_of(c->table->enfants.begin(), c->table->enfants.end(),
                                     [](const NoeudPtr &r) { return r->enfants.size() < 2; });
    if (etroite)
        return supprimerNoeud(*c->table);
    Geste g;
    const int k = c->cellule->index();
    for (auto it = c->table->enfants.rbegin(); it != c->table->enfants.rend(); ++it)
        if (int((*it)->enfants.size()) > k)
            g.ops.push_back(YOp::xmlRemove((*it)->chemin, k, 1));
    g.selection = caret(c->table->chemin + Chemin{0, 0, 0}, 0);
    return g;
}

// ---- marks and attributes -----------------------------------------------------------------

Geste EditionDocs::poserMarque(const SelectionDoc &sel, const QString &nom,
                               const std::optional<Json> &attributs) const
{
    Geste g;
    const std::vector<BlocPlage> blocs = _blocsDe(sel);
    for (auto it = blocs.rbegin(); it != blocs.rend(); ++it) {
        const Noeud &b = *it->bloc;
        if (it->a <= it->de || b.tag == kCode)
            continue;
        QStringList cles = {nom};
        for (const Segment &s : b.segmentsEntre(it->de, it->a))
            for (const auto &[cle, v] : s.marques.items())
                if (nomDeMarque(qs(cle)) == nom && !cles.contains(qs(cle)))
                    cles << qs(cle);
        const std::vector<Piece> pieces = _plages(b, it->de, it->a);
        for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
            Json attrs = Json::object();
            for (const QString &c : cles)
                attrs[ss(c)] = nullptr;
            if (attributs)
                attrs[ss(nom)] = marqueComplete(nom, *attributs);
            g.ops.push_back(opFormat(*p, attrs));
        }
    }
    g.selection = sel;
    if (g.ops.empty())
        return {};
    return g;
}

QSet<QString> EditionDocs::marquesActives(const SelectionDoc &sel) const
{
    QSet<QString> out;
    if (sel.vide()) {
        const Noeud *b = modele_.noeud(sel.tete.chemin);
        if (!b)
            return out;
        const std::optional<Json> m = b->marquesA(sel.tete.offset > 0 ? sel.tete.offset - 1 : 0);
        if (m)
            for (const auto &[cle, v] : m->items())
                out.insert(nomDeMarque(qs(cle)));
        return out;
    }
    bool premier = true;
    for (const BlocPlage &bp : _blocsDe(sel)) {
        for (const Segment &s : bp.bloc->segmentsEntre(bp.de, bp.a)) {
            QSet<QString> noms;
            for (const auto &[cle, v] : s.marques.items())
                noms.insert(nomDeMarque(qs(cle)));
            if (premier)
                out = noms;
            else
                out.intersect(noms);
            premier = false;
        }
    }
    return out;
}

Geste EditionDocs::basculerMarque(const SelectionDoc &sel, const QString &nom) const
{
    if (marquesActives(sel).contains(nom))
        return poserMarque(sel, nom, std::nullopt);
    return poserMarque(sel, nom, Json::object());
}

Geste EditionDocs::styleTexte(const SelectionDoc &sel, const Json &changements) const
{
    Geste g;
    const std::vector<BlocPlage> blocs = _blocsDe(sel);
    for (auto it = blocs.rbegin(); it != blocs.rend(); ++it) {
        if (it->a <= it->de)
            continue;
        const Noeud &b = *it->bloc;
        std::vector<Json> opsBloc;
        int offset = it->de;
        for (const Segment &s : b.segmentsEntre(it->de, it->a)) {
            const int longueur = int(s.texte.size());
            Json actuel = s.marque(QStringLiteral("textStyle")).value_or(Json::object());
            if (changements.is_object())
                for (const auto &[k, v] : changements.items())
                    actuel[k] = v;
            const Json resultat = marqueComplete(QStringLiteral("textStyle"), actuel);
            bool toutNull = true;
            for (const auto &[k, v] : resultat.items())
                toutNull = toutNull && v.is_null();
            const std::vector<Piece> pieces = _plages(b, offset, offset + longueur);
            std::vector<Json> opsSeg;
            for (auto p = pieces.rbegin(); p != pieces.rend(); ++p)
                opsSeg.push_back(
                    opFormat(*p, {{"textStyle", toutNull ? Json(nullptr) : resultat}}));
            opsBloc.insert(opsBloc.begin(), opsSeg.begin(), opsSeg.end());
            offset += longueur;
        }
        ajouter(g.ops, opsBloc);
    }
    if (g.ops.empty())
        return {};
    g.selection = sel;
    return g;
}

Geste EditionDocs::effacerFormat(const SelectionDoc &sel) const
{
    Geste g;
    const std::vector<BlocPlage> blocs = _blocsDe(sel);
    for (auto it = blocs.rbegin(); it != blocs.rend(); ++it) {
        const Noeud &b = *it->bloc;
        Json attrs = Json::object();
        for (const Segment &s : b.segmentsEntre(it->de, it->a))
            for (const auto &[cle, v] : s.marques.items())
                if (nomDeMarque(qs(cle)) != QLatin1String("comment"))
                    attrs[cle] = nullptr;
        if (attrs.empty())
            continue;
        const std::vector<Piece> pieces = _plages(b, it->de, it->a);
        for (auto p = pieces.rbegin(); p != pieces.rend(); ++p)
            g.ops.push_back(opFormat(*p, attrs));
    }
    if (g.ops.empty())
        return {};
    g.selection = sel;
    return g;
}

Geste EditionDocs::attrBlocs(const SelectionDoc &sel, const QString &cle,
                             const std::optional<QString> &valeur) const
{
    Geste g;
    for (const BlocPlage &bp : _blocsDe(sel)) {
        if (bp.bloc->tag != kParagraphe && bp.bloc->tag != kTitre)
            continue;
        g.ops.push_back(valeur ? YOp::xmlSetAttr(bp.bloc->chemin, cle, ss(*valeur))
                               : YOp::xmlRemoveAttr(bp.bloc->chemin, cle));
    }
    if (g.ops.empty())
        return {};
    g.selection = sel;
    return g;
}

Geste EditionDocs::attrNoeud(const Noeud &noeud, const QString &cle,
                             const std::optional<Json> &valeur) const
{
    return {{valeur ? YOp::xmlSetAttr(noeud.chemin, cle, *valeur)
                    : YOp::xmlRemoveAttr(noeud.chemin, cle)},
            std::nullopt};
}

Geste EditionDocs::insererBlocs(const SelectionDoc &sel, const std::vector<NoeudPtr> &noeuds) const
{
    if (noeuds.empty())
        return {};
    const Noeud *b = modele_.noeud(sel.tete.chemin);
    if (!b) {
        return {{YOp::xmlInsert({}, int(modele_.racine().size()), noeudsJson(noeuds))},
                std::nullopt};
    }
    Geste g;
    int index = b->index() + 1;
    if (b->estTexte() && b->tag == kParagraphe && b->longueur() == 0) {
        g.ops.push_back(YOp::xmlRemove(b->cheminParent(), b->index(), 1));
        index = b->index();
    } else if (b->estTexte() && sel.tete.offset > 0 && sel.tete.offset < b->longueur()) {
        g.ops = _scinder(*b, sel.tete.offset);
    }
    std::vector<NoeudPtr> liste = noeuds;
    const int freres = int(modele_.enfantsDe(b->cheminParent()).size());
    if (!estBlocTexteTag(liste.back()->tag) && b->index() == freres - 1 && g.ops.empty())
        liste.push_back(paragraphe());
    // After a split the nodes go before the tail block, which is at index + 1 too.
    g.ops.push_back(YOp::xmlInsert(b->cheminParent(), index, noeudsJson(liste)));
    for (std::size_t k = 0; k < liste.size(); ++k) {
        const Chemin base = b->cheminParent() + Chemin{index + int(k)};
        std::vector<std::pair<const Noeud *, Chemin>> pile = {{liste[k].get(), base}};
        std::optional<Chemin> trouve;
        while (!pile.empty() && !trouve) {
            auto [n, c] = pile.back();
            pile.pop_back();
            if (estBlocTexteTag(n->tag)) {
                trouve = c;
                break;
            }
            for (int e = int(n->enfants.size()) - 1; e >= 0; --e)
                pile.emplace_back(n->enfants[std::size_t(e)].get(), c + Chemin{e});
        }
        if (trouve) {
            g.selection = caret(*trouve, 0);
            return g;
        }
    }
    g.selection = sel;
    return g;
}

Geste EditionDocs::supprimerNoeud(const Noeud &noeud) const
{
    const Noeud *p = noeud.parent;
    static const QStringList kVidables = {QStringLiteral("tableCell"),
                                          QStringLiteral("tableHeader"), kListItem, kTaskItem,
                                          QStringLiteral("blockquote")};
    if (p && p->enfants.size() == 1 && kVidables.contains(p->tag)) {
        return {{YOp::xmlRemove(noeud.cheminParent(), noeud.index(), 1),
                 YOp::xmlInsert(noeud.cheminParent(), 0, Json::array({paragraphe()->versY()}))},
                caret(noeud.cheminParent() + Chemin{0}, 0)};
    }
    if (noeud.chemin.size() > 1 || modele_.racine().size() > 1)
        return {{YOp::xmlRemove(noeud.cheminParent(), noeud.index(), 1)}, std::nullopt};
    return {{YOp::xmlRemove({}, 0, 1), YOp::xmlInsert({}, 0, Json::array({paragraphe()->versY()}))},
            caret({0}, 0)};
}

}  // namespace brivo::docs
