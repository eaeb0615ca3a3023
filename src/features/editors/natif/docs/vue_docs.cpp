#include "features/editors/natif/docs/vue_docs.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_field.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_theme.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <cmath>

namespace brivo::docs {

namespace {

const QColor kPapier(255, 255, 255);  // the page itself, in every theme
const QColor kBordCitation(0xDA, 0xDC, 0xE0);
const QColor kFondCode(0x1E, 0x29, 0x3B);

QTextCharFormat formatDe(const StyleTexte &s)
{
    QTextCharFormat f;
    f.setFont(s.police(), QTextCharFormat::FontPropertiesAll);
    f.setForeground(s.couleur);
    if (s.fond)
        f.setBackground(*s.fond);
    if (s.couleurDecoration && s.souligne)
        f.setUnderlineColor(*s.couleurDecoration);
    if (s.fonctionsPolice.contains(QStringLiteral("subs")))
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (s.fonctionsPolice.contains(QStringLiteral("sups")))
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    return f;
}

Qt::Alignment alignementQt(Alignement a)
{
    switch (a) {
    case Alignement::centre: return Qt::AlignHCenter;
    case Alignement::droite: return Qt::AlignRight;
    case Alignement::justifie: return Qt::AlignJustify;
    case Alignement::gauche: break;
    }
    return Qt::AlignLeft;
}

bool estConteneurListe(const QString &tag) { return estListe(tag); }

// The commented passage on a card: two lines at most, set off by a bar; a tap goes to it.
class CitationFil final : public QWidget {
public:
    CitationFil(const QString &texte, std::function<void()> aller) : aller_(std::move(aller))
    {
        const BrivoTokens t = BrivoTheme::instance().tokens();
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(10, 0, 0, 0);
        l->addWidget(new BrivoTextLabel(texte, BrivoType(t).body(t.text2, 0.9), 2));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(texte);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRectF(0, 2, 3, height() - 4), QColor(BrivoTheme::instance().tokens().line2));
    }
    void mousePressEvent(QMouseEvent *) override { aller_(); }

private:
    std::function<void()> aller_;
};

// A thread's card: a rounded border, in the brand colour for the thread singled out.
class CarteFil final : public QWidget {
public:
    explicit CarteFil(bool focus) : focus_(focus) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const BrivoTokens t = BrivoTheme::instance().tokens();
        p.setPen(QPen(QColor(focus_ ? t.brandLine : t.line), focus_ ? 1.5 : 1));
        p.setBrush(QColor(t.surface));
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }

private:
    bool focus_;
};

}  // namespace

VueDocs::VueDocs(ControleurDocs *controleur, QWidget *parent) : QWidget(parent), c_(controleur)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setCursor(Qt::IBeamCursor);
    setAccessibleName(QStringLiteral("Docs"));
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
    connect(c_, &ControleurDocs::change, this, [this]() {
        relayout();
        updateGeometry();
        update();
    });
    relayout();
}

VueDocs::~VueDocs() = default;

QRectF VueDocs::rectPage() const
{
    const double largeur = kLargeurPage * echelle_;
    const double x = std::max(16.0, (width() - largeur) / 2);
    return QRectF(x, 16, largeur, std::max(hauteur_, 1123 * echelle_));
}

QSize VueDocs::sizeHint() const
{
    return QSize(int(kLargeurPage) + 32, heightForWidth(int(kLargeurPage) + 32));
}

int VueDocs::heightForWidth(int) const { return int(std::ceil(hauteur_ + 48)); }

void VueDocs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const double e = std::min(1.0, std::max(0.3, (width() - 32) / kLargeurPage));
    if (std::abs(e - echelle_) > 1e-6) {
        echelle_ = e;
        relayout();
        updateGeometry();
    }
}

