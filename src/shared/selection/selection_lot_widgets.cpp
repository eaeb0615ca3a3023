#include "shared/selection/selection_lot_widgets.h"

#include "design/components/brivo_button.h"
#include "design/components/brivo_icon.h"
#include "design/components/brivo_text_label.h"
#include "design/components/brivo_toast.h"
#include "design/kit/brivo_haptique.h"
#include "design/kit/screen_task.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace brivo {

namespace {

constexpr int kCible = 44;  // minimum side of a pressable target
const char *const kHaptiqueRelie = "brivoHaptiqueRelie";

// Lays its items out left to right and wraps them, with one spacing in both directions.
class RangeesRetour final : public QLayout {
public:
    RangeesRetour(int espacement, QWidget *parent) : QLayout(parent), espacement_(espacement)
    {
        setContentsMargins(0, 0, 0, 0);
    }
    ~RangeesRetour() override
    {
        while (QLayoutItem *item = takeAt(0))
            delete item;
    }
    void addItem(QLayoutItem *item) override { items_.append(item); }
    [[nodiscard]] int count() const override { return int(items_.size()); }
    [[nodiscard]] QLayoutItem *itemAt(int index) const override { return items_.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
    }
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override
    {
        return disposer(QRect(0, 0, width, 0), false);
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        disposer(rect, true);
    }
    [[nodiscard]] QSize sizeHint() const override { return minimumSize(); }
    [[nodiscard]] QSize minimumSize() const override
    {
        QSize taille;
        for (QLayoutItem *item : items_)
            taille = taille.expandedTo(item->minimumSize());
        return taille;
    }

private:
    int disposer(const QRect &rect, bool placer) const
    {
        int x = rect.x();
        int y = rect.y();
        int hauteurLigne = 0;
        for (QLayoutItem *item : items_) {
            if (item->isEmpty())
                continue;
            const QSize taille = item->sizeHint().boundedTo(QSize(rect.width(), QWIDGETSIZE_MAX));
            if (x > rect.x() && x + taille.width() > rect.right() + 1) {
                x = rect.x();
                y += hauteurLigne + espacement_;
                hauteurLigne = 0;
            }
            if (placer)
                item->setGeometry(QRect(QPoint(x, y), taille));
            x += taille.width() + espacement_;
            hauteurLigne = std::max(hauteurLigne, taille.height());
        }
        return y + hauteurLigne - rect.y();
    }

    QList<QLayoutItem *> items_;
    int espacement_;
};

// The check mark of a row: an empty circle, or a filled circle with a check.
class MarqueCoche final : public QWidget {
public:
    explicit MarqueCoche(const SelectionLotLigne *ligne, QWidget *parent)
        : QWidget(parent), ligne_(ligne)
    {
        setFixedSize(24, 24);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const BrivoTokens t = BrivoTokens::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF cercle = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (ligne_->coche()) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(t.brand));
            p.drawEllipse(cercle);
            BrivoIcon::paintSymbol(p, cercle.adjusted(4, 4, -4, -4), BrivoSymbole::Check,
                                   t.onBrand);
        } else {
            p.setPen(QPen(QColor(t.line2), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(cercle);
        }
    }

private:
    const SelectionLotLigne *ligne_;
};

// The row as assistive technologies see it: one button, checked when selected, whose
// content's own semantics are hidden in selection mode.
class LigneAccessible final : public QAccessibleWidget {
public:
    explicit LigneAccessible(SelectionLotLigne *ligne)
        : QAccessibleWidget(ligne, QAccessible::Button), ligne_(ligne)
    {
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return ligne_->libelle();
        return QAccessibleWidget::text(t);
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        if (ligne_->modeSelection()) {
            s.checkable = true;
            s.checked = ligne_->coche();
        }
        return s;
    }
    [[nodiscard]] int childCount() const override
    {
        return ligne_->modeSelection() ? 0 : QAccessibleWidget::childCount();
    }
    [[nodiscard]] QAccessibleInterface *child(int index) const override
    {
        return ligne_->modeSelection() ? nullptr : QAccessibleWidget::child(index);
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        if (ligne_->modeSelection())
            return {pressAction()};
        return {kSelectionner + QLatin1Char(' ') + ligne_->libelle()};
    }
    void doAction(const QString &name) override
    {
        if (ligne_->modeSelection() && name == pressAction())
            ligne_->basculer();
        else if (!ligne_->modeSelection()
                 && name == kSelectionner + QLatin1Char(' ') + ligne_->libelle())
            ligne_->demarrer();
    }

private:
    SelectionLotLigne *ligne_;
};

QAccessibleInterface *fabriqueAccessible(const QString &classe, QObject *objet)
{
    if (classe == QLatin1String("brivo::SelectionLotLigne") && objet && objet->isWidgetType())
        return new LigneAccessible(static_cast<SelectionLotLigne *>(objet));
    return nullptr;
}

BrivoButton::State etatBoutonTexte(const BrivoTokens &t, QString libelle)
{
    BrivoButton::State s;
    s.label = std::move(libelle);
    s.variant = BrivoButtonVariant::Ghost;
    s.size = BrivoButtonSize::Md;
    s.ink = t.brandText;
    return s;
}

}  // namespace

