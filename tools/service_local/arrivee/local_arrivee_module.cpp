// The stand-in's arrival module: linking, activation, invitations, onboarding, team welcome.

#include "arrivee/local_arrivee.h"
#include "core/json/brivo_json.h"

#include <QRandomGenerator>

namespace brivo::local {

namespace arrivee {

QString jetonAleatoire(int octets)
{
    QByteArray brut(octets, '\0');
    for (char &c : brut)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(
        brut.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

HttpResponse paire(int status, const TokenPair &t, Json plus)
{
    Json body{{"access", ss(t.access)}, {"refresh", ss(t.refresh)}};
    for (auto it = plus.begin(); it != plus.end(); ++it)
        body[it.key()] = it.value();
    return HttpResponse::json(status, body);
}

Json profilEquipe(std::int64_t id, const QString &email, const QString &prenom, const QString &nom)
{
    return {{"id", id},
            {"email", ss(email)},
            {"username", ss(email.section(QLatin1Char('@'), 0, 0))},
            {"first_name", ss(prenom)},
            {"last_name", ss(nom)},
            {"profile_photo_url", nullptr},
            {"is_staff", true},
            {"is_superuser", false},
            {"role_name", "Collaborateur"},
            {"staff_permissions", {{"crm", true}, {"visioconferences", true}}},
            {"dashboard_sections", Json::array()},
            {"design_theme", "doux"},
            {"theme_mode", "system"}};
}

Account nouveauCompte(Store &store, Json profil, const QString &motDePasse)
{
    std::int64_t id = 1;
    for (const Account &a : allAccounts(store))
        id = std::max(id, a.id() + 1);
    profil["id"] = id;
    Account a;
    a.profile = std::move(profil);
    a.passwordDigest = motDePasse.isEmpty() ? QString() : digestOfPassword(motDePasse);
    a.workspaceIds = {1};
    a.scope = QStringLiteral("workspace");
    a.current = 1;
    a.groupName = QStringLiteral("Groupe Durand & Fils");
    saveAccount(store, a);
    return a;
}

}  // namespace arrivee

BRIVO_STAND_IN_MODULE(arrivee)
{
    arrivee::ajouterLiaison(context);
    arrivee::ajouterActivation(context);
    arrivee::ajouterInvitations(context);
    arrivee::ajouterPremiersPas(context);
}

}  // namespace brivo::local
