#pragma once

// Batch selection of list rows (integer ids): the selection state a list screen owns, and the
// state of its bottom bar (count text, check-all button, running one batch action).

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

class SelectionLot final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    [[nodiscard]] bool modeSelection() const { return mode_; }
    // Enters selection mode, with this row selected when an id is given.
    void ouvrir(std::optional<qint64> id = std::nullopt);
    // Leaves selection mode and forgets the selection.
    void fermer();
    void basculer(qint64 id);
    [[nodiscard]] bool contient(qint64 id) const { return ids_.contains(id); }
    [[nodiscard]] int nombre() const { return int(ids_.size()); }
    // In the order of selection.
    [[nodiscard]] const QList<qint64> &ids() const { return ids_; }
    void toutes(const QList<qint64> &ids);
    // Empties the selection; selection mode stays on.
    void aucune();

signals:
    void changed();
    // The selection cue (a haptic tick where the platform has one).
    void indiceSelection();

private:
    bool mode_ = false;
    QList<qint64> ids_;
};

inline const QString kAucuneLigneCochee = QStringLiteral("Aucune ligne cochée");
inline const QString kToutCocher = QStringLiteral("Tout cocher");
inline const QString kToutDecocher = QStringLiteral("Tout décocher");
inline const QString kSelectionner = QStringLiteral("Sélectionner");
inline const QString kTermine = QStringLiteral("Terminé");
inline const QString kCocheAuMoinsUneLigne =
    QStringLiteral("Coche au moins une ligne avant de choisir une action.");

// "1 facture cochée", "2 factures cochées", "Aucune ligne cochée".
[[nodiscard]] QString texteCompteSelection(int nombre, const QString &singulier,
                                           const QString &pluriel);

// The bar's state besides the selection: its check-all button and the running action.
class SelectionLotBarreEtat final : public QObject {
    Q_OBJECT
public:
    using Action = std::function<QCoro::Task<>(QList<qint64>)>;

    explicit SelectionLotBarreEtat(SelectionLot *lot, QObject *parent = nullptr);

    // "Tout décocher" when every visible id (at least one) is selected, else "Tout cocher".
    [[nodiscard]] QString libelleCocher(const QList<qint64> &visibles) const;
    [[nodiscard]] static bool cocherActif(const QList<qint64> &visibles)
    {
        return !visibles.isEmpty();
    }
    // Checks all visible rows, or empties the whole selection (hidden rows included).
    void cocher(const QList<qint64> &visibles);
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] bool actionsActives() const { return !occupe_ && lot_->nombre() > 0; }

    // Runs one batch action with the selected ids; warns when none is selected. The
    // selection is left as it is; a failure is passed on.
    QCoro::Task<> lancer(Action action);

signals:
    void changed();
    void avertissement(const QString &texte);

private:
    SelectionLot *lot_;
    bool occupe_ = false;
};

}  // namespace brivo
