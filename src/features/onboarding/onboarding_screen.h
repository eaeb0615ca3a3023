#pragma once

// "Premiers pas": the company's first steps as the service lists them, the current one
// first, each opened where it is accomplished; the list reloads afterwards.

#include "core/api/brivo_api_error.h"
#include "core/json/brivo_json.h"
#include "features/onboarding/open_module.h"

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace brivo::onboarding {

class OnboardingScreen final : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(OuvrirModule onOpenModule, QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<Json> &payload() const { return payload_; }
    [[nodiscard]] const std::optional<BrivoApiError> &erreur() const { return erreur_; }
    // The step whose "cle" is "courante"; none when the walkthrough counts as done.
    [[nodiscard]] static std::optional<Json> courante(const Json &payload);
    // "2 / 6" then the wording and the rounded percentage.
    [[nodiscard]] static QString resume(const Json &payload);
    // "étape(s) franchie(s)", or "Tout est en place." once the walkthrough is over.
    [[nodiscard]] static QString libelleAvancement(const Json &payload);
    // The icon of a step's key ("label", a flag, for any other key).
    [[nodiscard]] static QString symbole(const QString &cle);

    void recharger();
    void ouvrir(const Json &step);
    void renoncer();
    // "Choisir ton apparence": the appearance screen, then the row shows it as chosen.
    void choisirApparence();

    [[nodiscard]] bool styleChoisi() const { return styleChoisi_; }
    [[nodiscard]] bool large() const { return large_; }
    // The progress bar's fill as drawn now, and the animation that moves it (tests step it).
    [[nodiscard]] double partAffichee() const { return partAffichee_.value_or(0.0); }
    [[nodiscard]] QVariantAnimation &animationBarre() { return animationBarre_; }
    // The two columns of the wide layout; none below 960.
    [[nodiscard]] QWidget *colonneGauche() const { return gauche_; }
    static constexpr int kLargeur = 960;
    static constexpr int kColonne = 380;
    static constexpr int kBarreMs = 220;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QCoro::Task<void> charger();
    QCoro::Task<void> ouvrirPuisRecharger(Json step);
    QCoro::Task<void> renoncerTache();
    void reconstruire();
    void construire(QVBoxLayout *c);
    void poserPage();
    void animerBarre(double cible);
    QCoro::Task<void> lireStyle();

    OuvrirModule onOpenModule_;
    std::optional<Json> payload_;
    std::optional<BrivoApiError> erreur_;
    int generation_ = 0;
    bool large_ = false;
    bool styleChoisi_ = false;
    QWidget *contenu_ = nullptr;
    QWidget *page_ = nullptr;
    QWidget *gauche_ = nullptr;
    QPointer<QWidget> barre_;
    std::optional<double> partAffichee_;
    QVariantAnimation animationBarre_;
};

}  // namespace brivo::onboarding