std::shared_ptr<QTextLayout> VueDocs::layoutDe(const NoeudPtr &ptr, double largeur)
{
    const Noeud &n = *ptr;
    if (auto it = cache_.find(&n); it != cache_.end() && largeur == largeurCache_)
        return it->second.layout;
    const StyleDocs style(echelle_);
    const StyleTexte base = style.base(n);
    auto layout = std::make_shared<QTextLayout>(n.texte(), base.police());
    QList<QTextLayout::FormatRange> formats;
    int debut = 0;
    if (n.tag == QLatin1String("codeBlock")) {
        const std::optional<Json> lang = n.attr(QStringLiteral("language"));
        const auto spans = style.spansCode(
            n.texte(),
            lang && lang->is_string() ? std::optional(qs(lang->get<std::string>())) : std::nullopt,
            base);
        for (const SpanCode &s : spans) {
            formats.append({debut, int(s.texte.size()), formatDe(s.style)});
            debut += int(s.texte.size());
        }
    } else {
        for (const Segment &s : n.segments) {
            formats.append({debut, int(s.texte.size()), formatDe(style.marques(base, s.marques))});
            debut += int(s.texte.size());
        }
    }
    layout->setFormats(formats);
    QTextOption option(alignementQt(StyleDocs::alignement(n)));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    const double interligne = base.taille * base.interligne.value_or(1.4);
    layout->beginLayout();
    double y = 0;
    for (QTextLine ligne = layout->createLine(); ligne.isValid(); ligne = layout->createLine()) {
        ligne.setLineWidth(largeur);
        const double h = std::max(interligne, ligne.height());
        ligne.setPosition(QPointF(0, y + (h - ligne.height()) / 2));
        y += h;
    }
    layout->endLayout();
    cache_[&n] = {ptr, layout};
    return layout;
}

void VueDocs::relayout()
{
    blocs_.clear();
    decors_.clear();
    if (!c_)
        return;
    const double largeurPage = kLargeurPage * echelle_;
    const double marge = kMarge * echelle_;
    const double largeur = largeurPage - 2 * marge;
    if (largeur != largeurCache_) {
        cache_.clear();
    }
    // Layouts of nodes that left the model go.
    std::map<const Noeud *, EnCache> garde;
    const StyleDocs style(echelle_);
    double y = marge;
    const double retraitListe = 24 * echelle_;
    struct Etape {
        NoeudPtr n;
        double retrait;
        QString puce;
    };
    std::vector<Etape> pile;
    const auto &racine = c_->modele().racine();
    for (auto it = racine.rbegin(); it != racine.rend(); ++it)
        pile.push_back({*it, 0, {}});
    while (!pile.empty()) {
        const Etape e = pile.back();
        pile.pop_back();
        const Noeud &n = *e.n;
        if (n.estTexte()) {
            y += style.margeAvant(n);
            auto layout = layoutDe(e.n, largeur - e.retrait);
            garde[&n] = {e.n, layout};
            Bloc b;
            b.noeud = &n;
            b.layout = layout;
            b.retrait = e.retrait;
            b.puce = e.puce;
            b.origine = QPointF(marge + e.retrait, y);
            b.hauteur = std::max(layout->boundingRect().height(),
                                 style.base(n).taille * style.base(n).interligne.value_or(1.4));
            if (n.tag == QLatin1String("codeBlock"))
                decors_.push_back(
                    {Decor::Type::image,
                     QRectF(marge + e.retrait - 8 * echelle_, y - 6 * echelle_,
                            largeur - e.retrait + 16 * echelle_, b.hauteur + 12 * echelle_)});
            blocs_.push_back(b);
            y += b.hauteur + style.margeApres(n);
            continue;
        }
        if (n.estAtome()) {
            const double h = n.tag == QLatin1String("image") || n.tag == QLatin1String("mermaid")
                                 ? 120 * echelle_
                                 : 16 * echelle_;
            decors_.push_back({n.tag == QLatin1String("horizontalRule") ? Decor::Type::regle
                               : n.tag == QLatin1String("pageBreak")    ? Decor::Type::sautDePage
                                                                        : Decor::Type::image,
                               QRectF(marge + e.retrait, y, largeur - e.retrait, h)});
            y += h + style.margeApres(n);
            continue;
        }
        // Containers: their children, indented for lists and quotes.
        double retrait = e.retrait;
        if (estConteneurListe(n.tag) || n.tag == QLatin1String("blockquote"))
            retrait += retraitListe;
        if (n.tag == QLatin1String("blockquote"))
            decors_.push_back(
                {Decor::Type::citation, QRectF(marge + e.retrait, y, 3 * echelle_, 0)});
        for (int i = int(n.enfants.size()) - 1; i >= 0; --i) {
            QString puce;
            const NoeudPtr &ptrEnfant = n.enfants[std::size_t(i)];
            const Noeud &enfant = *ptrEnfant;
            if (n.tag == QLatin1String("bulletList"))
                puce = QStringLiteral("•");
            else if (n.tag == QLatin1String("orderedList")) {
                const std::optional<Json> s = n.attr(QStringLiteral("start"));
                puce = QString::number((s && s->is_number() ? s->get<int>() : 1) + i)
                       + QLatin1Char('.');
            } else if (n.tag == QLatin1String("taskList")) {
                const std::optional<Json> coche = enfant.attr(QStringLiteral("checked"));
                puce = coche && coche->is_boolean() && coche->get<bool>() ? QStringLiteral("☑")
                                                                          : QStringLiteral("☐");
            }
            pile.push_back({ptrEnfant, retrait, puce.isEmpty() ? e.puce : puce});
            if (!puce.isEmpty() && i > 0)
                pile.back().puce = puce;
        }
    }
    // A list item's marker goes on its first block only.
    for (std::size_t i = 0; i < blocs_.size(); ++i)
        if (blocs_[i].noeud->index() != 0 || !blocs_[i].noeud->parent
            || !estItem(blocs_[i].noeud->parent->tag))
            blocs_[i].puce.clear();
    for (Decor &d : decors_)
        if (d.type == Decor::Type::citation)
            d.rect.setBottom(y);
    cache_ = std::move(garde);
    largeurCache_ = largeur;
    hauteur_ = y + marge;
}

