#pragma once

// The in-memory scene of one board and its bridge to the board's collaborative document: the
// whole scene written as one value, and remote scenes merged element by element by version,
// keeping local edits that the document does not hold yet.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/json/brivo_json.h"
#include "features/editors/natif/draw/modele/element_excalidraw.h"

namespace brivo {
class YDoc;
}

namespace brivo::draw {

struct ContenuScene {
    std::vector<ElementExcalidraw> elements;
    Json fichiers = Json::object();
    Json appState = Json::object();
};

class SceneDraw final {
public:
    // Local guard of written and deleted elements.
    static constexpr std::int64_t kGardeMs = 15000;

    struct Trace {
        std::int64_t le = 0;
        std::int64_t version = 1;
    };

    std::vector<ElementExcalidraw> elements;
    Json fichiers = Json::object();
    Json appState = Json::object();
    std::map<std::string, Trace> ecrits;
    std::map<std::string, Trace> supprimes;
    std::set<std::string> modifies;
    bool appStateModifie = false;
    bool fichiersModifies = false;
    bool suppressionsAEcrire = false;
    std::string dernierEcrit;

    static ContenuScene lireDoc(YDoc &document);
    // Reads a scene value ({elements, files, appState}) as lireDoc reads the document's.
    static ContenuScene lireBlob(const Json &blob);

    [[nodiscard]] Json blob() const;
    bool ecrire(YDoc &document);
    bool recevoir(YDoc &document);
    // The merge of recevoir over an already read scene.
    bool fusionner(ContenuScene distant);
    void reprendreEnAttente();
    [[nodiscard]] bool aEcrire() const;

    void ajouter(ElementExcalidraw element);
    void supprimer(const std::vector<std::string> &ids);
    void reordonner(const std::vector<std::string> &ids, bool jusquAuBout, bool avant);
    void modifie(ElementExcalidraw &element, bool incrementer = true);
    [[nodiscard]] std::optional<ElementExcalidraw> parId(const std::string &id) const;
    void changerFond(const std::string &couleur);
    void ajouterFichier(const std::string &id, Json entree);

    void _ordonnerSiInvalide();
    static void _ordonner(std::vector<ElementExcalidraw> &liste);
    [[nodiscard]] bool _gardeLocal(const ElementExcalidraw &local,
                                   const ElementExcalidraw &distant) const;
    void _purger(std::int64_t maintenant);
};

}  // namespace brivo::draw