void relierHaptiqueSelection(SelectionLot *lot)
{
    if (!lot || lot->property(kHaptiqueRelie).toBool())
        return;
    lot->setProperty(kHaptiqueRelie, true);
    QObject::connect(lot, &SelectionLot::indiceSelection, lot,
                     []() { BrivoHaptique::selection(); });
}

// ---------------------------------------------------------------------------------------------

SelectionLotBouton::SelectionLotBouton(SelectionLot *lot, QWidget *parent)
    : QWidget(parent), lot_(lot)
{
    relierHaptiqueSelection(lot);
    bouton_ = new BrivoButton(etatBoutonTexte(BrivoTokens::of(this), kSelectionner), {}, this);
    bouton_->setMinimumSize(kCible, kCible);
    auto *couche = new QHBoxLayout(this);
    couche->setContentsMargins(0, 0, 0, 0);
    couche->addWidget(bouton_);
    connect(lot, &SelectionLot::changed, this, &SelectionLotBouton::appliquer);
    appliquer();
}

void SelectionLotBouton::appliquer()
{
    if (!lot_)
        return;
    const bool actif = lot_->modeSelection();
    bouton_->setState(etatBoutonTexte(BrivoTokens::of(this), actif ? kTermine : kSelectionner));
    QPointer<SelectionLot> lot = lot_;
    bouton_->setOnPressed([lot, actif]() {
        if (!lot)
            return;
        if (actif)
            lot->fermer();
        else
            lot->ouvrir();
    });
    bouton_->updateGeometry();
}

// ---------------------------------------------------------------------------------------------

SelectionLotLigne::SelectionLotLigne(SelectionLot *lot, qint64 id, QString libelle,
                                     Constructeur constructeur, QWidget *parent)
    : QWidget(parent),
      lot_(lot),
      id_(id),
      libelle_(std::move(libelle)),
      constructeur_(std::move(constructeur))
{
    static const bool fabriqueInstallee = []() {
        QAccessible::installFactory(fabriqueAccessible);
        return true;
    }();
    (void)fabriqueInstallee;
    relierHaptiqueSelection(lot);
    setAccessibleName(libelle_);
    ligne_ = new QHBoxLayout(this);
    ligne_->setContentsMargins(0, 0, 0, 0);
    ligne_->setSpacing(0);
    marque_ = new MarqueCoche(this, this);
    ligne_->addSpacing(14);
    ligne_->addWidget(marque_, 0, Qt::AlignVCenter);
    connect(lot, &SelectionLot::changed, this, &SelectionLotLigne::appliquer);
    appliquer();
}

void SelectionLotLigne::basculer()
{
    if (lot_ && lot_->modeSelection())
        lot_->basculer(id_);
}

void SelectionLotLigne::demarrer()
{
    if (lot_)
        lot_->ouvrir(id_);
}

