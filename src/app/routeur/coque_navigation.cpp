#include "app/routeur/coque_navigation.h"

#include "design/kit/navigator.h"

#include <QStackedWidget>

namespace brivo {

CoqueNavigation::CoqueNavigation(QObject *parent) : QObject(parent), pile_(new QStackedWidget)
{
    pile_->setObjectName(QStringLiteral("coque-branches"));
}

CoqueNavigation::~CoqueNavigation()
{
    // The stack belongs to the shell page once placed; delete it only when nobody took it.
    if (pile_ && !pile_->parent())
        delete pile_.data();
}

QWidget *CoqueNavigation::pile() const { return pile_; }

QWidget *CoqueNavigation::vueBranche(int index) const { return navigateur(index); }

Navigator *CoqueNavigation::navigateur(int index) const
{
    if (index < 0 || index >= kBranches)
        return nullptr;
    return navs_[std::size_t(index)];
}

Navigator *CoqueNavigation::assurer(int index)
{
    QPointer<Navigator> &nav = navs_[std::size_t(index)];
    if (!nav && pile_) {
        nav = new Navigator;
        nav->setObjectName(QStringLiteral("branche-%1").arg(index));
        pile_->addWidget(nav);
    }
    return nav;
}

void CoqueNavigation::selectionner(int index)
{
    if (Navigator *nav = assurer(index))
        pile_->setCurrentWidget(nav);
    if (index_ != index) {
        index_ = index;
        emit indexChanged(index);
    }
}

void CoqueNavigation::allerBranche(int index)
{
    if (index < 0 || index >= kBranches)
        return;
    Navigator *nav = assurer(index);
    if (nav && nav->depth() == 0)
        emit brancheDemandee(index);
    selectionner(index);
}

}  // namespace brivo
