#include "features/editors/natif/docs/controleur_docs.h"

#include "core/crdt/y_doc.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDocs, "brivo.docs")

namespace brivo::docs {

namespace {

const QString kQuelquun = QStringLiteral("Quelqu’un");

bool estTexteVrai(const Json &j) { return j.is_string() && !j.get<std::string>().empty(); }

// The marks a text_insert gives its text: exactly the non-null attributes.
Json marquesInserees(const Json &attrs)
{
    Json out = Json::object();
    for (const auto &[k, v] : attrs.items())
        if (!v.is_null())
            out[k] = v;
    return out;
}

// Applies one text operation to a block's runs; false when it does not fit them.
bool appliquerTexte(std::vector<Segment> &runs, const Json &op)
{
    const std::string nom = op.value("op", std::string());
    const int index = op.value("index", -1);
    int total = 0;
    for (const Segment &s : runs)
        total += int(s.texte.size());
    // Splits the runs so that a boundary falls at `at`; returns the run index starting there.
    const auto couper = [&runs](int at) {
        int debut = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const int fin = debut + int(runs[i].texte.size());
            if (at == debut)
                return i;
            if (at < fin) {
                Segment droite{runs[i].texte.mid(at - debut), runs[i].marques};
                runs[i].texte.truncate(at - debut);
                runs.insert(runs.begin() + std::ptrdiff_t(i) + 1, droite);
                return i + 1;
            }
            debut = fin;
        }
        return runs.size();
    };
    if (nom == "text_insert") {
        const Json *attrs = member(op, "attrs");
        const Json *texte = member(op, "text");
        if (index < 0 || index > total || !attrs || !attrs->is_object() || !texte
            || !texte->is_string())
            return false;
        const std::size_t i = couper(index);
        runs.insert(runs.begin() + std::ptrdiff_t(i),
                    Segment{qs(texte->get<std::string>()), marquesInserees(*attrs)});
        return true;
    }
    const int len = op.value("len", -1);
    if (index < 0 || len < 0 || index + len > total)
        return false;
    const std::size_t i = couper(index);
    const std::size_t j = couper(index + len);
    if (nom == "text_delete") {
        runs.erase(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
        return true;
    }
    if (nom == "text_format") {
        const Json *attrs = member(op, "attrs");
        if (!attrs || !attrs->is_object())
            return false;
        for (std::size_t k = i; k < j; ++k)
            for (const auto &[cle, v] : attrs->items()) {
                if (v.is_null())
                    runs[k].marques.erase(cle);
                else
                    runs[k].marques[cle] = v;
            }
        return true;
    }
    return false;
}

}  // namespace

ControleurDocs::ControleurDocs(YDoc *doc, bool editable, Liens liens, QObject *parent)
    : QObject(parent), doc_(doc), editable_(editable), liens_(std::move(liens))
{
    _relire();
    if (doc_)
        abonnement_ = connect(doc_, &YDoc::changement, this,
                              [this](const YChangement &c) { _surChangement(c); });
}

ControleurDocs::~ControleurDocs() = default;

void ControleurDocs::dispose() { disconnect(abonnement_); }

void ControleurDocs::majPresents()
{
    _resoudreCurseurs();
    emit change();
}

Json ControleurDocs::presence(const Json &utilisateur) const
{
    if (!doc_ || doc_->estFerme())
        return nullptr;
    const std::uint64_t cid = doc_->clientId();
    Json user = utilisateur.is_object() ? utilisateur : Json::object();
    user["cid"] = cid;
    Json curseur = nullptr;
    if (selection_ && ancreCollante_.is_object() && teteCollante_.is_object())
        curseur = {{"anchor", ancreCollante_}, {"head", teteCollante_}};
    return Json{{std::to_string(cid), {{"user", user}, {"cursor", curseur}}}};
}

// ---- reading ------------------------------------------------------------------------------

void ControleurDocs::_relire()
{
    if (doc_ && !doc_->estFerme()) {
        ++relectures_;
        try {
            modele_ = DocModele::depuisY(doc_->lireXml());
        } catch (const std::exception &e) {
            qCWarning(lcDocs) << "Docs : lecture impossible (" << e.what() << ")";
        }
        try {
            meta_ = doc_->lireMap(QStringLiteral("meta"));
            commentaires_ = doc_->lireMap(QStringLiteral("comments"));
        } catch (const std::exception &) {
        }
    }
    if (modele_.racine().empty()) {
        selection_.reset();
    } else if (ancreCollante_.is_object() && teteCollante_.is_object()) {
        const std::optional<PosDoc> a = _resoudre(ancreCollante_);
        const std::optional<PosDoc> t = _resoudre(teteCollante_);
        if (a && t)
            selection_ = SelectionDoc{*a, *t};
        else
            selection_ = SelectionDoc{modele_.debut(), modele_.debut()};
    }
    if (!selection_ && !modele_.blocs().empty())
        selection_ = SelectionDoc{modele_.debut(), modele_.debut()};
    if (selectionNoeud_ && !modele_.noeud(selectionNoeud_->chemin))
        selectionNoeud_.reset();
    _resoudreCurseurs();
}

bool ControleurDocs::appliquerLocalement(const std::vector<Json> &ops)
{
    // Only text operations inside one block read from a single XML text.
    const Noeud *bloc = nullptr;
    std::vector<Segment> runs;
    for (const Json &op : ops) {
        const std::string nom = op.value("op", std::string());
        if (nom != "text_insert" && nom != "text_delete" && nom != "text_format")
            return false;
        const Json *p = member(op, "path");
        if (!p || !p->is_array() || p->size() < 2)
            return false;
        Chemin chemin;
        for (const Json &i : *p) {
            if (!i.is_number_integer())
                return false;
            chemin << i.get<int>();
        }
        const int enfant = chemin.takeLast();
        const Noeud *n = modele_.noeud(chemin);
        if (!n || !n->estTexte() || n->textes.size() != 1 || n->textes[0].first != enfant)
            return false;
        if (!bloc) {
            bloc = n;
            runs = n->segments;
        } else if (bloc != n) {
            return false;
        }
        if (!appliquerTexte(runs, op))
            return false;
    }
    if (!bloc)
        return false;
    NoeudPtr nouveau = bloc->avecSegments(_fusionner(runs));
    nouveau->textes = {{bloc->textes[0].first, nouveau->longueur()}};
    modele_ = modele_.avecBloc(std::move(nouveau));
    return true;
}

void ControleurDocs::_surChangement(const YChangement &c)
{
    if (c.origine == YOrigine::locale && opsEnCours_ && appliquerLocalement(*opsEnCours_)) {
        // The keystroke's block is patched; the selection stays the object in place.
        if (selectionNoeud_ && !modele_.noeud(selectionNoeud_->chemin))
            selectionNoeud_.reset();
        _resoudreCurseurs();
    } else {
        _relire();
    }
    emit change();
}

// ---- sticky positions ---------------------------------------------------------------------

Json ControleurDocs::collante(const PosDoc &pos) const
{
    const Noeud *n = modele_.noeud(pos.chemin);
    if (!n || !doc_ || doc_->estFerme())
        return nullptr;
    if (n->textes.empty())
        return doc_->positionCollanteDirecte(n->chemin, 0);
    int b = 0;
    for (std::size_t i = 0; i < n->textes.size(); ++i) {
        const auto [enfant, l] = n->textes[i];
        if (b + l >= pos.offset || i + 1 == n->textes.size())
            return doc_->positionCollanteDirecte(n->chemin + Chemin{enfant},
                                                 std::clamp(pos.offset - b, 0, l));
        b += l;
    }
    return nullptr;
}

std::optional<PosDoc> ControleurDocs::_resoudre(const Json &c) const
{
    if (!doc_ || doc_->estFerme() || !c.is_object())
        return std::nullopt;
    std::optional<PositionResolue> r;
    try {
        r = doc_->resoudre(c);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    if (!r)
        return std::nullopt;
    Chemin chemin;
    for (std::uint32_t i : r->path)
        chemin << int(i);
    const int index = int(r->offset);
    const auto somme = [](const Noeud *n, int borne) {
        int s = 0;
        for (const auto &[enfant, l] : n->textes)
            if (enfant < borne)
                s += l;
        return s;
    };
    if (const Noeud *n = modele_.noeud(chemin); n && n->estTexte())
        return PosDoc{chemin, somme(n, index)};
    if (chemin.size() > 1) {
        const Chemin parent = chemin.mid(0, chemin.size() - 1);
        if (const Noeud *n = modele_.noeud(parent); n && n->estTexte())
            return PosDoc{parent, std::clamp(somme(n, chemin.last()) + index, 0, n->longueur())};
    }
    const std::vector<const Noeud *> enfants = modele_.enfantsDe(chemin);
    if (enfants.empty()) {
        if (!chemin.isEmpty() && !modele_.noeud(chemin))
            return std::nullopt;
        if (modele_.blocs().empty())
            return std::nullopt;
        return modele_.debut();
    }
    const Noeud *enfant = enfants[std::size_t(std::clamp(index, 0, int(enfants.size()) - 1))];
    for (const Noeud *n : enfant->parcourir())
        if (n->estTexte())
            return PosDoc{n->chemin, index < int(enfants.size()) ? 0 : n->longueur()};
    return std::nullopt;
}

void ControleurDocs::_memoriserSelection()
{
    if (!selection_) {
        ancreCollante_ = nullptr;
        teteCollante_ = nullptr;
        return;
    }
    ancreCollante_ = collante(selection_->ancre);
    teteCollante_ =
        selection_->tete == selection_->ancre ? ancreCollante_ : collante(selection_->tete);
}

void ControleurDocs::_resoudreCurseurs()
{
    std::vector<CurseurDistant> out;
    if (liens_.presences) {
        for (const PresenceDistante &p : liens_.presences()) {
            const Json *cursor = member(p.etat, "cursor");
            if (!cursor || !cursor->is_object())
                continue;
            const Json *anchor = member(*cursor, "anchor");
            const Json *head = member(*cursor, "head");
            if (!anchor || !head || !anchor->is_object() || !head->is_object())
                continue;
            const std::optional<PosDoc> a = _resoudre(*anchor);
            const std::optional<PosDoc> t = _resoudre(*head);
            if (!a || !t)
                continue;
            const Json *name = member(p.utilisateur, "name");
            const Json *color = member(p.utilisateur, "color");
            CurseurDistant c;
            c.nom = name && estTexteVrai(*name) ? qs(name->get<std::string>()) : kQuelquun;
            c.couleur = _couleur(color && color->is_string() ? qs(color->get<std::string>())
                                                             : p.couleurAvatar);
            c.ancre = *a;
            c.tete = *t;
            out.push_back(c);
        }
    }
    curseurs_ = std::move(out);
}

QColor ControleurDocs::_couleur(const QString &texte)
{
    QString t = texte;
    if (const qsizetype i = t.indexOf(QLatin1Char('#')); i >= 0)
        t.remove(i, 1);
    if (t.size() == 3)
        t = QString(t[0]) + t[0] + t[1] + t[1] + t[2] + t[2];
    bool ok = false;
    uint v = t.toUInt(&ok, 16);
    if (!ok || t.isEmpty())
        v = 0x24B4B1;
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF));
}

