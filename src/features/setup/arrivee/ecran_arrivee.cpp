#include "features/setup/arrivee/ecran_arrivee.h"

#include "design/components/brivo_orb.h"
#include "design/components/brivo_text_label.h"
#include "design/theme/brivo_type.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace brivo::setup {

EcranArrivee::EcranArrivee(QWidget *parent) : QWidget(parent) {}

void EcranArrivee::installer(CadreAccueil::Options options)
{
    auto *racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    corps_ = new QWidget;
    corps_->setObjectName(QStringLiteral("CorpsArrivee"));
    auto *colonne = new QVBoxLayout(corps_);
    colonne->setContentsMargins(0, 0, 0, 0);
    colonne->setSpacing(14);
    QPointer<QWidget> corps = corps_;
    options.contenu = [corps](bool) { return corps.data(); };
    corps_->installEventFilter(this);
    cadre_ = new CadreAccueil(std::move(options), this);
    racine->addWidget(cadre_);
    connect(cadre_, &CadreAccueil::largeChange, this, [this](bool) { reconstruire(); });
}

bool EcranArrivee::eventFilter(QObject *watched, QEvent *event)
{
    // The frame's scroll area sizes its content from the size hint; wrapped texts need the
    // height for the width actually given.
    if (watched == corps_ && event->type() == QEvent::Resize)
        ajusterHauteur();
    return QWidget::eventFilter(watched, event);
}

void EcranArrivee::ajusterHauteur()
{
    if (!corps_ || !corps_->layout())
        return;
    // Wrapped labels inside nested boxes: their height at the width they were given.
    bool change = false;
    for (QLabel *l : corps_->findChildren<QLabel *>())
        if (l->hasHeightForWidth() && l->width() > 0) {
            const int hl = l->heightForWidth(l->width());
            if (hl > 0 && l->minimumHeight() != hl) {
                l->setMinimumHeight(hl);
                change = true;
            }
        }
    // Once the new heights are laid out, the widths below them may have settled too.
    if (change)
        QTimer::singleShot(0, this, [this]() { ajusterHauteur(); });
    const int h = corps_->layout()->heightForWidth(corps_->width());
    if (h > 0 && corps_->minimumHeight() != h)
        corps_->setMinimumHeight(h);
}

void EcranArrivee::reconstruire()
{
    if (!corps_ || enConstruction_)
        return;
    enConstruction_ = true;
    auto *colonne = static_cast<QVBoxLayout *>(corps_->layout());
    // Kept widgets leave the boxes about to go (a row of two fields...).
    for (QWidget *w : std::as_const(gardes_))
        if (w->parentWidget() != corps_) {
            w->hide();
            w->setParent(corps_);
        }
    while (QLayoutItem *item = colonne->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            if (gardes_.contains(w))
                w->hide();
            else
                w->deleteLater();
            w->setParent(gardes_.contains(w) ? corps_ : nullptr);
        }
        delete item;
    }
    construire(colonne);
    for (QWidget *w : std::as_const(gardes_))
        if (colonne->indexOf(w) >= 0)
            w->show();
    enConstruction_ = false;
    corps_->setMinimumHeight(0);
    ajusterHauteur();
}

QWidget *EcranArrivee::titre(QVBoxLayout *c, const QString &texte, bool centre)
{
    const BrivoTokens t = BrivoTokens::of(this);
    BrivoTextStyle style = BrivoType(t).display(1.6, t.text);
    auto *l = new BrivoTextLabel(texte, style, 3);
    l->setAlignment(centre ? Qt::AlignHCenter : Qt::AlignLeft);
    c->addWidget(l);
    return l;
}

QWidget *EcranArrivee::texte(QVBoxLayout *c, const QString &texte, bool centre, bool discret)
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *l = new BrivoTextLabel(texte, BrivoType(t).body(discret ? t.text2 : t.text), 8);
    l->setAlignment(centre ? Qt::AlignHCenter : Qt::AlignLeft);
    c->addWidget(l);
    return l;
}

QWidget *EcranArrivee::legende(QVBoxLayout *c, const QString &texte, bool centre)
{
    const BrivoTokens t = BrivoTokens::of(this);
    auto *l = new BrivoTextLabel(texte, BrivoType(t).body(t.text3, 0.86, 600), 4);
    l->setAlignment(centre ? Qt::AlignHCenter : Qt::AlignLeft);
    c->addWidget(l);
    return l;
}

QWidget *EcranArrivee::alerte(QVBoxLayout *c, const QString &message, BrivoTone ton)
{
    auto *a = new BrivoAlert(message, ton);
    c->addWidget(a);
    return a;
}

BrivoButton *EcranArrivee::bouton(QVBoxLayout *c, const QString &libelle,
                                  BrivoButtonVariant variante, std::function<void()> action,
                                  bool grand, bool chargement, const QString &icone)
{
    BrivoButton::State s;
    s.label = libelle;
    s.variant = variante;
    s.size = grand ? BrivoButtonSize::Lg : BrivoButtonSize::Md;
    s.expand = grand;
    s.loading = chargement;
    s.brivoIcon = icone;
    auto *b = new BrivoButton(s, std::move(action));
    // A small button sits centred under the text, a large one takes the column's width.
    if (grand)
        c->addWidget(b);
    else
        c->addWidget(b, 0, Qt::AlignHCenter);
    return b;
}

void EcranArrivee::orbe(QVBoxLayout *c, double taille, bool anime)
{
    if (large())
        return;
    auto *o = new BrivoOrb(taille, anime, false);
    o->setFixedSize(int(taille * 1.5), int(taille * 1.5));
    CadreAccueil::marquerOrbe(o);
    c->addWidget(o, 0, Qt::AlignHCenter);
}

}  // namespace brivo::setup
