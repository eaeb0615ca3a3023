#include "core/liaison/passages_arrivee.h"

namespace brivo {

namespace {

struct Passages {
    std::optional<QString> note;
    bool accueilEquipe = false;
    std::optional<QString> serveurAccueil;
};

Passages &passages()
{
    static Passages p;
    return p;
}

}  // namespace

void PassagesArrivee::setNoteSuiteGuidee(std::optional<QString> note)
{
    passages().note = std::move(note);
}

std::optional<QString> PassagesArrivee::prendreNoteSuiteGuidee()
{
    return std::exchange(passages().note, std::nullopt);
}

void PassagesArrivee::marquerAccueilEquipe(QString serverId)
{
    passages().accueilEquipe = true;
    passages().serveurAccueil = std::move(serverId);
}

bool PassagesArrivee::accueilEquipeEnAttente() { return passages().accueilEquipe; }

std::optional<QString> PassagesArrivee::serveurAccueilEquipe() { return passages().serveurAccueil; }

void PassagesArrivee::effacerAccueilEquipe()
{
    passages().accueilEquipe = false;
    passages().serveurAccueil.reset();
}

}  // namespace brivo