// ---- state read by others -----------------------------------------------------------------

const Noeud *ControleurDocs::blocCourant() const
{
    return selection_ ? modele_.noeud(selection_->tete.chemin) : nullptr;
}

QSet<QString> ControleurDocs::marquesActives() const
{
    if (!selection_)
        return {};
    QSet<QString> out = edition().marquesActives(*selection_);
    if (marquesEnAttente_)
        for (const auto &[cle, v] : marquesEnAttente_->items()) {
            if (v.is_null())
                out.remove(qs(cle));
            else
                out.insert(qs(cle));
        }
    return out;
}

std::optional<QString> ControleurDocs::requeteSlash() const
{
    if (!ancreSlash_ || !selection_)
        return std::nullopt;
    const Noeud *n = modele_.noeud(ancreSlash_->chemin);
    const int tete = selection_->tete.offset;
    if (!n || ancreSlash_->offset >= tete || tete > n->longueur())
        return std::nullopt;
    return n->texte().mid(ancreSlash_->offset + 1, tete - ancreSlash_->offset - 1);
}

QString ControleurDocs::texteSelectionne() const
{
    if (!selection_ || selection_->vide())
        return {};
    const auto [debut, fin] = selection_->ordonnee();
    const int i = modele_.indexBloc(debut.chemin), j = modele_.indexBloc(fin.chemin);
    if (i < 0 || j < 0)
        return {};
    QStringList parts;
    for (int k = i; k <= j; ++k) {
        const Noeud *b = modele_.blocs()[std::size_t(k)];
        const int de = k == i ? debut.offset : 0;
        const int a = k == j ? fin.offset : b->longueur();
        parts << b->texte().mid(de, std::max(0, a - de));
    }
    return parts.join(QLatin1Char('\n'));
}

