// The glossary of business terms: key, short label, title and explanation. Data only.
#include "design/generated/termes_table.h"

namespace brivo {

const std::vector<DonneesTerme> &termes()
{
    static const std::vector<DonneesTerme> table{
        {"avoir", "Annuler ou corriger la facture", "Avoir", "Une facture émise ne se modifie plus : l'avoir est le document qui l'annule en tout ou en partie, et on en refait une juste si besoin."},
        {"acompte", "Paiement d’avance", "Acompte", "Une partie du prix que ton client paie avant le travail ; elle est déduite de la facture finale."},
        {"devis", "Proposition de prix", "Devis", "Le document qui annonce à ton client ce que tu feras et à quel prix ; une fois accepté, il t'engage tous les deux."},
        {"tva", "TVA", "Taxe sur la valeur ajoutée (TVA)", "L'impôt ajouté au prix hors taxes que tu encaisses pour l'État puis lui reverses."},
        {"tva_sur_debits", "TVA due à la facturation", "TVA sur les débits", "Option fiscale : pour tes prestations, tu dois la TVA dès que tu factures, et non quand ton client te paie ; elle doit être écrite sur la facture."},
        {"regime_tva", "Façon dont tu factures la TVA", "Régime de TVA", "Ta situation face à la TVA (normale, franchise, association…) : elle décide si tes factures en portent et quelle mention y figure."},
        {"franchise_en_base", "Sans TVA (petite entreprise)", "Franchise en base de TVA", "Sous un certain chiffre d'affaires, tu ne factures pas de TVA ; la mention « TVA non applicable, art. 293 B du CGI » le dit à ton client."},
        {"raison_sociale", "Nom officiel de l’entreprise", "Raison sociale", "Le nom sous lequel ton entreprise est déclarée, tel qu'il doit apparaître sur tes devis et factures."},
        {"siret", "Numéro de ton établissement", "SIRET", "Le numéro à 14 chiffres qui identifie ton établissement (le SIREN suivi de 5 chiffres) ; il est obligatoire sur tes factures."},
        {"siren", "Numéro de ton entreprise", "SIREN", "Le numéro à 9 chiffres qui identifie ton entreprise en France ; il sert notamment pour la facture électronique."},
        {"rcs", "Registre où ton entreprise est inscrite", "RCS (ou RM)", "Le registre du commerce (ou des métiers pour un artisan) où ton entreprise est immatriculée ; sa ville figure sur tes factures."},
        {"bic", "Code de ta banque", "BIC (ou SWIFT)", "Le code qui identifie ta banque dans le monde ; ton client en a besoin avec ton IBAN pour te payer par virement."},
        {"iban", "Numéro de ton compte", "IBAN", "Le numéro complet de ton compte bancaire ; il permet à tes clients de te payer par virement."},
        {"facture_electronique", "Facture électronique", "Facture électronique (Factur-X)", "Un PDF qui contient aussi les données de la facture lisibles par une machine ; c'est le format que la loi rend obligatoire entre entreprises."},
        {"numerotation", "Numéros des documents", "Numérotation", "Tes devis, factures et avoirs reçoivent des numéros qui se suivent sans trou, comme l'exige la loi ; une fois attribué, un numéro ne change plus."},
        {"pipeline", "Suivi de tes ventes", "Pipeline", "Les étapes par lesquelles passent tes ventes, du premier contact à la signature ; chaque affaire avance de colonne en colonne."},
        {"lead", "Contact à démarcher", "Lead", "Une personne ou une entreprise qui pourrait devenir ton client, mais à qui tu n'as encore rien vendu."},
        {"probabilite", "Chances de signer", "Probabilité", "Ton estimation, en pourcentage, que cette vente se conclue."},
        {"montant_pondere", "Montant estimé", "Montant pondéré", "Le montant d'une vente multiplié par ses chances de signer : ce que tu peux raisonnablement en attendre."},
        {"affaire", "Vente en cours", "Affaire", "Une vente que tu suis avec un client, de la première discussion jusqu'à la signature ou l'abandon."},
        {"nomenclature", "Liste des composants", "Nomenclature", "La liste de tout ce qu'il faut pour fabriquer un produit, avec les quantités de chaque pièce."},
        {"bom", "Liste des composants", "BOM (nomenclature)", "L'abréviation anglaise de la nomenclature : la liste des pièces et quantités qui composent un produit."},
        {"ordre_fabrication", "Fabrication lancée", "Ordre de fabrication", "La demande de fabriquer une quantité d'un produit ; il réserve les composants et suit le travail jusqu'au bout."},
        {"solder", "Clore pour de bon", "Solder", "Terminer un document même s'il reste une partie non livrée ou non payée ; ce reste n'est plus attendu."},
        {"rebut", "Pièces jetées", "Rebut", "Ce qui a été produit ou stocké mais ne peut pas servir (cassé, raté) ; on le sort du stock."},
        {"reservation_stock", "Stock mis de côté", "Réservation de stock", "Une quantité gardée pour une commande ou une fabrication ; elle n'est plus disponible pour le reste."},
        {"sku", "Référence de l’article", "SKU", "Le code unique que tu donnes à chaque article (et à chacune de ses variantes) pour le retrouver dans ton stock."},
        {"variante", "Version d’un article", "Variante", "Une déclinaison d'un même article, par exemple une taille ou une couleur, avec son propre stock."},
        {"seuil_alerte", "Stock minimum", "Seuil d’alerte", "En dessous de cette quantité, Brivo DAV te prévient qu'il est temps de racheter ou de refabriquer."},
        {"reassort", "Nouvel approvisionnement", "Réassort", "Le fait de remettre du stock d'un article qui s'épuise, en le rachetant ou en le fabriquant."},
        {"chiffrement", "Protection des données", "Chiffrement", "Tes données sont transformées pour que seules les personnes qui ont la clé puissent les lire, même pas nous."},
        {"cle_chiffrement", "Ta clé secrète", "Clé de chiffrement", "Le secret qui ouvre tes données chiffrées ; si tu la perds, personne ne peut les récupérer à ta place."},
        {"code_secours", "Code de dépannage", "Code de secours", "Un code à garder en lieu sûr qui te permet de retrouver l'accès si tu perds ton mot de passe ou ton appareil."},
        {"credit_ia", "Unité d’usage de l’IA", "Crédit IA", "L'unité qui mesure ce que consomme Brivo IA ; ton offre en inclut chaque mois, et tu peux en racheter."},
        {"agent_ia", "Assistant qui agit pour toi", "Agent IA", "Un assistant qui peut faire des tâches à ta place dans Brivo DAV (créer, ranger, relancer), en te demandant ton accord."},
        {"role", "Ensemble de droits", "Rôle", "Un groupe de permissions que tu donnes à un membre, pour décider d'un coup ce qu'il peut voir et faire."},
        {"permission", "Droit d’accès", "Permission", "Ce qu'une personne a le droit de voir ou de faire dans une application ; les rôles en regroupent plusieurs."},
        {"projet", "Projet", "Projet (espace de travail)", "Une partie séparée de ton entreprise (une filiale, une marque…) avec ses données, ses applications et ses membres."},
        {"entreprise", "Entreprise", "Entreprise (vue d’ensemble)", "La vue qui rassemble tous tes projets : on y règle ce qui vaut pour tout le monde."},
        {"webhook", "Message automatique vers un autre service", "Webhook", "Une adresse que Brivo DAV appelle quand quelque chose se passe, pour prévenir un autre logiciel aussitôt."},
        {"automatisation", "Tâche qui se fait toute seule", "Automatisation", "Une règle qui fait une action à ta place quand un évènement arrive, par exemple envoyer un e-mail à la signature."},
        {"declencheur", "Ce qui lance l’automatisation", "Déclencheur", "L'évènement qui met une automatisation en route : une date, un changement, un nouveau document."},
        {"etiquette", "Mot-clé de classement", "Étiquette (tag)", "Un mot que tu poses sur des éléments pour les regrouper et les retrouver plus vite."},
        {"sous_tache", "Petites étapes d’une tâche", "Sous-tâches (checklist)", "Une liste de petites étapes à cocher à l'intérieur d'une tâche, pour ne rien oublier."},
        {"planning", "Vue dans le temps", "Planning (Gantt)", "Tes tâches posées sur un calendrier sous forme de barres, pour voir ce qui se suit et ce qui se chevauche."},
        {"corbeille", "Corbeille", "Corbeille", "Ce que tu as supprimé y reste 30 jours, le temps de le récupérer, puis s'efface pour de bon."},
        {"depot", "Dossier de code", "Dépôt (repository)", "L'endroit où est rangé le code d'un projet avec tout son historique de modifications."},
        {"prefixe_adresse", "Début de l’adresse", "Préfixe d’adresse", "La partie placée avant le reste d'une adresse, pour ranger plusieurs pages ou services sous un même chemin."},
        {"push", "Notification sur l’appareil", "Push", "Une alerte envoyée directement sur ton téléphone ou ton ordinateur, même quand l'application est fermée."},
        {"campagne_utm", "Nom de la campagne", "Campagne (utm_campaign)", "Un nom ajouté aux liens de ta boutique : les ventes faites après un clic sont rangées sous ce nom dans tes statistiques."},
    };
    return table;
}

}  // namespace brivo
