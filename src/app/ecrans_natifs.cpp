#include "app/ecrans_natifs.h"

#include "app/droits_utilisateur.h"
#include "app/routeur/ecrans_routes.h"

#include <QHash>

namespace brivo {

namespace {

EcransNatifs::FournisseurSaas &fournisseurSaas()
{
    static EcransNatifs::FournisseurSaas fournisseur;
    return fournisseur;
}

std::optional<std::vector<EcranNatif>> &tableCourante()
{
    static std::optional<std::vector<EcranNatif>> table;
    return table;
}

QHash<QString, EcransNatifs::Fabrique> &fabriques()
{
    static QHash<QString, EcransNatifs::Fabrique> f;
    return f;
}

}  // namespace

const std::vector<EcranNatif> &EcransNatifs::table()
{
    auto &table = tableCourante();
    if (!table) {
        std::vector<EcranNatif> propres = entreesPropres();
        std::vector<EcranNatif> tout(propres.begin(), propres.begin() + kAvantSaas);
        if (fournisseurSaas())
            for (EcranNatif &e : fournisseurSaas()())
                tout.push_back(std::move(e));
        tout.insert(tout.end(), propres.begin() + kAvantSaas, propres.end());
        table = std::move(tout);
    }
    return *table;
}

std::optional<std::size_t> EcransNatifs::entreePour(const QString &texte, const UserModel &user)
{
    const auto chemin = CheminAdmin::lire(texte);
    if (!chemin)
        return std::nullopt;
    const auto &t = table();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].correspond(*chemin, user))
            return i;
    return std::nullopt;
}

std::optional<EcranCible> EcransNatifs::pour(const QString &texte, const UserModel &user)
{
    const auto i = entreePour(texte, user);
    if (!i)
        return std::nullopt;
    return table()[*i].construire(*CheminAdmin::lire(texte), user);
}

bool EcransNatifs::connait(const QString &texte, const UserModel &user)
{
    return entreePour(texte, user).has_value();
}

bool EcransNatifs::perm(const UserModel &user) { return peut(user, QStringLiteral("kanban")); }

void EcransNatifs::setFournisseurSaas(FournisseurSaas fournisseur)
{
    fournisseurSaas() = std::move(fournisseur);
}

void EcransNatifs::oublierTable() { tableCourante().reset(); }

void EcransNatifs::inscrireFabrique(const QString &ecran, Fabrique fabrique)
{
    fabriques().insert(ecran, std::move(fabrique));
}

void EcransNatifs::retirerFabrique(const QString &ecran) { fabriques().remove(ecran); }

QWidget *EcransNatifs::construire(const QString &texte, const UserModel &user)
{
    const auto cible = pour(texte, user);
    if (!cible)
        return nullptr;
    const auto it = fabriques().constFind(cible->ecran);
    if (it != fabriques().constEnd())
        return (*it)(*cible, user);
    // A screen registered for routes only opens here too when the path gives it nothing to read.
    if (cible->arguments.empty() && EcransRoutes::estEnregistre(cible->ecran)) {
        RouteContext context;
        context.location = context.path = texte;
        return EcransRoutes::construire(cible->ecran, context);
    }
    return nullptr;
}

}  // namespace brivo
