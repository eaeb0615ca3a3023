#include "core/liaison/demande_liaison.h"

#include "core/adresses/server_address.h"

namespace brivo {

DemandeLiaison DemandeLiaison::qr(const LienLiaison &lien)
{
    DemandeLiaison d;
    d.adresse = lien.origine;
    d.jeton = lien.jeton;
    d.secret = lien.secret;
    return d;
}

DemandeLiaison DemandeLiaison::depuisCode(const QString &adresse, const QString &code)
{
    DemandeLiaison d;
    d.adresse = normalizeServerUrl(adresse);
    d.code = normaliserCode(code);
    return d;
}

QString DemandeLiaison::empreinte() const
{
    if (jeton)
        return *jeton;
    return adresse + QLatin1Char('#') + code.value_or(QString());
}

}  // namespace brivo
