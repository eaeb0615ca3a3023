#pragma once

// The card of one saved space: its logo, name, address, last use and unread count, a chip per
// project (and one for the company level), and, with several spaces, the handle that moves it.
// Alt+Up and Alt+Down move it from the keyboard; Return opens it; the menu key, a right click
// or a long press open its actions.

#include "core/espaces/resumes_espaces.h"
#include "features/setup/espaces/bascule_espace.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace brivo {
class BrivoButton;
class BrivoListRow;
}  // namespace brivo

namespace brivo::setup {

class CarteEspace final : public QWidget {
    Q_OBJECT
public:
    struct Options {
        SavedServer serveur;
        std::optional<ResumeEspace> resume;
        std::optional<QDateTime> utilise;
        bool courant = false;
        bool poignee = false;
        std::function<void(std::optional<ChoixProjet>)> ouvrir;
        std::function<void()> menu;
        // The handle was let go dy pixels below (negative: above) where it was taken.
        std::function<void(int dy)> glisser;
        // One place up (-1) or down (+1).
        std::function<void(int sens)> deplacer;
    };
    explicit CarteEspace(Options options, QWidget *parent = nullptr);

    // The chips in order: the company level first when the user may work there.
    [[nodiscard]] const QList<BrivoButton *> &puces() const { return puces_; }
    [[nodiscard]] QList<ChoixProjet> choix() const { return choix_; }
    [[nodiscard]] QWidget *poignee() const { return poignee_; }
    [[nodiscard]] BrivoListRow *ligne() const { return ligne_; }
    [[nodiscard]] const SavedServer &serveur() const { return o_.serveur; }

    // The subtitle: host, then the last use and the unread count when known.
    [[nodiscard]] static QString sousTitre(const SavedServer &serveur,
                                           const std::optional<QDateTime> &utilise);
    // The projects a card offers: the company level (when allowed) then each project.
    [[nodiscard]] static QList<ChoixProjet> projetsDe(const ResumeEspace &resume);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    Options o_;
    BrivoListRow *ligne_ = nullptr;
    QWidget *poignee_ = nullptr;
    QList<BrivoButton *> puces_;
    QList<ChoixProjet> choix_;
};

}  // namespace brivo::setup
