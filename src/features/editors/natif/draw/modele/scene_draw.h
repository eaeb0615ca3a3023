#pragma once

// The in-memory scene of one board and its bridge to the board's collaborative document: one
// entry of the map root "scene" per element ("element:<id>") and per file ("file:<id>"), the
// settings under "appState" and "format" = 2; only changed entries are written, and a remote
// change is read and merged element by element, by version, keeping local edits that the
// document does not hold yet. Documents holding the whole scene as one value ("scene"/"data")
// or in the older roots are read, and moved to entries at the first write.

#include <QByteArray>
#include <QPointer>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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
    // Elements deleted here whose entries are still to be removed from the document.
    std::set<std::string> aRetirer;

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

    // Keys of the map root "scene".
    static constexpr const char *kFormat = "format";
    static constexpr std::int64_t kFormatEntrees = 2;
    static std::string cleElement(std::string_view id) { return "element:" + std::string(id); }
    static std::string cleFichier(std::string_view id) { return "file:" + std::string(id); }

private:
    // What this scene knows of the document it reads and writes, in the layout by entries.
    struct EtatDocument {
        QPointer<YDoc> document;
        bool parEntrees = false;
        // State read last; empty: the next read is a whole one.
        QByteArray vecteur;
        // Keys of the root, and the element maps, files and settings as the document holds
        // them (copies: local edits change the scene's maps in place).
        std::unordered_set<std::string> cles;
        std::unordered_map<std::string, Json> elements;
        std::unordered_map<std::string, Json> fichiers;
        Json appState = Json::object();
    };

    void lier(YDoc &document);
    bool recevoirEntrees(YDoc &document);
    bool ecrireEntrees(YDoc &document, const std::set<std::string> &enAttente, bool etat,
                       bool fichiers_);
    void appliquerAppState(const Json &duDocument);

    EtatDocument doc_;
    // Ids and versions of the elements of the last write's marks that were in the scene.
    std::vector<std::pair<std::string, std::int64_t>> enAttenteTrouves_;
};

}  // namespace brivo::draw
