#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include <functional>
#include <vector>

namespace brivo {

class WindowRoot;

// One step of the start-up: a name (for the log and tests) and its work, awaited before the
// next step starts.
struct EtapeDemarrage {
    QString nom;
    std::function<QCoro::Task<void>()> executer;
};

// The start-up of the application: the process-wide services in their fixed order, then the
// root application in the window root, then what follows it.
class SequenceDemarrage final {
public:
    SequenceDemarrage() = delete;

    static inline const QString kMoteurIndisponible =
        QStringLiteral("Moteur des éditeurs indisponible : ");

    // The real steps, in order, for the given window root.
    [[nodiscard]] static std::vector<EtapeDemarrage> etapes(WindowRoot *racine);
    // Runs the steps in order, each awaited. An error that escapes a step ends the sequence
    // there: it is reported and the later steps do not run.
    static QCoro::Task<void> executer(std::vector<EtapeDemarrage> etapes);

    // Loads the document engine (the engine's own loader unless a test replaced it).
    static std::function<QCoro::Task<void>()> &chargerMoteur();

    // Installs the app theme from the saved appearance, the system and its contrast setting,
    // and follows their changes.
    static void installerTheme();
};

}  // namespace brivo
