#pragma once

// Arrival of a person on a space: device linking (both devices), activation of a new
// account, invitations, the onboarding walkthrough and the team welcome. State lives in the
// store's documents.

#include "local_module_context.h"

namespace brivo::local::arrivee {

void ajouterLiaison(ModuleContext &ctx);
void ajouterActivation(ModuleContext &ctx);
void ajouterInvitations(ModuleContext &ctx);
void ajouterPremiersPas(ModuleContext &ctx);

// Shared by the routes of this module.
[[nodiscard]] QString jetonAleatoire(int octets);
[[nodiscard]] HttpResponse paire(int status, const TokenPair &t, Json plus = Json::object());
// A new account with the next free id.
Account nouveauCompte(Store &store, Json profil, const QString &motDePasse);
[[nodiscard]] Json profilEquipe(std::int64_t id, const QString &email, const QString &prenom,
                                const QString &nom);

}  // namespace brivo::local::arrivee