const VueDocs::Bloc *VueDocs::blocDe(const Chemin &chemin) const
{
    for (const Bloc &b : blocs_)
        if (b.noeud->chemin == chemin)
            return &b;
    return nullptr;
}

std::optional<PosDoc> VueDocs::positionA(QPointF point) const
{
    if (blocs_.empty())
        return std::nullopt;
    const QPointF page = rectPage().topLeft();
    const QPointF p = point - page;
    const Bloc *choisi = &blocs_.front();
    for (const Bloc &b : blocs_) {
        if (p.y() >= b.origine.y())
            choisi = &b;
    }
    const QPointF local = p - choisi->origine;
    QTextLayout &l = *choisi->layout;
    for (int i = 0; i < l.lineCount(); ++i) {
        const QTextLine ligne = l.lineAt(i);
        if (local.y() < ligne.rect().bottom() || i + 1 == l.lineCount())
            return PosDoc{choisi->noeud->chemin, ligne.xToCursor(local.x())};
    }
    return PosDoc{choisi->noeud->chemin, 0};
}

QRectF VueDocs::rectCaret(const PosDoc &pos) const
{
    const Bloc *b = blocDe(pos.chemin);
    if (!b)
        return {};
    const QPointF page = rectPage().topLeft();
    QTextLayout &l = *b->layout;
    const StyleTexte base = StyleDocs(echelle_).base(*b->noeud);
    if (l.lineCount() == 0)
        return QRectF(page + b->origine, QSizeF(1.5, base.taille * 1.2));
    const QTextLine ligne = l.lineForTextPosition(std::clamp(pos.offset, 0, int(l.text().size())));
    const QTextLine ok = ligne.isValid() ? ligne : l.lineAt(l.lineCount() - 1);
    const double x = ok.cursorToX(pos.offset);
    return QRectF(page + b->origine + QPointF(x, ok.y()), QSizeF(1.5, ok.height()));
}