Json ControleurDocs::page() const
{
    Json out = {{"format", "a4"}, {"orientation", "portrait"}, {"margin", 19}};
    if (const Json *p = member(meta_, "page"); p && p->is_object())
        for (const auto &[k, v] : p->items())
            out[k] = v;
    return out;
}

Json ControleurDocs::enteteEtPied() const
{
    const Json *h = member(meta_, "headerFooter");
    return h && h->is_object() ? *h : Json::object();
}

// ---- selection ----------------------------------------------------------------------------

std::optional<SelectionDoc> ControleurDocs::_borner(std::optional<SelectionDoc> sel) const
{
    if (!sel)
        return sel;
    const auto borne = [this](PosDoc p) {
        const Noeud *n = modele_.noeud(p.chemin);
        if (!n)
            return modele_.debut();
        p.offset = std::clamp(p.offset, 0, n->longueur());
        return p;
    };
    return SelectionDoc{borne(sel->ancre), borne(sel->tete)};
}

void ControleurDocs::publier()
{
    if (liens_.publierPresence)
        liens_.publierPresence();
}

void ControleurDocs::selectionner(std::optional<SelectionDoc> sel, bool garderMarques)
{
    selection_ = _borner(std::move(sel));
    selectionNoeud_.reset();
    if (!garderMarques)
        marquesEnAttente_.reset();
    _memoriserSelection();
    publier();
    emit change();
}

