#pragma once

#include <QDialog>

namespace brivo::runner {

// "À propos de Brivo DAV": the application's icon, name and version, modal to its window only.
class BoiteAPropos final : public QDialog {
    Q_OBJECT
public:
    static const QString kNom;

    explicit BoiteAPropos(QWidget *fenetre);

    // Opens the box over the window (one at a time) and returns at once.
    static BoiteAPropos *ouvrir(QWidget *fenetre);
};

}  // namespace brivo::runner