void VueDocs::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const BrivoTokens t = BrivoTheme::instance().tokens();
    const QRectF page = rectPage();
    p.setPen(QColor(t.line));
    p.setBrush(kPapier);
    p.drawRoundedRect(page, 4, 4);
    for (const Decor &d : decors_) {
        const QRectF r = d.rect.translated(page.topLeft());
        switch (d.type) {
        case Decor::Type::regle:
            p.setPen(QPen(kBordCitation, 1));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            break;
        case Decor::Type::sautDePage:
            p.setPen(QPen(kBordCitation, 1, Qt::DashLine));
            p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
            break;
        case Decor::Type::citation: p.fillRect(r, kBordCitation); break;
        case Decor::Type::image:
            p.setPen(Qt::NoPen);
            p.setBrush(kFondCode);
            p.drawRoundedRect(r, 6, 6);
            break;
        }
    }
    const std::optional<SelectionDoc> sel = c_ ? c_->selection() : std::nullopt;
    std::pair<PosDoc, PosDoc> bornes;
    if (sel)
        bornes = sel->ordonnee();
    const QColor selectionCouleur = QColor(t.brandSelection);
    for (const Bloc &b : blocs_) {
        const QPointF o = page.topLeft() + b.origine;
        QList<QTextLayout::FormatRange> selections;
        if (sel && !sel->vide()) {
            const int debutCmp = comparerChemins(b.noeud->chemin, bornes.first.chemin);
            const int finCmp = comparerChemins(b.noeud->chemin, bornes.second.chemin);
            if (debutCmp >= 0 && finCmp <= 0) {
                const int de = debutCmp == 0 ? bornes.first.offset : 0;
                const int a = finCmp == 0 ? bornes.second.offset : b.noeud->longueur();
                QTextCharFormat f;
                f.setBackground(selectionCouleur);
                if (a > de)
                    selections.append({de, a - de, f});
            }
        }
        b.layout->draw(&p, o, selections);
        if (!b.puce.isEmpty()) {
            const StyleTexte base = StyleDocs(echelle_).base(*b.noeud);
            p.setFont(base.police());
            p.setPen(base.couleur);
            const QTextLine premiere = b.layout->lineCount() ? b.layout->lineAt(0) : QTextLine();
            const double h = premiere.isValid() ? premiere.height() : base.taille * 1.4;
            p.drawText(QRectF(o.x() - 22 * echelle_,
                              o.y() + (premiere.isValid() ? premiere.y() : 0), 18 * echelle_, h),
                       Qt::AlignRight | Qt::AlignVCenter, b.puce);
        }
    }
    // Other people's carets, with their names.
    for (const CurseurDistant &cd : c_ ? c_->curseurs() : std::vector<CurseurDistant>{}) {
        const QRectF r = rectCaret(cd.tete);
        if (r.isNull())
            continue;
        p.fillRect(QRectF(r.left(), r.top(), 2, r.height()), cd.couleur);
        QFont f = font();
        f.setPixelSize(11);
        p.setFont(f);
        const QRectF etiquette(r.left(), r.top() - 15,
                               QFontMetricsF(f).horizontalAdvance(cd.nom) + 8, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(cd.couleur);
        p.drawRoundedRect(etiquette, 3, 3);
        p.setPen(Qt::white);
        p.drawText(etiquette, Qt::AlignCenter, cd.nom);
    }
    if (sel && hasFocus()) {
        const QRectF r = rectCaret(sel->tete);
        if (!r.isNull())
            p.fillRect(r, QColor(t.text));
    }
}

bool VueDocs::event(QEvent *event)
{
    // Tab and Shift+Tab belong to the document, not to focus changes.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QWidget::event(event);
}