void ControleurDocs::selectionnerNoeud(const Chemin &chemin)
{
    if (!modele_.noeud(chemin))
        return;
    selectionNoeud_ = SelectionNoeud{chemin};
    emit change();
}

// ---- editing ------------------------------------------------------------------------------

bool ControleurDocs::jouer(const Geste &geste, bool garderMarques)
{
    if (!editable_ || geste.ops.empty() || !doc_ || doc_->estFerme()) {
        if (geste.selection)
            selectionner(geste.selection, garderMarques);
        return false;
    }
    ancreCollante_ = nullptr;
    teteCollante_ = nullptr;
    opsEnCours_ = &geste.ops;
    try {
        doc_->transact(geste.ops);
    } catch (const std::exception &e) {
        opsEnCours_ = nullptr;
        qCDebug(lcDocs).noquote() << QStringLiteral("Docs : geste refusé (")
                                         + QString::fromUtf8(e.what()) + QLatin1Char(')');
        return false;
    }
    opsEnCours_ = nullptr;
    if (geste.selection)
        selection_ = _borner(geste.selection);
    selectionNoeud_.reset();
    _memoriserSelection();
    if (!garderMarques)
        marquesEnAttente_.reset();
    publier();
    emit change();
    return true;
}

void ControleurDocs::taper(const QString &texte)
{
    if (!selection_)
        return;
    if (texte == QLatin1String("/") && selection_->vide())
        ancreSlash_ = selection_->tete;
    std::optional<Json> marques;
    if (marquesEnAttente_) {
        Json m = edition().marquesHeritees(selection_->ordonnee().first);
        for (const auto &[k, v] : marquesEnAttente_->items())
            m[k] = v;
        Json propres = Json::object();
        for (const auto &[k, v] : m.items())
            if (!v.is_null())
                propres[k] = v;
        marques = propres;
    }
    jouer(edition().taper(*selection_, texte, marques), true);
    _verifierSlash();
}

