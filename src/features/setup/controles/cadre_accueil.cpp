#include "features/setup/controles/cadre_accueil.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_orb.h"
#include "design/components/brivo_text_label.h"
#include "design/kit/navigator.h"
#include "design/mac/brivo_mac_chrome.h"
#include "design/theme/brivo_decor.h"
#include "design/theme/brivo_type.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace brivo::setup {

namespace {

const QString kRetour = QStringLiteral("Retour");
const QString kRetourInfo = QStringLiteral("Retour (Échap)");
const QString kNom = QStringLiteral("Brivo DAV");
const QString kSignature = QStringLiteral(
    "Toute ton administration, ta messagerie chiffrée et ton courriel, dans une seule app.");

constexpr int kMargeContenu = 40;
constexpr int kRetourDepuisVolet = 16;
constexpr int kRetourSansVolet = 84;  // clear of the window's own controls
constexpr int kRetourCompact = 16;
constexpr const char *kProprieteOrbe = "brivoOrbeEcran";

// The signature panel: the theme's backdrop, the orb, the product's name and tagline.
class VoletSignature final : public QWidget {
public:
    explicit VoletSignature(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("VoletSignature"));
        const BrivoTokens t = BrivoTokens::of(this);
        const BrivoType type(t);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(48, 48, 48, 48);
        col->setSpacing(0);
        col->addStretch(1);
        orbe = new BrivoOrb(188, false, false, this);
        // Room for the active scale only: the panel never emphasises its orb.
        const int cote = int(std::ceil(188 * 1.3 * 1.12));
        orbe->setFixedSize(cote, cote);
        col->addWidget(orbe, 0, Qt::AlignHCenter);
        col->addSpacing(36);
        BrivoTextStyle titre = type.display(1.0, t.text, t.base.displayWeight, 1.05);
        titre.size = 2.6 * t.base.baseSize;
        titre.letterSpacing = t.base.titleTracking * titre.size;
        auto *nom = new BrivoTextLabel(kNom, titre, 1, this);
        nom->setAlignment(Qt::AlignHCenter);
        col->addWidget(nom);
        col->addSpacing(12);
        auto *signature = new BrivoTextLabel(kSignature, type.body(t.text2), 4, this);
        signature->setAlignment(Qt::AlignHCenter);
        signature->setMaximumWidth(320);
        col->addWidget(signature, 0, Qt::AlignHCenter);
        col->addStretch(1);
        connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this] { update(); });
    }

    BrivoOrb *orbe = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        const QRectF r = rect();
        paintDecorations(p, t.base.backdrop, r);
        const double w = t.hairline();
        p.fillRect(QRectF(r.right() + 1 - w, 0, w, r.height()), t.line.qcolor());
    }
};

// The box inside the scroll view: Tab and Shift+Tab stay inside the content.
class BoiteContenu final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    bool focusNextPrevChild(bool next) override
    {
        QList<QWidget *> cibles;
        for (QWidget *w : findChildren<QWidget *>()) {
            if (w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                && !w->focusProxy())
                cibles.append(w);
        }
        if (cibles.isEmpty())
            return false;
        // Children are listed in creation order; the focus chain gives the visual order.
        QList<QWidget *> ordre;
        QWidget *w = cibles.constFirst();
        for (int i = 0; i < 4096 && ordre.size() < cibles.size(); ++i) {
            if (cibles.contains(w) && !ordre.contains(w))
                ordre.append(w);
            w = w->nextInFocusChain();
        }
        const int at = int(ordre.indexOf(QApplication::focusWidget()));
        const int n = int(ordre.size());
        const int suivant = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
        ordre.at(suivant)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
};

}  // namespace

CadreAccueil::CadreAccueil(Options options, QWidget *parent)
    : QWidget(parent), o_(std::move(options)), occupe_(o_.occupe)
{
    setObjectName(QStringLiteral("CadreAccueil"));
    setFocusPolicy(Qt::ClickFocus);

    volet_ = new VoletSignature(this);
    orbeVolet_ = static_cast<VoletSignature *>(volet_)->orbe;
    orbeVolet_->setActive(occupe_);

    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    boite_ = new BoiteContenu;
    boite_->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(boite_);
    col->setSpacing(0);
    col->addStretch(1);
    const QSize depart = parent ? parent->size() : QSize();
    compact_ = !encadre(depart);
    large_ = !compact_ && depart.width() >= kLargeurVolet;
    contenu_ = o_.contenu ? o_.contenu(large_) : new QWidget;
    col->addWidget(contenu_, 0, Qt::AlignHCenter);
    col->addStretch(1);
    scroll_->setWidget(boite_);
    boite_->setAutoFillBackground(false);  // setWidget turned it on: the frame paints the page
    scroll_->viewport()->installEventFilter(this);
    contenu_->installEventFilter(this);

    barre_ = new QWidget(this);
    barre_->setObjectName(QStringLiteral("BarreCadre"));
    new ZoneBarreMac(barre_);
    if (o_.bandeau) {
        bandeau_ = o_.bandeau();
        if (bandeau_)
            bandeau_->setParent(barre_);
    }
    retour_ = new BrivoButton(
        {.label = kRetour,
         .variant = BrivoButtonVariant::Ghost,
         .size = BrivoButtonSize::Sm,
         .icon = BrivoSymbole::ChevronGauche,
         .tooltip = kRetourInfo},
        [this] { revenir(); }, barre_);
    retour_->setFocusPolicy(Qt::NoFocus);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now)
            garderLeFocus();
    });
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, [this] { update(); });
    disposer();
}

bool CadreAccueil::encadre(const QSize &size)
{
    return size.width() >= kLargeurMin && size.height() >= kHauteurMin;
}