void SelectionLotLigne::appliquer()
{
    if (!lot_)
        return;
    const bool enSelection = lot_->modeSelection();
    if (!contenu_ || enSelection != construitEnSelection_) {
        // The content differs between the modes (with or without the start callback).
        if (contenu_)
            contenu_->deleteLater();
        contenu_ = nullptr;
        std::function<void()> demarrage;
        if (!enSelection) {
            QPointer<SelectionLotLigne> self(this);
            demarrage = [self]() {
                if (self)
                    self->demarrer();
            };
        }
        QWidget *contenu = constructeur_ ? constructeur_(std::move(demarrage)) : nullptr;
        if (!contenu)
            contenu = new QWidget;
        contenu_ = contenu;
        ligne_->addWidget(contenu_, 1);
        contenu_->setAttribute(Qt::WA_TransparentForMouseEvents, enSelection);
        construitEnSelection_ = enSelection;
    }
    ligne_->itemAt(0)->spacerItem()->changeSize(enSelection ? 14 : 0, 0);
    marque_->setVisible(enSelection);
    ligne_->invalidate();
    setFocusPolicy(enSelection ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(enSelection ? Qt::PointingHandCursor : Qt::ArrowCursor);
    marque_->update();
    if (QAccessible::isActive()) {
        QAccessible::State change;
        change.checked = true;
        QAccessibleStateChangeEvent evenement(this, change);
        QAccessible::updateAccessibility(&evenement);
    }
}

void SelectionLotLigne::mouseReleaseEvent(QMouseEvent *event)
{
    if (modeSelection() && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint())) {
        basculer();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void SelectionLotLigne::keyPressEvent(QKeyEvent *event)
{
    if (modeSelection()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        basculer();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------

SelectionLotBarre::SelectionLotBarre(SelectionLot *lot, QString singulier, QString pluriel,
                                     std::vector<SelectionLotAction> actions, Visibles visibles,
                                     QWidget *parent)
    : QWidget(parent),
      lot_(lot),
      etat_(new SelectionLotBarreEtat(lot, this)),
      singulier_(std::move(singulier)),
      pluriel_(std::move(pluriel)),
      actions_(std::move(actions)),
      visibles_(std::move(visibles))
{
    relierHaptiqueSelection(lot);
    const BrivoTokens t = BrivoTokens::of(this);
    compte_ = new BrivoTextLabel(QString(), BrivoType(t).body(t.text, 0.9, 700), 1, this);
    cocher_ = new BrivoButton(etatBoutonTexte(t, kToutCocher), {}, this);
    cocher_->setMinimumSize(kCible, kCible);

    auto *entete = new QHBoxLayout;
    entete->setContentsMargins(0, 0, 0, 0);
    entete->addWidget(compte_, 1);
    entete->addWidget(cocher_);

    auto *actionsBoite = new QWidget(this);
    auto *retour = new RangeesRetour(8, actionsBoite);
    for (std::size_t i = 0; i < actions_.size(); ++i) {
        BrivoButton::State s;
        s.label = actions_[i].libelle;
        s.brivoIcon = actions_[i].icone;
        s.variant = BrivoButtonVariant::Secondary;
        s.size = BrivoButtonSize::Md;
        auto *bouton = new BrivoButton(s, {}, actionsBoite);
        retour->addWidget(bouton);
        boutons_.push_back(bouton);
    }

    auto *colonne = new QVBoxLayout(this);
    colonne->setSpacing(0);
    colonne->addLayout(entete);
    colonne->addSpacing(6);
    colonne->addWidget(actionsBoite);

    connect(etat_, &SelectionLotBarreEtat::changed, this, &SelectionLotBarre::appliquer);
    connect(etat_, &SelectionLotBarreEtat::avertissement, this,
            [this](const QString &texte) { BrivoToast::warning(this, texte); });
    appliquer();
}

QString SelectionLotBarre::texteCompte() const { return compte_->text(); }

void SelectionLotBarre::setEncartBas(int encart)
{
    encartBas_ = std::max(0, encart);
    appliquer();
}

QCoro::Task<> SelectionLotBarre::lancer(int index)
{
    if (index < 0 || index >= int(actions_.size()))
        co_return;
    SelectionLotBarreEtat::Action action = actions_[std::size_t(index)].action;
    co_await etat_->lancer(std::move(action));
}

QSize SelectionLotBarre::sizeHint() const
{
    return lot_ && lot_->modeSelection() ? QWidget::sizeHint() : QSize(0, 0);
}

QSize SelectionLotBarre::minimumSizeHint() const
{
    return lot_ && lot_->modeSelection() ? QWidget::minimumSizeHint() : QSize(0, 0);
}

void SelectionLotBarre::appliquer()
{
    const bool enSelection = lot_ && lot_->modeSelection();
    setVisible(enSelection);
    updateGeometry();
    if (!enSelection)
        return;
    // No shell inset on the desktop means no system padding either: 8 points.
    layout()->setContentsMargins(12, 8, 12, 8 + encartBas_);

    const QString compte = texteCompteSelection(lot_->nombre(), singulier_, pluriel_);
    if (compte_->text() != compte) {
        compte_->setText(compte);
        compte_->setAccessibleName(compte);
        if (QAccessible::isActive()) {
            QAccessibleEvent annonce(compte_, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&annonce);
        }
    }

    const QList<qint64> visibles = visibles_ ? visibles_() : QList<qint64>();
    cocher_->setState(etatBoutonTexte(BrivoTokens::of(this), etat_->libelleCocher(visibles)));
    if (SelectionLotBarreEtat::cocherActif(visibles)) {
        QPointer<SelectionLotBarre> self(this);
        cocher_->setOnPressed([self]() {
            if (self)
                self->etat_->cocher(self->visibles_ ? self->visibles_() : QList<qint64>());
        });
    } else {
        cocher_->setOnPressed({});
    }
    cocher_->updateGeometry();

    for (std::size_t i = 0; i < boutons_.size(); ++i) {
        BrivoButton::State s = boutons_[i]->state();
        s.loading = etat_->occupe();
        boutons_[i]->setState(s);
        if (etat_->actionsActives()) {
            QPointer<SelectionLotBarre> self(this);
            const int index = int(i);
            boutons_[i]->setOnPressed([self, index]() {
                if (self)
                    launch(self, self->lancer(index));
            });
        } else {
            boutons_[i]->setOnPressed({});
        }
    }
    update();
}

void SelectionLotBarre::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    QPainter p(this);
    p.fillRect(rect(), QColor(t.surface));
    p.setPen(QPen(QColor(t.line), t.hairline()));
    p.drawLine(QPointF(0, t.hairline() / 2), QPointF(width(), t.hairline() / 2));
}

}  // namespace brivo
