#include "app/routeur/ecrans_routes.h"

#include "app/pages/page_message.h"

#include <QHash>

namespace brivo {

namespace {

QHash<QString, EcransRoutes::Fabrique> &fabriques()
{
    static QHash<QString, EcransRoutes::Fabrique> table;
    return table;
}

}  // namespace

void EcransRoutes::enregistrer(const QString &ecran, Fabrique fabrique)
{
    fabriques().insert(ecran, std::move(fabrique));
}

void EcransRoutes::retirer(const QString &ecran) { fabriques().remove(ecran); }

bool EcransRoutes::estEnregistre(const QString &ecran) { return fabriques().contains(ecran); }

QWidget *EcransRoutes::construire(const QString &ecran, const RouteContext &context)
{
    const auto it = fabriques().constFind(ecran);
    if (it != fabriques().constEnd() && *it) {
        const Fabrique fabrique = *it;
        if (QWidget *w = fabrique(context))
            return w;
    }
    return pageAbsente(ecran);
}

QWidget *EcransRoutes::pageAbsente(const QString &ecran)
{
    auto *page = new PageMessage(kTitreAbsent, kTexteAbsent);
    page->setProperty("ecranAbsent", ecran);
    return page;
}

}  // namespace brivo