void ControleurDocs::entree()
{
    if (!selection_)
        return;
    jouer(edition().entree(*selection_));
}

void ControleurDocs::_insererAvecRetours(const QString &texte)
{
    const QStringList parts = texte.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0 && selection_)
            jouer(edition().entree(*selection_));
        if (!parts[i].isEmpty())
            taper(parts[i]);
    }
    _verifierSlash();
}

void ControleurDocs::effacer(bool arriere)
{
    if (!selection_)
        return;
    if (!selectionNoeud_) {
        jouer(arriere ? edition().retourArriere(*selection_)
                      : edition().supprimerAvant(*selection_));
        _verifierSlash();
        return;
    }
    const Chemin chemin = selectionNoeud_->chemin;
    selectionNoeud_.reset();
    if (const Noeud *n = modele_.noeud(chemin))
        jouer(edition().supprimerNoeud(*n));
}

void ControleurDocs::tabulation(bool arriere)
{
    if (!selection_)
        return;
    const EditionDocs e = edition();
    if (e.listeDe(selection_->tete)) {
        jouer(arriere ? e.desindenter(*selection_) : e.indenter(*selection_));
        return;
    }
    if (const std::optional<Cellule> c = e.celluleDe(selection_->tete)) {
        std::vector<const Noeud *> blocs;
        for (const Noeud *n : c->table->parcourir())
            if (n->estTexte())
                blocs.push_back(n);
        const auto it = std::find_if(blocs.begin(), blocs.end(), [this](const Noeud *n) {
            return n->chemin == selection_->tete.chemin;
        });
        if (it == blocs.end())
            return;
        const std::ptrdiff_t k = (it - blocs.begin()) + (arriere ? -1 : 1);
        if (k < 0)
            return;
        if (k >= std::ptrdiff_t(blocs.size())) {
            jouer(e.ajouterLigne(*selection_));
            return;
        }
        const Noeud *cible = blocs[std::size_t(k)];
        selectionner(SelectionDoc{{cible->chemin, 0}, {cible->chemin, cible->longueur()}});
        return;
    }
    if (!arriere)
        taper(QStringLiteral("\t"));
}

void ControleurDocs::basculerMarque(const QString &nom)
{
    if (!selection_)
        return;
    if (!selection_->vide()) {
        jouer(edition().basculerMarque(*selection_, nom));
        return;
    }
    Json enAttente = marquesEnAttente_.value_or(Json::object());
    const std::string cle = ss(nom);
    bool allumer;
    if (!enAttente.contains(cle))
        allumer = !edition().marquesActives(*selection_).contains(nom);
    else
        allumer = enAttente.at(cle).is_null();
    enAttente[cle] = allumer ? marqueComplete(nom) : Json(nullptr);
    marquesEnAttente_ = enAttente;
    emit change();
}

void ControleurDocs::annulerEtape()
{
    if (doc_ && !doc_->estFerme())
        doc_->couperAnnulation();
}

