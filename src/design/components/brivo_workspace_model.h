#pragma once

// What the workspace switcher, the company pill and the project field of forms show: plain
// values that the app's services keep up to date, and the choice of a project handed back.

#include "core/storage/app_preferences.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace brivo {

// The device's saved servers as the switcher sees them, and the active one.
struct EspacesAppareilVue {
    QList<SavedServer> serveurs;
    std::optional<SavedServer> actif;
};

// A workspace (project) of the active server.
struct BrivoProjet {
    std::int64_t id = 0;
    QString name;
    QString initials;
    std::optional<QString> color;
    std::optional<QString> logoUrl;
    bool operator==(const BrivoProjet &) const = default;
};

// The workspaces of the active server and the current choice.
struct BrivoProjets {
    QList<BrivoProjet> liste;
    std::optional<BrivoProjet> courant;
    std::optional<std::int64_t> courantId;
    bool racine = false;      // working at the company level
    bool peutRacine = false;  // the company level may be chosen
    QString libelle;          // what the current choice is called
    QString nomGroupe;        // the company (group) name
    bool operator==(const BrivoProjets &) const = default;
};

class BrivoWorkspaceModel final : public QObject {
    Q_OBJECT
public:
    // The application's model, kept up to date by its services.
    static BrivoWorkspaceModel &instance();
    BrivoWorkspaceModel() = default;

    [[nodiscard]] const BrivoProjets &projets() const { return projets_; }
    // Emits changed when the value differs.
    void setProjets(BrivoProjets projets);

    [[nodiscard]] EspacesAppareilVue espaces() const;
    // Where the saved servers are read (none: the default source); emits changed.
    void setEspaces(std::function<EspacesAppareilVue()> source);
    void setEspacesParDefaut(std::function<EspacesAppareilVue()> source);
    // The saved servers or the active one changed; emits changed.
    void espacesModifies();

    // Chooses a workspace (none: the company level).
    using Choix = std::function<QCoro::Task<void>(std::optional<std::int64_t>)>;
    void setChoix(Choix choix) { choix_ = std::move(choix); }
    QCoro::Task<void> choisir(std::optional<std::int64_t> projet);

    // The address a company or project logo loads from (relative ones are the active
    // server's); as given when nothing resolves them.
    using AdresseLogo = std::function<QString(const std::optional<QString> &)>;
    void setAdresseLogo(AdresseLogo resolve) { adresseLogo_ = std::move(resolve); }
    [[nodiscard]] QString adresseLogo(const std::optional<QString> &address) const;

signals:
    void changed();

private:
    AdresseLogo adresseLogo_;
    BrivoProjets projets_;
    std::function<EspacesAppareilVue()> espaces_;
    std::function<EspacesAppareilVue()> espacesParDefaut_;
    Choix choix_;
};

}  // namespace brivo
