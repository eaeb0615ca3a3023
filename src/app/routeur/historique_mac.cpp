#include "app/routeur/historique_mac.h"

#include "app/routeur/app_router.h"

namespace brivo {

HistoriqueMac::HistoriqueMac()
{
    connect(&AppRouter::instance(), &AppRouter::locationChanged, this, &HistoriqueMac::suivre);
    actuel_ = AppRouter::location();
}

HistoriqueMac &HistoriqueMac::instance()
{
    static HistoriqueMac *h = new HistoriqueMac;
    return *h;
}

bool HistoriqueMac::peutReculer() const { return AppRouter::peutReculer(); }

void HistoriqueMac::reculer()
{
    if (!AppRouter::peutReculer())
        return;
    enArriere_ = true;
    AppRouter::pop();
}

void HistoriqueMac::avancer()
{
    if (suivants_.isEmpty())
        return;
    enAvant_ = true;
    const QString location = suivants_.takeLast();
    AppRouter::go(location);
}

void HistoriqueMac::suivre()
{
    const QString location = AppRouter::location();
    if (location == actuel_)
        return;
    if (enArriere_)
        suivants_.append(actuel_);
    else if (!enAvant_)
        suivants_.clear();
    enArriere_ = false;
    enAvant_ = false;
    actuel_ = location;
}

void HistoriqueMac::reinitialiser()
{
    suivants_.clear();
    enArriere_ = false;
    enAvant_ = false;
    actuel_ = AppRouter::location();
}

EspacesMenus &EspacesMenus::instance()
{
    static EspacesMenus *e = new EspacesMenus;
    return *e;
}

void EspacesMenus::poser(const QStringList &noms, std::function<void(int)> choisir)
{
    choisir_ = std::move(choisir);
    if (noms == noms_)
        return;
    noms_ = noms;
    ++revision_;
    emit revisionChanged(revision_);
}

}  // namespace brivo
