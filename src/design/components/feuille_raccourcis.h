#pragma once

#include "design/kit/brivo_raccourcis.h"

#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <vector>

namespace brivo {

// The "Raccourcis clavier" sheet: the shortcuts of the screens in front, then the ones that
// work everywhere, grouped under headings.
class FeuilleRaccourcis final {
public:
    struct Groupe {
        QString nom;
        std::vector<RaccourciEcran> entrees;
    };
    struct Contenu {
        bool note = false;  // the screen has no shortcut of its own
        std::vector<Groupe> groupes;
    };

    // What the sheet lists now (computed once when it opens).
    [[nodiscard]] static Contenu contenu();
    // Completes when the sheet has closed; at once when one is already open.
    static QCoro::Task<void> ouvrir(QWidget *context);
    [[nodiscard]] static bool ouverte();

    static const QString kTitre;
    [[nodiscard]] static QString note();
};

}  // namespace brivo
