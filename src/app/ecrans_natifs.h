#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/json/brivo_json.h"
#include "core/session/user_model.h"
#include "features/contrat/chemin_admin.h"
#include "features/contrat/ecran_cible.h"
#include "features/contrat/ecran_natif.h"

class QWidget;

namespace brivo {

// Admin paths to native screens: the first entry that applies wins; order alone decides.
class EcransNatifs final {
public:
    using FournisseurSaas = std::function<std::vector<EcranNatif>()>;

    // The whole table, built on first use.
    [[nodiscard]] static const std::vector<EcranNatif> &table();
    // Index in table() of the entry that opens the path for the user, or none.
    [[nodiscard]] static std::optional<std::size_t> entreePour(const QString &texte,
                                                               const UserModel &user);
    [[nodiscard]] static std::optional<EcranCible> pour(const QString &texte,
                                                        const UserModel &user);
    [[nodiscard]] static bool connait(const QString &texte, const UserModel &user);
    // Superuser, or the permission "kanban".
    [[nodiscard]] static bool perm(const UserModel &user);

    // The operator console's block, read once when the table is built (set it before).
    static void setFournisseurSaas(FournisseurSaas fournisseur);
    // Rows of this module's own table, in order (the operator block excluded).
    [[nodiscard]] static std::vector<EcranNatif> entreesPropres();
    // Position of the operator block: after this many own rows.
    static constexpr std::size_t kAvantSaas = 25;
    // Rebuilds the table on next use (tests that change the operator block).
    static void oublierTable();

    // Widgets: how to build each screen from its arguments, filled from the features'
    // registrations (RegistreApp::ecranAdmin).
    using Fabrique = std::function<QWidget *(const EcranCible &, const UserModel &)>;
    static void inscrireFabrique(const QString &ecran, Fabrique fabrique);
    static void retirerFabrique(const QString &ecran);
    // The screen for the path, or nullptr when none applies or its feature is not registered.
    // A screen registered only for routes is built through its route when the path gives it no
    // arguments.
    [[nodiscard]] static QWidget *construire(const QString &texte, const UserModel &user);
};

}  // namespace brivo
