#pragma once

#include "core/services/clock.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace brivo {

class BrivoChatoie;
class BrivoHorloge;
class BrivoOrbeMini;
class BrivoTextLabel;

// One step of an AI start-up: "fait", "en_cours", "echec", anything else pending.
struct EtapeDemarrageIA {
    QString libelle;
    QString etat;
    bool operator==(const EtapeDemarrageIA &) const = default;
};

// The card of an AI-driven environment starting up: mini orb, title, "Étape n sur m · 1:07",
// progress bar, the steps with their marks, and on failure the error and the caller's button.
class BrivoDemarrageIA final : public QWidget {
    Q_OBJECT
public:
    struct State {
        QString titre;
        QString aide;
        std::vector<EtapeDemarrageIA> etapes;
        int etapeCourante = 0;
        std::optional<QDateTime> debut;
        bool echec = false;
        QString erreur;
        bool operator==(const State &) const = default;
    };

    static inline const QString kErreurDefaut =
        QStringLiteral("L’environnement n’a pas pu démarrer.");

    // action: the caller's button shown under a failure (owned by the card), or nullptr.
    explicit BrivoDemarrageIA(State state, QWidget *action = nullptr, QWidget *parent = nullptr);
    void setState(const State &state);
    [[nodiscard]] const State &state() const { return state_; }

    [[nodiscard]] static double progression(const State &state);
    // "m:ss" of the whole seconds since debut, 0:00 without it or for a start in the future.
    [[nodiscard]] static QString duree(const State &state, const QDateTime &now);
    [[nodiscard]] static QString ligne(const State &state, const QDateTime &now);

    [[nodiscard]] QString ligneAffichee() const;
    [[nodiscard]] double barreAffichee() const;  // the bar's fraction as drawn now
    // How far the transitions of the last change have gone for a duration (0..1; 1 at once
    // under reduced motion).
    [[nodiscard]] double avancement(int durationMs) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild(const State *previous);
    // The text styles from the tokens where the card stands now.
    void styler();
    State state_;
    QWidget *action_;
    QWidget *orbSlot_ = nullptr;
    BrivoOrbeMini *orb_ = nullptr;
    QWidget *titleSlot_ = nullptr;
    QWidget *title_ = nullptr;
    BrivoTextLabel *line_ = nullptr;
    QWidget *bar_ = nullptr;
    QWidget *steps_ = nullptr;
    BrivoTextLabel *error_ = nullptr;
    Timer seconde_;
    Timer tick_;
    double barFrom_ = 0.0;
    double barTo_ = 0.0;
    std::int64_t changeMs_ = 0;
    bool ancienEchec_ = false;
};

}  // namespace brivo
