#include "core/selection/selection_lot.h"

#include <QPointer>

#include <algorithm>

namespace brivo {

void SelectionLot::ouvrir(std::optional<qint64> id)
{
    mode_ = true;
    if (id && !ids_.contains(*id))
        ids_.append(*id);
    emit indiceSelection();
    emit changed();
}

void SelectionLot::fermer()
{
    mode_ = false;
    ids_.clear();
    emit changed();
}

void SelectionLot::basculer(qint64 id)
{
    if (!ids_.removeOne(id))
        ids_.append(id);
    emit indiceSelection();
    emit changed();
}

void SelectionLot::toutes(const QList<qint64> &ids)
{
    for (qint64 id : ids)
        if (!ids_.contains(id))
            ids_.append(id);
    emit changed();
}

void SelectionLot::aucune()
{
    ids_.clear();
    emit changed();
}

QString texteCompteSelection(int nombre, const QString &singulier, const QString &pluriel)
{
    if (nombre <= 0)
        return kAucuneLigneCochee;
    return QString::number(nombre) + QLatin1Char(' ') + (nombre == 1 ? singulier : pluriel);
}

SelectionLotBarreEtat::SelectionLotBarreEtat(SelectionLot *lot, QObject *parent)
    : QObject(parent), lot_(lot)
{
    connect(lot_, &SelectionLot::changed, this, &SelectionLotBarreEtat::changed);
}

QString SelectionLotBarreEtat::libelleCocher(const QList<qint64> &visibles) const
{
    const bool tous = !visibles.isEmpty()
                      && std::all_of(visibles.begin(), visibles.end(),
                                     [this](qint64 id) { return lot_->contient(id); });
    return tous ? kToutDecocher : kToutCocher;
}

void SelectionLotBarreEtat::cocher(const QList<qint64> &visibles)
{
    if (!cocherActif(visibles))
        return;
    if (libelleCocher(visibles) == kToutDecocher)
        lot_->aucune();
    else
        lot_->toutes(visibles);
}

QCoro::Task<> SelectionLotBarreEtat::lancer(Action action)
{
    QList<qint64> ids = lot_->ids();
    if (ids.isEmpty()) {
        emit avertissement(kCocheAuMoinsUneLigne);
        co_return;
    }
    QPointer<SelectionLotBarreEtat> self(this);
    occupe_ = true;
    emit changed();
    std::exception_ptr echec;
    try {
        co_await action(std::move(ids));
    } catch (...) {
        echec = std::current_exception();
    }
    if (self) {
        occupe_ = false;
        emit changed();
    }
    if (echec)
        std::rethrow_exception(echec);
}

}  // namespace brivo
