#pragma once

#include "core/json/brivo_json.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace brivo {

struct EtapeVisite {
    QString ancre, titre, texte;
};

struct VisiteDef {
    QString cle;
    std::vector<EtapeVisite> etapes;
};

// Guided tours: the catalogue of the server ("/api/v1/visites/") and what each user has seen,
// kept in the preferences store per server and user. Tours are opt-in: one plays only after
// `revoir`. A failing store counts as "seen" (no tour) and as "no" for the see-again flag.
class VisitesGuidees final {
public:
    static inline const QString kChemin = QStringLiteral("/api/v1/visites/");
    static inline const QString kPrefixe = QStringLiteral("brivo_visite_vue_");

    static VisitesGuidees &instance();

    // False in a run without a user (automated runs of the screens): tours and tips do nothing.
    [[nodiscard]] static bool actives();
    static void setActives(bool actives);

    // Server id (or "local") with characters outside A-Z a-z 0-9 _ . - replaced by "_", "|",
    // the user's id; none while nobody is signed in.
    [[nodiscard]] static std::optional<QString> _porteeEtat();
    // Server id (or "local"), "_", user id, "_", workspace header value (empty when none).
    [[nodiscard]] static std::optional<QString> _porteeCatalogueCourante();

    [[nodiscard]] bool dejaVue(const QString &cle) const;
    void marquerVue(const QString &cle);
    [[nodiscard]] bool revoirDemande() const;
    int reinitialiser();
    int revoir();

    // The catalogue of the current scope, loaded once per scope; a failed or empty load is
    // not kept, so the next call asks again.
    QCoro::Task<std::map<QString, VisiteDef>> catalogue();
    // Reads a catalogue answer: definitions with a key and steps only.
    [[nodiscard]] static std::map<QString, VisiteDef> lireCatalogue(const Json &json);

    // One tour on screen at a time.
    bool enCours = false;

    // Forgets the cached catalogue (tests).
    void reset();

private:
    VisitesGuidees() = default;
    struct Cache {
        QString portee;
        std::optional<std::map<QString, VisiteDef>> valeur;
    };
    Cache cache_;
};

}  // namespace brivo
