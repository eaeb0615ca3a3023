// The business status table: what the service's status values mean to the user.

#include "design/components/brivo_detail_helpers.h"

namespace brivo {

namespace {

using T = BrivoTone;

struct Row {
    const char *domain;
    const char *value;
    const char *label;
    BrivoTone tone;
    const char *explanation;
};

// clang-format off
const Row kRows[] = {
    {"billing.devis", "brouillon", "À envoyer", T::Neutral, "Pas encore envoyé au client : tu peux encore le modifier."},
    {"billing.devis", "envoye", "En attente de réponse", T::Primary, "Ton client l’a reçu et peut l’accepter en ligne."},
    {"billing.devis", "accepte", "Accepté", T::Success, "Ton client a dit oui : il reste à le facturer."},
    {"billing.devis", "refuse", "Refusé", T::Danger, "Ton client a dit non. Tu peux lui proposer une nouvelle version."},
    {"billing.devis", "expire", "Expiré", T::Warning, "La date de validité est passée sans réponse."},
    {"billing.devis", "remplace", "Remplacé", T::Neutral, "Une version plus récente existe : c’est elle qui compte."},
    {"billing.facture", "brouillon", "Brouillon", T::Neutral, "Pas encore émise : elle n’a pas de numéro et se modifie encore."},
    {"billing.facture", "en_attente", "À encaisser", T::Primary, "Émise, pas encore payée : l’échéance n’est pas passée."},
    {"billing.facture", "en_retard", "En retard", T::Danger, "L’échéance est passée et le paiement n’est pas arrivé."},
    {"billing.facture", "payee", "Payée", T::Success, "Le paiement est enregistré."},
    {"billing.facture", "avoir", "Annulée par avoir", T::Neutral, "Un avoir l’a annulée : plus rien n’est dû."},
    {"billing.facture", "annulee", "Annulée", T::Neutral, "Annulée avant l’arrivée des avoirs : plus rien n’est dû."},
    {"feedback.demande", "new", "Nouvelle", T::Primary, "Personne ne l’a encore prise en charge."},
    {"feedback.demande", "in_progress", "En cours", T::Warning, "Quelqu’un s’en occupe en ce moment."},
    {"feedback.demande", "closed", "Fermée", T::Neutral, "La demande est traitée : rien à faire de plus."},
    {"signature.demande", "draft", "Brouillon", T::Neutral, "Pas encore envoyée : tu peux encore ajouter des signataires."},
    {"signature.demande", "sent", "Envoyée", T::Primary, "Les signataires l’ont reçue et peuvent signer."},
    {"signature.demande", "partially_signed", "Signée en partie", T::Warning, "Une partie des signataires a signé, on attend les autres."},
    {"signature.demande", "completed", "Signée", T::Success, "Tout le monde a signé : le document fait foi."},
    {"signature.demande", "expired", "Expirée", T::Warning, "Le délai est passé avant que tout le monde signe."},
    {"signature.demande", "cancelled", "Annulée", T::Neutral, "Tu as annulé la demande : plus personne ne peut signer."},
    {"inventory.ordre", "draft", "Brouillon", T::Neutral, "Pas encore planifié : tu peux changer les quantités."},
    {"inventory.ordre", "planned", "Planifié", T::Primary, "La fabrication est prévue, les composants sont réservés."},
    {"inventory.ordre", "in_progress", "En fabrication", T::Warning, "L’atelier y travaille en ce moment."},
    {"inventory.ordre", "done", "Terminé", T::Success, "Les produits finis sont entrés en stock."},
    {"inventory.ordre", "closed", "Clôturé", T::Neutral, "L’ordre est archivé : plus rien ne bouge."},
    {"inventory.ordre", "cancelled", "Annulé", T::Neutral, "Tu as annulé l’ordre : les composants sont libérés."},
    {"orders.commande", "a_encaisser", "À encaisser", T::Warning, "Le paiement n’est pas encore arrivé."},
    {"orders.commande", "paiement_echoue", "Paiement échoué", T::Danger, "Le paiement a été refusé : ton client doit réessayer."},
    {"orders.commande", "a_preparer", "À préparer", T::Primary, "Payée : il reste à préparer le colis."},
    {"orders.commande", "prete", "Prête", T::Primary, "Le colis est prêt à partir."},
    {"orders.commande", "en_route", "En route", T::Primary, "Le transporteur a pris le colis."},
    {"orders.commande", "probleme", "Problème", T::Danger, "Quelque chose bloque la livraison : regarde le suivi."},
    {"orders.commande", "livree", "Livrée", T::Success, "Ton client a reçu sa commande."},
    {"orders.commande", "prete_retrait", "Prête au retrait", T::Primary, "Ton client peut venir la chercher."},
    {"orders.commande", "retiree", "Retirée", T::Success, "Ton client est venu chercher sa commande."},
    {"orders.commande", "annulee", "Annulée", T::Neutral, "La commande est annulée : rien à expédier."},
    {"orders.commande", "remboursee", "Remboursée", T::Neutral, "Ton client a été remboursé."},
    {"orders.preparation", "pending", "En attente", T::Warning, "La préparation n’a pas commencé."},
    {"orders.preparation", "preparing", "En préparation", T::Primary, "Quelqu’un prépare le colis."},
    {"orders.preparation", "shipped", "Expédiée", T::Primary, "Le colis est parti chez le transporteur."},
    {"orders.preparation", "delivered", "Livrée", T::Success, "Le colis est arrivé chez ton client."},
    {"orders.preparation", "cancelled", "Annulée", T::Neutral, "La préparation est annulée."},
    {"orders.preparation", "refunded", "Remboursée", T::Neutral, "Ton client a été remboursé."},
    {"orders.preparation", "ready_for_pickup", "Prête au retrait", T::Primary, "Le colis attend ton client au point de retrait."},
    {"orders.preparation", "picked_up", "Retirée", T::Success, "Ton client a récupéré son colis."},
    {"mailer.campagne", "draft", "Brouillon", T::Neutral, "Pas encore envoyée : tu peux encore la modifier."},
    {"mailer.campagne", "scheduled", "Programmée", T::Primary, "Elle partira toute seule à l’heure prévue."},
    {"mailer.campagne", "sending", "Envoi en cours", T::Warning, "Les e-mails partent en ce moment."},
    {"mailer.campagne", "sent", "Envoyée", T::Success, "Tous les e-mails sont partis."},
    {"mailer.campagne", "failed", "Échec", T::Danger, "L’envoi n’a pas abouti : regarde le détail pour réessayer."},
    {"mailer.campagne", "cancelled", "Annulée", T::Neutral, "Tu as arrêté la campagne avant son envoi."},
    {"reseaux.post", "brouillon", "Brouillon", T::Neutral, "Pas encore proposé : tu peux encore le retoucher."},
    {"reseaux.post", "a_valider", "À valider", T::Warning, "Il attend l’accord d’un responsable avant de partir."},
    {"reseaux.post", "programme", "Programmé", T::Primary, "Il sera publié tout seul à l’heure prévue."},
    {"reseaux.post", "publication", "Publication en cours", T::Primary, "Il part en ce moment sur tes réseaux."},
    {"reseaux.post", "publie", "Publié", T::Success, "Il est en ligne sur tes réseaux."},
    {"reseaux.post", "echec", "Échec", T::Danger, "La publication n’a pas abouti : vérifie la connexion du réseau."},
    {"crm.affaire", "ouverte", "En cours", T::Primary, "L’affaire avance : pense à la prochaine action."},
    {"crm.affaire", "gagnee", "Gagnée", T::Success, "Ton client a signé : bravo."},
    {"crm.affaire", "perdue", "Perdue", T::Danger, "L’affaire ne s’est pas faite : note pourquoi pour la suite."},
    {"crm.contact", "prospect", "Prospect", T::Primary, "Tu n’as pas encore travaillé avec lui."},
    {"crm.contact", "client", "Client", T::Success, "Il t’a déjà acheté quelque chose."},
    {"crm.contact", "partenaire", "Partenaire", T::Primary, "Vous travaillez ensemble sur des projets."},
    {"crm.contact", "fournisseur", "Fournisseur", T::Neutral, "C’est toi qui lui achètes."},
    {"crm.contact", "ancien_client", "Ancien client", T::Warning, "Il n’a rien commandé depuis longtemps."},
    {"crm.contact", "autre", "Autre", T::Neutral, "Un contact qui n’entre dans aucune case."},
    {"crm.prospect", "nouveau", "Nouveau", T::Primary, "Personne ne l’a encore contacté."},
    {"crm.prospect", "contacte", "Contacté", T::Warning, "Tu as pris contact, on attend sa réponse."},
    {"crm.prospect", "qualifie", "Qualifié", T::Success, "Il a un vrai besoin : propose-lui une offre."},
    {"crm.prospect", "disqualifie", "Écarté", T::Neutral, "Pas de besoin pour l’instant : inutile d’insister."},
    {"crm.prospect", "converti", "Converti", T::Success, "Il est devenu client."},
    {"atelier3d.projet", "brouillon", "Brouillon", T::Neutral, "Le projet n’est pas encore lancé."},
    {"atelier3d.projet", "travail", "En travail", T::Primary, "L’atelier prépare ton modèle."},
    {"atelier3d.projet", "questions", "Questions", T::Warning, "L’atelier a besoin de précisions de ta part."},
    {"atelier3d.projet", "conforme", "Conforme", T::Success, "Le modèle est vérifié et prêt à imprimer."},
    {"atelier3d.projet", "a_corriger", "À corriger", T::Warning, "Le modèle a des défauts à reprendre."},
    {"atelier3d.projet", "echec", "Échec", T::Danger, "Le modèle n’a pas pu être préparé."},
    {"equipe.membre", "actif", "Actif", T::Success, "Il a accès aux modules qu’on lui a ouverts."},
    {"equipe.membre", "responsable", "Responsable", T::Primary, "Il gère l’équipe et ses accès."},
    {"equipe.membre", "desactive", "Désactivé", T::Neutral, "Il ne peut plus se connecter à l’espace."},
};
// clang-format on

StatutMetier toStatut(const Row &r)
{
    return {QString::fromUtf8(r.value), QString::fromUtf8(r.label), r.tone,
            QString::fromUtf8(r.explanation)};
}

}  // namespace

StatutMetier statutMetier(const QString &domain, const std::optional<Json> &value)
{
    const QString text = value && !value->is_null() ? asText(*value) : QString();
    for (const Row &r : kRows)
        if (domain == QLatin1String(r.domain) && text == QString::fromUtf8(r.value))
            return toStatut(r);
    return {text, text, BrivoTone::Neutral, QString()};
}

std::vector<StatutMetier> statutsMetier(const QString &domain)
{
    std::vector<StatutMetier> out;
    for (const Row &r : kRows)
        if (domain == QLatin1String(r.domain))
            out.push_back(toStatut(r));
    return out;
}

QStringList domainesMetier()
{
    QStringList out;
    for (const Row &r : kRows)
        if (!out.contains(QLatin1String(r.domain)))
            out << QString::fromLatin1(r.domain);
    return out;
}

}  // namespace brivo
