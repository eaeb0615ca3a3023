#include "design/kit/brivo_raccourcis.h"

#include "design/kit/frame_scheduler.h"
#include "design/kit/navigator.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace brivo {

namespace {

QString nomTouche(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("↵");
    case Qt::Key_Escape: return QStringLiteral("Échap");
    case Qt::Key_Up: return QStringLiteral("↑");
    case Qt::Key_Down: return QStringLiteral("↓");
    case Qt::Key_Left: return QStringLiteral("←");
    case Qt::Key_Right: return QStringLiteral("→");
    case Qt::Key_Backspace: return QStringLiteral("⌫");
    case Qt::Key_Delete: return QStringLiteral("Suppr");
    case Qt::Key_Tab: return QStringLiteral("Tab");
    case Qt::Key_Space: return QStringLiteral("Espace");
    default: break;
    }
    const QString label = QKeySequence(key).toString(QKeySequence::NativeText);
    return label.size() == 1 ? label.toUpper() : label;
}

bool dansSaisie(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
            || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return true;
    }
    return false;
}

bool memesMenus(const CommandesEcran &a, const CommandesEcran &b)
{
    if (bool(a.nouveau) != bool(b.nouveau) || a.libelleNouveau != b.libelleNouveau
        || bool(a.palette) != bool(b.palette) || a.libellePalette != b.libellePalette
        || a.raccourcis.size() != b.raccourcis.size())
        return false;
    for (std::size_t i = 0; i < a.raccourcis.size(); ++i) {
        if (a.raccourcis[i].libelle != b.raccourcis[i].libelle
            || bool(a.raccourcis[i].action) != bool(b.raccourcis[i].action))
            return false;
    }
    return true;
}

constexpr Qt::KeyboardModifiers kCommandes =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

QString RaccourciEcran::affichage() const
{
    if (!texte.isEmpty())
        return texte;
    if (activateur)
        return libelleTouche(*activateur);
    return {};
}

QString libelleTouche(QKeyCombination combinaison)
{
    QString prefixe;
    const Qt::KeyboardModifiers mods = combinaison.keyboardModifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) {
        // The platform's names and order of the modifiers, taken from a sample combination.
        const QString sample =
            QKeySequence(QKeyCombination(mods, Qt::Key_A)).toString(QKeySequence::NativeText);
        prefixe = sample.left(sample.size() - 1);
    }
    return prefixe + nomTouche(combinaison.key());
}

// ---- RaccourcisEcran ----------------------------------------------------------------------

RaccourcisEcran::RaccourcisEcran(QWidget *content, CommandesEcran commandes, QWidget *parent)
    : QWidget(parent), content_(content), commandes_(std::move(commandes))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (content_)
        column->addWidget(content_);
    RegistreRaccourcis::instance().ajouter(this);
}

RaccourcisEcran::~RaccourcisEcran() { RegistreRaccourcis::instance().retirer(this); }

void RaccourcisEcran::setCommandes(CommandesEcran commandes)
{
    const bool same = memesMenus(commandes_, commandes);
    commandes_ = std::move(commandes);
    if (!same)
        RegistreRaccourcis::instance().changer();
    if (!lies().empty())
        RegistreRaccourcis::instance().ajouter(this);  // keeps its place; installs key handling
}

void RaccourcisEcran::setActif(bool actif)
{
    if (actif == actif_)
        return;
    actif_ = actif;
    RegistreRaccourcis::instance().changer();
}

std::vector<RaccourciEcran> RaccourcisEcran::lies() const
{
    std::vector<RaccourciEcran> out;
    for (const RaccourciEcran &r : commandes_.raccourcis)
        if (r.activateur && r.action)
            out.push_back(r);
    return out;
}

// ---- InscriptionBarreOutils ---------------------------------------------------------------

InscriptionBarreOutils::InscriptionBarreOutils(QWidget *button, QString libelle,
                                               std::function<void()> action)
    : QObject(button), button_(button), libelle_(std::move(libelle)), action_(std::move(action))
{
    RegistreRaccourcis::instance().ajouter(this);
}

InscriptionBarreOutils::~InscriptionBarreOutils() { RegistreRaccourcis::instance().retirer(this); }

void InscriptionBarreOutils::set(QString libelle, std::function<void()> action)
{
    const bool changed = libelle != libelle_ || bool(action) != bool(action_);
    libelle_ = std::move(libelle);
    action_ = std::move(action);
    if (changed)
        RegistreRaccourcis::instance().changer();
}

void InscriptionBarreOutils::setActif(bool actif)
{
    if (actif == actif_)
        return;
    actif_ = actif;
    RegistreRaccourcis::instance().changer();
}

// ---- RegistreRaccourcis -------------------------------------------------------------------

RegistreRaccourcis &RegistreRaccourcis::instance()
{
    static RegistreRaccourcis *registre = new RegistreRaccourcis();
    return *registre;
}

RegistreRaccourcis::RegistreRaccourcis() = default;

bool RegistreRaccourcis::auPremierPlan(const QWidget *widget, bool actif)
{
    if (!widget || !actif || !widget->isVisible())
        return false;
    // Every navigator above must show the route holding the widget on top.
    const QWidget *child = widget;
    for (const QWidget *p = widget->parentWidget(); p; child = p, p = p->parentWidget()) {
        if (const auto *nav = qobject_cast<const Navigator *>(p)) {
            if (nav->currentWidget() != child)
                return false;
        }
    }
    return true;
}

void RegistreRaccourcis::ajouter(RaccourcisEcran *ecran)
{
    const bool present =
        std::any_of(ecrans_.begin(), ecrans_.end(),
                    [ecran](const QPointer<RaccourcisEcran> &e) { return e == ecran; });
    if (!present) {
        ecrans_.emplace_back(ecran);
        changer();
    }
    if (!filtre_ && !ecran->lies().empty() && qApp) {
        qApp->installEventFilter(this);
        filtre_ = true;
    }
}

