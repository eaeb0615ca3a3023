#pragma once

// Values handed from one arrival screen to the next, for the life of the process only: the
// note the guided follow-up shows once, and the team welcome due on a saved server.

#include <QString>

#include <optional>

namespace brivo {

class PassagesArrivee final {
public:
    PassagesArrivee() = delete;

    static void setNoteSuiteGuidee(std::optional<QString> note);
    // The note, cleared as it is taken.
    static std::optional<QString> prendreNoteSuiteGuidee();

    static void marquerAccueilEquipe(QString serverId);
    [[nodiscard]] static bool accueilEquipeEnAttente();
    [[nodiscard]] static std::optional<QString> serveurAccueilEquipe();
    static void effacerAccueilEquipe();
};

}  // namespace brivo