void VueDocs::keyPressEvent(QKeyEvent *event)
{
    if (!c_)
        return;
    const bool commande = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool maj = event->modifiers() & Qt::ShiftModifier;
    if (commande) {
        switch (event->key()) {
        case Qt::Key_B: c_->basculerMarque(QStringLiteral("bold")); return;
        case Qt::Key_I: c_->basculerMarque(QStringLiteral("italic")); return;
        case Qt::Key_U: c_->basculerMarque(QStringLiteral("underline")); return;
        case Qt::Key_A:
            c_->selectionner(SelectionDoc{c_->modele().debut(), c_->modele().fin()});
            return;
        case Qt::Key_C: {
            const QString t = c_->copier();
            if (!t.isEmpty())
                QApplication::clipboard()->setText(t);
            return;
        }
        case Qt::Key_X: {
            const QString t = c_->texteSelectionne();
            if (!t.isEmpty()) {
                QApplication::clipboard()->setText(t);
                c_->copier(true);
            }
            return;
        }
        case Qt::Key_V: c_->coller(QApplication::clipboard()->text()); return;
        default: QWidget::keyPressEvent(event); return;
        }
    }
    switch (event->key()) {
    case Qt::Key_Backspace: c_->effacer(true); return;
    case Qt::Key_Delete: c_->effacer(false); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: c_->entree(); return;
    case Qt::Key_Tab: c_->tabulation(false); return;
    case Qt::Key_Backtab: c_->tabulation(true); return;
    case Qt::Key_Left: c_->deplacer(-1, maj); return;
    case Qt::Key_Right: c_->deplacer(1, maj); return;
    case Qt::Key_Up: c_->deplacerBloc(-1, maj); return;
    case Qt::Key_Down: c_->deplacerBloc(1, maj); return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (const std::optional<SelectionDoc> s = c_->selection()) {
            const Noeud *b = c_->modele().noeud(s->tete.chemin);
            const PosDoc t{s->tete.chemin, event->key() == Qt::Key_Home || !b ? 0 : b->longueur()};
            c_->selectionner(SelectionDoc{maj ? s->ancre : t, t});
        }
        return;
    default: break;
    }
    const QString texte = event->text();
    if (!texte.isEmpty() && texte.at(0).isPrint()) {
        c_->taper(texte);
        return;
    }
    QWidget::keyPressEvent(event);
}

void VueDocs::inputMethodEvent(QInputMethodEvent *event)
{
    if (c_ && !event->commitString().isEmpty())
        c_->taper(event->commitString());
    event->accept();
}

QVariant VueDocs::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle && c_ && c_->selection())
        return rectCaret(c_->selection()->tete).toRect();
    if (query == Qt::ImEnabled)
        return true;
    return QWidget::inputMethodQuery(query);
}

void VueDocs::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (!c_)
        return;
    if (c_->modele().blocs().empty()) {
        c_->assurerBloc();
        return;
    }
    const std::optional<PosDoc> pos = positionA(event->position());
    if (!pos)
        return;
    const bool etendre = event->modifiers() & Qt::ShiftModifier;
    const std::optional<SelectionDoc> s = c_->selection();
    c_->selectionner(SelectionDoc{etendre && s ? s->ancre : *pos, *pos});
    glisse_ = true;
    if (!etendre && surCommentaire)
        if (const Noeud *n = c_->modele().noeud(pos->chemin))
            if (const std::optional<Json> m = n->marquesA(pos->offset))
                for (const auto &[cle, v] : m->items())
                    if (nomDeMarque(qs(cle)) == QLatin1String("comment") && v.is_object()
                        && v.value("id", Json()).is_string()) {
                        surCommentaire(qs(v.at("id").get<std::string>()));
                        break;
                    }
    update();
}

void VueDocs::mouseMoveEvent(QMouseEvent *event)
{
    if (!glisse_ || !(event->buttons() & Qt::LeftButton) || !c_ || !c_->selection())
        return;
    if (const std::optional<PosDoc> pos = positionA(event->position()))
        c_->selectionner(SelectionDoc{c_->selection()->ancre, *pos});
}