int CadreAccueil::largeurVolet(int largeurCadre)
{
    if (largeurCadre < kLargeurVolet)
        return 0;
    return std::clamp(int(0.42 * largeurCadre), 380, 560);
}

QWidget *CadreAccueil::volet() const { return volet_; }

bool CadreAccueil::fermable() const
{
    if (o_.fermable)
        return *o_.fermable;
    const Navigator *nav = Navigator::of(this);
    return nav && nav->canPop();
}

void CadreAccueil::setOccupe(bool occupe)
{
    occupe_ = occupe;
    orbeVolet_->setActive(occupe);
}

void CadreAccueil::setRetenir(std::function<bool()> retenir) { retenir_ = std::move(retenir); }

void CadreAccueil::setActionPrincipale(std::function<void()> action)
{
    o_.actionPrincipale = std::move(action);
}

void CadreAccueil::marquerOrbe(QWidget *orbe) { orbe->setProperty(kProprieteOrbe, true); }

BrivoOrb *CadreAccueil::orbeEcran(double taille, bool actif, QWidget *parent)
{
    auto *orbe = new BrivoOrb(taille, actif, false, parent);
    const int cote = int(std::ceil(taille * 1.3 * 1.12));
    orbe->setFixedSize(cote, cote);
    marquerOrbe(orbe);
    return orbe;
}

bool CadreAccueil::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        ajusterLargeur();
    if (watched == contenu_ && event->type() == QEvent::LayoutRequest)
        ajusterLargeur();
    return QWidget::eventFilter(watched, event);
}

void CadreAccueil::ajusterLargeur()
{
    const QMargins m = boite_->layout()->contentsMargins();
    const int max = compact_ ? o_.compacte.largeurMax : o_.largeurContenu;
    const int dispo = scroll_->viewport()->width() - m.left() - m.right();
    const int largeur = std::max(0, std::min(max, dispo));
    contenu_->setFixedWidth(largeur);
    // Its natural height at that width, so that the box grows (and scrolls) instead of
    // squeezing the content's rows.
    QLayout *l = contenu_->layout();
    const int h = l && l->hasHeightForWidth() ? l->totalHeightForWidth(largeur)
                                              : contenu_->sizeHint().height();
    if (contenu_->minimumHeight() != h)
        contenu_->setMinimumHeight(h);
}

void CadreAccueil::revenir()
{
    if (!fermable() || (retenir_ && retenir_()))
        return;
    if (Navigator *nav = Navigator::of(this))
        nav->pop();
}

void CadreAccueil::disposer()
{
    const int w = width(), h = height();
    const bool compact = !encadre(size());
    const bool large = !compact && w >= kLargeurVolet;
    const bool changeLarge = large != large_;
    compact_ = compact;
    large_ = large;

    const int vw = large ? largeurVolet(w) : 0;
    volet_->setVisible(large);
    volet_->setGeometry(0, 0, vw, h);

    const bool retour = fermable();
    const int bande = compact ? (retour ? kBande : 0) : kBande;
    barre_->setVisible(bande > 0);
    barre_->setGeometry(0, 0, w, kBande);
    retour_->setVisible(retour);
    const QSize rs = retour_->sizeHint();
    const int rx = compact ? kRetourCompact : large ? vw + kRetourDepuisVolet : kRetourSansVolet;
    retour_->setGeometry(rx, (kBande - rs.height()) / 2, rs.width(), rs.height());
    if (bandeau_) {
        bandeau_->setVisible(!compact);
        const QSize bs = bandeau_->sizeHint().boundedTo(QSize(std::max(0, w - vw), kBande));
        bandeau_->setGeometry(vw + (w - vw - bs.width()) / 2, (kBande - bs.height()) / 2,
                              bs.width(), bs.height());
    }
    barre_->raise();

    scroll_->setGeometry(vw, bande, w - vw, std::max(0, h - bande));
    auto *col = static_cast<QVBoxLayout *>(boite_->layout());
    if (compact) {
        const Compacte &c = o_.compacte;
        col->setContentsMargins(c.cotes, c.haut, c.cotes, c.bas);
        col->setStretch(0, c.centree ? 1 : 0);
    } else {
        const int lift = int((large ? 0.6 : 0.4) * kBande);
        col->setContentsMargins(kMargeContenu, 0, kMargeContenu, kMargeContenu + lift);
        col->setStretch(0, 1);
    }
    ajusterLargeur();
    for (QWidget *o : contenu_->findChildren<QWidget *>())
        if (o->property(kProprieteOrbe).toBool())
            o->setVisible(!large);
    if (changeLarge)
        emit largeChange(large);
}

void CadreAccueil::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    disposer();
}

void CadreAccueil::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    disposer();
    garderLeFocus();
}

void CadreAccueil::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), BrivoTokens::of(this).bg.qcolor());
}

void CadreAccueil::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && fermable()) {
        revenir();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && o_.actionPrincipale) {
        const std::function<void()> action = o_.actionPrincipale;
        event->accept();
        action();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool CadreAccueil::routeCourante() const
{
    const Navigator *nav = Navigator::of(this);
    if (!nav)
        return true;
    const QWidget *courant = nav->currentWidget();
    return courant && (courant == this || courant->isAncestorOf(this));
}

void CadreAccueil::garderLeFocus()
{
    if (focusPrevu_)
        return;
    focusPrevu_ = true;
    QTimer::singleShot(0, this, [this] {
        focusPrevu_ = false;
        if (!isVisible() || !routeCourante())
            return;
        const QWidget *f = QApplication::focusWidget();
        if (f && (f == this || isAncestorOf(f)))
            return;
        setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace brivo::setup