void RegistreRaccourcis::retirer(RaccourcisEcran *ecran)
{
    std::erase_if(ecrans_,
                  [ecran](const QPointer<RaccourcisEcran> &e) { return e == ecran || e.isNull(); });
    changer();
}

void RegistreRaccourcis::ajouter(InscriptionBarreOutils *inscription)
{
    barre_.emplace_back(inscription);
    changer();
}

void RegistreRaccourcis::retirer(InscriptionBarreOutils *inscription)
{
    std::erase_if(barre_, [inscription](const QPointer<InscriptionBarreOutils> &e) {
        return e == inscription || e.isNull();
    });
    changer();
}

void RegistreRaccourcis::changer()
{
    if (pending_)
        return;
    pending_ = true;
    FrameScheduler::instance().afterFrame(this, [this]() {
        pending_ = false;
        emit changed();
    });
}

RaccourcisEcran *RegistreRaccourcis::courant(
    const std::function<bool(const CommandesEcran &)> &test) const
{
    for (auto it = ecrans_.rbegin(); it != ecrans_.rend(); ++it) {
        RaccourcisEcran *e = *it;
        if (e && auPremierPlan(e, e->actif()) && test(e->commandes()))
            return e;
    }
    return nullptr;
}

std::vector<RaccourciEcran> RegistreRaccourcis::raccourcis() const
{
    std::vector<RaccourciEcran> out;
    for (auto it = ecrans_.rbegin(); it != ecrans_.rend(); ++it) {
        const RaccourcisEcran *e = *it;
        if (!e || e->commandes().raccourcis.empty() || !auPremierPlan(e, e->actif()))
            continue;
        const auto &list = e->commandes().raccourcis;
        out.insert(out.end(), list.begin(), list.end());
    }
    return out;
}

RaccourcisEcran *RegistreRaccourcis::nouveau() const
{
    return courant([](const CommandesEcran &c) { return bool(c.nouveau); });
}
RaccourcisEcran *RegistreRaccourcis::rechercher() const
{
    return courant([](const CommandesEcran &c) { return bool(c.rechercher); });
}
RaccourcisEcran *RegistreRaccourcis::actualiser() const
{
    return courant([](const CommandesEcran &c) { return bool(c.actualiser); });
}
RaccourcisEcran *RegistreRaccourcis::palette() const
{
    return courant([](const CommandesEcran &c) { return bool(c.palette); });
}
RaccourcisEcran *RegistreRaccourcis::imprimer() const
{
    return courant([](const CommandesEcran &c) { return bool(c.imprimer); });
}

bool RegistreRaccourcis::prendEdition() const
{
    return courant([](const CommandesEcran &c) { return bool(c.edition); }) != nullptr;
}

std::vector<RegistreRaccourcis::BoutonBarre> RegistreRaccourcis::boutonsBarre() const
{
    std::vector<BoutonBarre> out;
    for (const auto &b : barre_)
        if (b && auPremierPlan(b->button(), b->actif()))
            out.push_back({b->libelle(), b->action()});
    return out;
}

namespace {
bool lancer(RaccourcisEcran *e, std::function<void()> CommandesEcran::*member)
{
    if (!e)
        return false;
    const std::function<void()> fn = e->commandes().*member;
    fn();
    return true;
}
}  // namespace

bool RegistreRaccourcis::lancerNouveau() { return lancer(nouveau(), &CommandesEcran::nouveau); }
bool RegistreRaccourcis::lancerRecherche()
{
    return lancer(rechercher(), &CommandesEcran::rechercher);
}
bool RegistreRaccourcis::lancerActualiser()
{
    return lancer(actualiser(), &CommandesEcran::actualiser);
}
bool RegistreRaccourcis::lancerPalette() { return lancer(palette(), &CommandesEcran::palette); }
bool RegistreRaccourcis::lancerImprimer() { return lancer(imprimer(), &CommandesEcran::imprimer); }

bool RegistreRaccourcis::lancerEdition(const QString &commande)
{
    RaccourcisEcran *e = courant([](const CommandesEcran &c) { return bool(c.edition); });
    if (!e)
        return false;
    const auto fn = e->commandes().edition;
    return fn(commande).value_or(false);
}

bool RegistreRaccourcis::toucher(QObject *receiver, const QKeyCombination &combinaison)
{
    const auto *target = qobject_cast<const QWidget *>(receiver);
    if (!target)
        return false;
    const bool commande = (combinaison.keyboardModifiers() & kCommandes) != Qt::NoModifier;
    for (auto it = ecrans_.rbegin(); it != ecrans_.rend(); ++it) {
        RaccourcisEcran *e = *it;
        if (!e || e->window() != target->window() || !auPremierPlan(e, e->actif()))
            continue;
        for (const RaccourciEcran &r : e->lies()) {
            if (*r.activateur != combinaison)
                continue;
            // Plain and Shift-only keys never steal typing.
            if (!commande && dansSaisie(QApplication::focusWidget()))
                return false;
            const auto fn = r.action;
            fn();
            return true;
        }
    }
    return false;
}

bool RegistreRaccourcis::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    const Qt::Key k = static_cast<Qt::Key>(key->key());
    if (k == Qt::Key_unknown || k == Qt::Key_Control || k == Qt::Key_Shift || k == Qt::Key_Alt
        || k == Qt::Key_Meta)
        return false;
    const QKeyCombination combinaison(key->modifiers() & ~Qt::KeypadModifier, k);
    return toucher(watched, combinaison);
}

}  // namespace brivo