void VueDocs::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!c_)
        return;
    const std::optional<PosDoc> pos = positionA(event->position());
    const Noeud *n = pos ? c_->modele().noeud(pos->chemin) : nullptr;
    if (!n)
        return;
    QTextBoundaryFinder mots(QTextBoundaryFinder::Word, n->texte());
    mots.setPosition(pos->offset);
    int de = pos->offset, a = pos->offset;
    if (!mots.isAtBoundary() || (mots.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
        a = int(mots.toNextBoundary());
        mots.setPosition(pos->offset);
        if (!(mots.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
            de = int(mots.toPreviousBoundary());
    }
    c_->selectionner(SelectionDoc{{n->chemin, std::max(0, de)}, {n->chemin, std::max(de, a)}});
}

// ---- comments panel -----------------------------------------------------------------------

QString PanneauCommentaires::libelleResolus(int n)
{
    return QString::number(n) + QStringLiteral(" commentaire")
           + (n > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" résolu")
           + (n > 1 ? QStringLiteral("s") : QString());
}

PanneauCommentaires::PanneauCommentaires(CommentairesDocs *commentaires,
                                         std::optional<QString> focus, QWidget *parent)
    : QWidget(parent), com_(commentaires), focus_(std::move(focus))
{
    const BrivoTokens t = BrivoTheme::instance().tokens();
    const BrivoType type(t);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(12);
    l->addWidget(new BrivoTextLabel(QStringLiteral("Commentaires"), type.body(t.text, 1.1, 700)));
    nouveau_ = new QWidget;
    auto *nl = new QVBoxLayout(nouveau_);
    nl->setContentsMargins(0, 0, 0, 0);
    champ_ = new BrivoField({.placeholder = QStringLiteral("Commenter le passage sélectionné…"),
                             .minLines = 1,
                             .maxLines = 5,
                             .autofocus = !focus_.has_value()});
    champ_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);  // grows with its text
    nl->addWidget(champ_);
    auto *bouton = new BrivoButton(
        {.label = QStringLiteral("Commenter"), .size = BrivoButtonSize::Sm}, [this]() {
            if (com_->commenter(champ_->text()))
                champ_->setText(QString());
        });
    nl->addWidget(bouton, 0, Qt::AlignRight);
    l->addWidget(nouveau_);
    liste_ = new QVBoxLayout;
    liste_->setSpacing(10);
    l->addLayout(liste_);
    l->addStretch();
    if (ControleurDocs *c = com_->controleur())
        connect(c, &ControleurDocs::change, this, [this]() { reconstruire(); });
    reconstruire();
}

PanneauCommentaires::~PanneauCommentaires() = default;

void PanneauCommentaires::setFocusFil(std::optional<QString> id)
{
    focus_ = std::move(id);
    signature_.clear();
    reconstruire();
}

void PanneauCommentaires::reconstruire()
{
    ControleurDocs *c = com_->controleur();
    if (!c)
        return;
    const bool nouveauVisible = c->editable() && c->selection() && !c->selection()->vide();
    nouveau_->setVisible(nouveauVisible);
    const std::vector<Json> fils = com_->fils();
    // Cards are rebuilt only when what they show changes.
    Json tout = Json::array();
    for (const Json &f : fils)
        tout.push_back(f);
    const QString signature = qs(tout.dump()) + (nouveauVisible ? u'1' : u'0')
                              + (afficherResolus_ ? u'1' : u'0') + focus_.value_or(QString());
    if (signature == signature_)
        return;
    signature_ = signature;
    for (auto &[id, champ] : reponses_)
        if (champ)
            champ->setParent(nullptr);
    while (QLayoutItem *it = liste_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    const BrivoTokens t = BrivoTheme::instance().tokens();
    const BrivoType type(t);
    const auto carte = [&](const Json &fil, bool resolu) {
        const QString id = qs(fil.value("id", std::string()));
        auto *w = new CarteFil(focus_ && *focus_ == id);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(12, 10, 12, 10);
        l->setSpacing(6);
        w->setAutoFillBackground(false);
        const QString citation = qs(fil.value("quote", std::string()));
        if (!citation.isEmpty()) {
            auto *q = new CitationFil(citation, [this, id]() { com_->allerA(id); });
            l->addWidget(q);
        }
        const auto ligne = [&](const Json &r, double retrait) {
            auto *auteur =
                new BrivoTextLabel(qs(r.value("author", std::string())) + QStringLiteral(" · ")
                                       + CommentairesDocs::_quand(r.value("created", Json())),
                                   type.body(t.text3, 0.8));
            auto *texte =
                new BrivoTextLabel(qs(r.value("text", std::string())), type.body(t.text, 0.95), 20);
            auteur->setContentsMargins(int(retrait), 0, 0, 0);
            texte->setContentsMargins(int(retrait), 0, 0, 0);
            l->addWidget(auteur);
            l->addWidget(texte);
        };
        ligne(fil, 0);
        if (const Json *rs = member(fil, "replies"); rs && rs->is_array())
            for (const Json &r : *rs)
                if (r.is_object())
                    ligne(r, 16);
        if (!resolu && c->editable()) {
            QPointer<BrivoField> &champ = reponses_[id];
            if (!champ)
                champ = new BrivoField({.placeholder = QStringLiteral("Répondre…"),
                                        .onSubmitted =
                                            [this, id](const QString &texte) {
                                                com_->repondre(id, texte);
                                                if (reponses_[id])
                                                    reponses_[id]->setText(QString());
                                            },
                                        .minLines = 1,
                                        .maxLines = 4});
            champ->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
            l->addWidget(champ);
            auto *rangee = new QHBoxLayout;
            rangee->addWidget(new BrivoButton({.label = QStringLiteral("Envoyer"),
                                               .variant = BrivoButtonVariant::Secondary,
                                               .size = BrivoButtonSize::Sm},
                                              [this, id]() {
                                                  if (!reponses_[id])
                                                      return;
                                                  com_->repondre(id, reponses_[id]->text());
                                                  if (reponses_[id])
                                                      reponses_[id]->setText(QString());
                                              }));
            rangee->addWidget(new BrivoButton({.label = QStringLiteral("Résoudre"),
                                               .variant = BrivoButtonVariant::Ghost,
                                               .size = BrivoButtonSize::Sm},
                                              [this, id]() { com_->resoudre(id); }));
            rangee->addStretch();
            rangee->addWidget(new BrivoButton({.label = QStringLiteral("Supprimer le fil"),
                                               .variant = BrivoButtonVariant::DangerGhost,
                                               .size = BrivoButtonSize::Sm},
                                              [this, id]() { com_->supprimer(id); }));
            l->addLayout(rangee);
        }
        w->setObjectName(focus_ && *focus_ == id ? QStringLiteral("filFocus")
                                                 : QStringLiteral("fil"));
        w->setProperty("resolu", resolu);
        w->setAccessibleName(id);
        if (resolu) {
            auto *voile = new QGraphicsOpacityEffect(w);
            voile->setOpacity(0.7);
            w->setGraphicsEffect(voile);
        }
        liste_->addWidget(w);
    };
    int resolus = 0;
    for (const Json &f : fils) {
        if (f.value("resolved", false) == true)
            ++resolus;
        else
            carte(f, false);
    }
    if (int(fils.size()) == resolus && !nouveauVisible)
        liste_->addWidget(new BrivoTextLabel(
            QStringLiteral("Aucun commentaire. Sélectionne un passage pour en ajouter un."),
            type.body(t.text3, 0.9), 3));
    if (resolus > 0) {
        liste_->addWidget(new BrivoButton({.label = libelleResolus(resolus),
                                           .variant = BrivoButtonVariant::Ghost,
                                           .size = BrivoButtonSize::Sm},
                                          [this]() {
                                              afficherResolus_ = !afficherResolus_;
                                              reconstruire();
                                          }),
                          0, Qt::AlignLeft);
        if (afficherResolus_)
            for (auto it = fils.rbegin(); it != fils.rend(); ++it)
                if (it->value("resolved", false) == true)
                    carte(*it, true);
    }
}

}  // namespace brivo::docs
