#include "features/contrat/ecran_natif.h"

namespace brivo {

bool EcranNatif::motifAccepte(const QString &motif, const QStringList &segments)
{
    QStringList parties = motif.split(u'/', Qt::SkipEmptyParts);
    const bool reste = !parties.isEmpty() && parties.last() == QLatin1String("**");
    if (reste) {
        parties.removeLast();
        if (segments.size() < parties.size())
            return false;
    } else if (segments.size() != parties.size()) {
        return false;
    }
    for (qsizetype i = 0; i < parties.size(); ++i) {
        const QString &p = parties[i];
        if (p == QLatin1String("*"))
            continue;
        if (p == QLatin1String("#")) {
            if (!entierChemin(segments[i]))
                return false;
            continue;
        }
        if (p != segments[i])
            return false;
    }
    return true;
}

bool EcranNatif::correspond(const CheminAdmin &chemin, const UserModel &user) const
{
    if (!motifAccepte(motif, chemin.segments))
        return false;
    return !condition || condition(chemin, user);
}

}  // namespace brivo
