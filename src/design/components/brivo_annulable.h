#pragma once

#include "core/annulation/brivo_annulation.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

namespace brivo {

// Runs an action that can be undone: registers its inverse in the undo registry and shows a
// success toast with "Annuler" for 6 s.
class BrivoAnnulable final {
public:
    static inline const QString kEchecAction = QStringLiteral("L’action n’a pas abouti.");
    static inline const QString kEchecAnnulation = QStringLiteral("Impossible d’annuler.");
    static inline const QString kAnnuler = QStringLiteral("Annuler");

    // True when the action succeeded (also when context is gone and no toast was shown).
    // A failure shows an error toast over context and registers nothing.
    static QCoro::Task<bool> executer(QWidget *context, GesteAnnulable::Action annuler,
                                      GesteAnnulable::Action action, QString libelle,
                                      QString messageSucces);

private:
    static QCoro::Task<> annulerDepuisToast(Geste geste, QPointer<QWidget> overlay);
};

}  // namespace brivo
