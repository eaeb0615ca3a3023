#pragma once

// The in-memory scene of one board and its bridge to the board's collaborative document: the
// whole scene written as one value, and remote scenes merged element by element by version,
// keeping local edits that the document does not hold yet.

#include <QByteArray>
#include <QPointer>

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
class YEcrituresMap;
}  // namespace brivo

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
    std::map<std::string, Trace, std::less<>> ecrits;
    std::map<std::string, Trace, std::less<>> supprimes;
    std::set<std::string, std::less<>> modifies;
    bool appStateModifie = false;
    bool fichiersModifies = false;
    bool suppressionsAEcrire = false;
    // The last value written, as encoded for the document (compared byte for byte).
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

private:
    // A remote element for the merge: its map, and the element owning it when there is one
    // (else the map is copied only when the merge takes it).
    struct Distant {
        const Json *carte = nullptr;
        CarteElement propre;
    };

    // The value "scene"/"data" as read last, merged again as it is while the document shows
    // no new write of it.
    struct Lu {
        QPointer<YDoc> document;
        // State of the document when read; empty: the next read is a whole one.
        QByteArray vecteur;
        // Entries of the root "scene" then.
        std::size_t taille = 0;
        Json blob;
    };

    // Brings lu_ up to the document; false when it holds no map "scene"/"data".
    bool relire(YDoc &document);
    YEcrituresMap encoderBlob();
    bool fusionnerBlob(const Json &blob);
    bool fusionnerDistants(const std::vector<Distant> &distants, const Json &fichiersDistants,
                           Json appStateDistant);

    Lu lu_;
};

}  // namespace brivo::draw
