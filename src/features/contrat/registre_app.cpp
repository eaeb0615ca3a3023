#include "features/contrat/registre_app.h"

namespace brivo {

RegistreApp::RegistreApp(CrochetsApp &crochets) : crochets_(crochets) {}

void RegistreApp::commencer(const QString &feature) { feature_ = feature; }

bool RegistreApp::garder(QHash<QString, QString> &proprietaires, const QString &genre,
                         const QString &cle)
{
    const QString cleGenre = genre + QLatin1Char(':') + cle;
    const auto it = proprietaires.constFind(cleGenre);
    if (it != proprietaires.constEnd()) {
        conflits_ << QStringLiteral("%1 « %2 » ajouté par « %3 » puis par « %4 »")
                         .arg(genre, cle, *it, feature_);
        return false;
    }
    proprietaires.insert(cleGenre, feature_);
    return true;
}

void RegistreApp::ecranRoute(NomEcran ecran, FabriqueRoute fabrique)
{
    if (garder(proprietairesEcrans_, QStringLiteral("Écran"), ecran))
        ecransRoute_.insert(ecran, std::move(fabrique));
}

void RegistreApp::ecranAdmin(NomEcran ecran, FabriqueAdmin fabrique)
{
    if (garder(proprietairesEcrans_, QStringLiteral("Écran"), ecran))
        ecransAdmin_.insert(ecran, std::move(fabrique));
}

void RegistreApp::module(const QString &cle, NomEcran ecran,
                         QList<QPair<QString, QString>> arguments)
{
    if (garder(proprietairesAutres_, QStringLiteral("Module"), cle))
        modules_.push_back(EntreeModule{cle, ecran, std::move(arguments)});
}

void RegistreApp::blocAdminSaas(BlocAdmin bloc)
{
    if (garder(proprietairesAutres_, QStringLiteral("Bloc d’administration"),
               QStringLiteral("saas")))
        blocAdminSaas_ = std::move(bloc);
}

void RegistreApp::commandeMenu(const QString &commande, ActionMenu action)
{
    if (garder(proprietairesAutres_, QStringLiteral("Commande"), commande))
        commandesMenu_.insert(commande, std::move(action));
}

void RegistreApp::creationsRapides(Creations creations)
{
    creations_.push_back(std::move(creations));
}

void RegistreApp::regleRecherche(const QString &ressource, RegleRecherche regle)
{
    if (garder(proprietairesAutres_, QStringLiteral("Recherche"), ressource))
        reglesRecherche_.insert(ressource, std::move(regle));
}

void RegistreApp::service(const QString &nom, std::function<void()> demarrer)
{
    services_.push_back(Service{nom, std::move(demarrer)});
}

bool RegistreApp::enregistre(NomEcran ecran) const
{
    return ecransRoute_.contains(ecran) || ecransAdmin_.contains(ecran);
}

QString RegistreApp::featureDe(NomEcran ecran) const
{
    return proprietairesEcrans_.value(QStringLiteral("Écran:") + ecran.texte());
}

}  // namespace brivo
