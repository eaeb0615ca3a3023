#pragma once

// The widgets of batch selection over a SelectionLot: the button that enters and leaves
// selection mode, the row wrapper with its check mark, and the bottom bar that counts the
// checked rows, checks all visible rows and runs the batch actions.

#include "core/selection/selection_lot.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

class QHBoxLayout;

namespace brivo {

class BrivoButton;
class BrivoTextLabel;

// Plays the selection cue on every SelectionLot::indiceSelection; connects once per lot.
void relierHaptiqueSelection(SelectionLot *lot);

// "Sélectionner" / "Terminé".
class SelectionLotBouton final : public QWidget {
    Q_OBJECT
public:
    explicit SelectionLotBouton(SelectionLot *lot, QWidget *parent = nullptr);
    [[nodiscard]] BrivoButton *bouton() const { return bouton_; }

private:
    void appliquer();

    QPointer<SelectionLot> lot_;
    BrivoButton *bouton_;
};

// A list row that shows a check mark and toggles its id in selection mode. The builder
// receives the callback that starts selection mode with this row (empty in selection mode,
// when the content is shown inert) and returns the row's normal content.
class SelectionLotLigne final : public QWidget {
    Q_OBJECT
public:
    using Constructeur = std::function<QWidget *(std::function<void()> demarrer)>;

    SelectionLotLigne(SelectionLot *lot, qint64 id, QString libelle, Constructeur constructeur,
                      QWidget *parent = nullptr);

    [[nodiscard]] qint64 id() const { return id_; }
    [[nodiscard]] const QString &libelle() const { return libelle_; }
    [[nodiscard]] QWidget *contenu() const { return contenu_; }
    [[nodiscard]] bool modeSelection() const { return lot_ && lot_->modeSelection(); }
    [[nodiscard]] bool coche() const { return lot_ && lot_->contient(id_); }
    // What the row's accessibility actions do: toggle in selection mode, else start it.
    void basculer();
    void demarrer();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void appliquer();

    QPointer<SelectionLot> lot_;
    qint64 id_;
    QString libelle_;
    Constructeur constructeur_;
    QHBoxLayout *ligne_;
    QWidget *marque_;
    QWidget *contenu_ = nullptr;
    bool construitEnSelection_ = false;
};

struct SelectionLotAction {
    QString libelle;
    QString icone;  // key of the icon table, may be empty
    SelectionLotBarreEtat::Action action;
};

// The bottom bar of selection mode: nothing outside it.
class SelectionLotBarre final : public QWidget {
    Q_OBJECT
public:
    using Visibles = std::function<QList<qint64>()>;

    SelectionLotBarre(SelectionLot *lot, QString singulier, QString pluriel,
                      std::vector<SelectionLotAction> actions, Visibles visibles,
                      QWidget *parent = nullptr);

    [[nodiscard]] SelectionLotBarreEtat &etat() { return *etat_; }
    [[nodiscard]] QString texteCompte() const;
    [[nodiscard]] BrivoButton *boutonCocher() const { return cocher_; }
    [[nodiscard]] const std::vector<BrivoButton *> &boutonsActions() const { return boutons_; }
    // The bottom inset the application shell reserves (added to the bottom padding).
    void setEncartBas(int encart);
    // Re-reads the visible ids (the screen calls it when its list changes).
    void rafraichir() { appliquer(); }
    // Runs one action with the selected ids; a failure is passed on.
    QCoro::Task<> lancer(int index);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void appliquer();

    QPointer<SelectionLot> lot_;
    SelectionLotBarreEtat *etat_;
    QString singulier_, pluriel_;
    std::vector<SelectionLotAction> actions_;
    Visibles visibles_;
    int encartBas_ = 0;
    BrivoTextLabel *compte_;
    BrivoButton *cocher_;
    std::vector<BrivoButton *> boutons_;
};

}  // namespace brivo
