#pragma once

// The five intents of the application on this desktop: command-line entries (and the actions
// of the desktop file) that hand App an action link, and "--consulter", which answers from the
// home snapshot without opening the application.
//
//     Runner --creer devis [--texte "…"]      Runner --sivane "question"
//     Runner --message "Léa" [--texte "…"]    Runner --ouvrir stock [--produit "…"]
//     Runner --consulter journee|rendezvous|impayees|stock

#include "runner/brivo_instantane.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace brivo::runner {

enum class ElementAConsulter { journee, rendezvous, impayees, stock };

class ReponsesBrivo final {
public:
    ReponsesBrivo() = delete;
    [[nodiscard]] static QString reponse(ElementAConsulter quoi,
                                         const std::optional<BrivoInstantane> &instantane,
                                         const QDateTime &maintenant);
};

class IntentsBrivo final {
public:
    IntentsBrivo() = delete;
    static inline const QStringList kACreer = {"devis", "facture", "tache", "evenement", "client"};
    static inline const QStringList kAConsulter = {"journee", "rendezvous", "impayees", "stock"};

    struct Demande {
        std::optional<QUrl> lien;                    // a link intent
        std::optional<ElementAConsulter> consulter;  // the spoken answer
        bool erreur = false;                         // an entry with a missing or unknown value
    };
    // Reads the intent entries of a command line; none when there is none.
    [[nodiscard]] static std::optional<Demande> lire(const QStringList &arguments);
};

}  // namespace brivo::runner
