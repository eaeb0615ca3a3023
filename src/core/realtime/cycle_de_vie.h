#pragma once

// The application lifecycle as core services see it. The app shell feeds it from the
// toolkit's application state; tests drive it directly.

#include <QObject>

namespace brivo {

enum class EtatCycleDeVie { resumed, inactive, hidden, paused, detached };

class CycleDeVie final : public QObject {
    Q_OBJECT
public:
    static CycleDeVie &instance();
    void publier(EtatCycleDeVie etat) { emit changed(etat); }

signals:
    void changed(brivo::EtatCycleDeVie etat);

private:
    CycleDeVie() = default;
};

}  // namespace brivo
