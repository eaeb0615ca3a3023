#pragma once

#include "core/json/brivo_json.h"
#include "design/components/brivo_workspace_model.h"
#include "design/kit/image_distante.h"
#include "design/theme/brivo_color.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace brivo {

class BrivoPressable;

// A rounded square with initials (or "•") in the readable ink of its colour; the brand colour
// when the colour text does not parse. A logo, once loaded, covers the square.
class BrivoWorkspacePastille final : public QWidget {
    Q_OBJECT
public:
    BrivoWorkspacePastille(QString letters, std::optional<QString> color,
                           std::optional<QString> logo, double size, QWidget *parent = nullptr);
    [[nodiscard]] BrivoColor couleur() const;
    [[nodiscard]] QString lettres() const;
    [[nodiscard]] bool logoCharge() const { return logo_.chargee(); }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString letters_;
    std::optional<QString> color_;
    double size_;
    ImageDistante logo_;
};

// The square logo of a saved server (space): its logo image, else the initials of its first
// two words.
class BrivoEspaceLogo final : public QWidget {
    Q_OBJECT
public:
    BrivoEspaceLogo(QString name, std::optional<QString> logo, std::optional<QString> color,
                    double size, QWidget *parent = nullptr);
    [[nodiscard]] static QString initiales(const QString &name);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name_;
    std::optional<QString> color_;
    double size_;
    ImageDistante logo_;
};

// The project badge carried by a business object.
struct ProjetObjet {
    std::optional<std::int64_t> id;  // none: the whole company
    QString name;
    QString color;
    QString initials;
    QString logo_url;
};

class PastilleProjet final : public QWidget {
    Q_OBJECT
public:
    PastilleProjet(ProjetObjet badge, bool showName, double size, QWidget *parent = nullptr);
    [[nodiscard]] static QString initiales(const ProjetObjet &badge);
};

// Where the user works: the chip of the top bar (or its header form) and the company pill of
// page bars. Both show BrivoWorkspaceModel::instance(); a tap opens the project picker.
class BrivoWorkspaceSwitcher final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoWorkspaceSwitcher(bool large = false, QWidget *parent = nullptr);

    [[nodiscard]] static bool visible();
    [[nodiscard]] static QString libelle();
    // The semantic label of the chip (large false) or of the header form.
    [[nodiscard]] static QString libelleAccessible(bool large);
    // Opens the project picker: the installed selector hook, else a sheet of the workspaces.
    static QCoro::Task<void> ouvrir(QWidget *context);

    using Selecteur = std::function<QCoro::Task<void>(QWidget *)>;
    static void setSelecteur(Selecteur selecteur);
    // The device's saved servers (the space selector installs its own source).
    static void setEspaces(std::function<EspacesAppareilVue()> source);
    [[nodiscard]] static EspacesAppareilVue espaces();
    // Tells every switcher and pill that the saved servers changed.
    static void espacesModifies();

    [[nodiscard]] BrivoPressable *pressable() const { return pressable_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    bool large_;
    BrivoPressable *pressable_ = nullptr;
};

// The company pill: space logo, project mark and label in a small rounded pill.
class BrivoSocietePastille final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoSocietePastille(QWidget *parent = nullptr);
    [[nodiscard]] static QString libelleAccessible();
    [[nodiscard]] BrivoPressable *pressable() const { return pressable_; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    BrivoPressable *pressable_ = nullptr;
};

// "Pour quel projet ?" of creation forms at the company level: a choice of the workspaces or
// the company itself; takes no space at the workspace level.
class ChoixProjetChamp final : public QWidget {
    Q_OBJECT
public:
    ChoixProjetChamp(std::optional<std::int64_t> value,
                     std::function<void(std::optional<std::int64_t>)> onChanged,
                     QWidget *parent = nullptr);
    [[nodiscard]] static bool aPoser();
    // What a creation request sends for the project: nothing at the workspace level, else the
    // chosen id or "entreprise".
    [[nodiscard]] static std::optional<Json> poste(std::optional<std::int64_t> value);
};

}  // namespace brivo