void ControleurDocs::coller(const QString &texte)
{
    if (texte.isEmpty() || !selection_)
        return;
    annulerEtape();
    _insererAvecRetours(QString(texte).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    annulerEtape();
}

QString ControleurDocs::copier(bool couper)
{
    const QString t = texteSelectionne();
    if (!t.isEmpty() && couper && selection_)
        jouer(edition().supprimer(*selection_));
    return t;
}

void ControleurDocs::_verifierSlash()
{
    if (!ancreSlash_)
        return;
    bool garde = false;
    if (selection_ && selection_->vide() && selection_->tete.chemin == ancreSlash_->chemin
        && selection_->tete.offset > ancreSlash_->offset) {
        if (const Noeud *n = modele_.noeud(ancreSlash_->chemin)) {
            const QString q =
                n->texte().mid(ancreSlash_->offset, selection_->tete.offset - ancreSlash_->offset);
            garde =
                q.startsWith(QLatin1Char('/')) && !q.contains(QLatin1Char(' ')) && q.size() <= 30;
        }
    }
    if (!garde)
        ancreSlash_.reset();
}

void ControleurDocs::consommerSlash()
{
    const std::optional<PosDoc> ancre = ancreSlash_;
    ancreSlash_.reset();
    if (ancre && selection_)
        jouer(edition().supprimer({*ancre, selection_->tete}));
}

void ControleurDocs::assurerBloc()
{
    if (!editable_ || !modele_.blocs().empty() || !doc_ || doc_->estFerme())
        return;
    const int n = int(modele_.racine().size());
    try {
        doc_->transact({YOp::xmlInsert({}, n, Json::array({paragraphe()->versY()}))});
    } catch (const std::exception &e) {
        qCDebug(lcDocs) << "Docs : geste refusé (" << e.what() << ")";
        return;
    }
    selection_ = SelectionDoc{{{n}, 0}, {{n}, 0}};
    _memoriserSelection();
    emit change();
}

// ---- caret moves --------------------------------------------------------------------------

void ControleurDocs::deplacer(int sens, bool etendre)
{
    if (!selection_)
        return;
    PosDoc t = selection_->tete;
    if (!etendre && !selection_->vide()) {
        const auto [debut, fin] = selection_->ordonnee();
        selectionner(SelectionDoc{sens < 0 ? debut : fin, sens < 0 ? debut : fin});
        return;
    }
    const Noeud *b = modele_.noeud(t.chemin);
    const int i = modele_.indexBloc(t.chemin);
    if (!b || i < 0)
        return;
    if (sens < 0) {
        if (t.offset > 0)
            t.offset = EditionDocs::_debutGraphemePrecedent(b->texte(), t.offset);
        else if (i > 0)
            t = modele_.blocs()[std::size_t(i - 1)]->chemin.isEmpty()
                    ? t
                    : PosDoc{modele_.blocs()[std::size_t(i - 1)]->chemin,
                             modele_.blocs()[std::size_t(i - 1)]->longueur()};
    } else {
        if (t.offset < b->longueur())
            t.offset = EditionDocs::_finGraphemeSuivant(b->texte(), t.offset);
        else if (i + 1 < int(modele_.blocs().size()))
            t = PosDoc{modele_.blocs()[std::size_t(i + 1)]->chemin, 0};
    }
    selectionner(SelectionDoc{etendre ? selection_->ancre : t, t});
}

void ControleurDocs::deplacerBloc(int sens, bool etendre)
{
    if (!selection_)
        return;
    const int i = modele_.indexBloc(selection_->tete.chemin);
    const int j = i + (sens < 0 ? -1 : 1);
    if (i < 0 || j < 0 || j >= int(modele_.blocs().size()))
        return;
    const Noeud *b = modele_.blocs()[std::size_t(j)];
    const PosDoc t{b->chemin, std::min(selection_->tete.offset, b->longueur())};
    selectionner(SelectionDoc{etendre ? selection_->ancre : t, t});
}

}  // namespace brivo::docs
