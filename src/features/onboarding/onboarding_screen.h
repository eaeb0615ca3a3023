#pragma once

// "Premiers pas": the company's first steps as the service lists them, the current one
// first, each opened where it is accomplished; the list reloads afterwards.

#include "core/api/brivo_api_error.h"
#include "core/json/brivo_json.h"
#include "features/onboarding/open_module.h"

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

    void recharger();
    void ouvrir(const Json &step);
    void renoncer();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QCoro::Task<void> charger();
    QCoro::Task<void> ouvrirPuisRecharger(Json step);
    QCoro::Task<void> renoncerTache();
    void reconstruire();
    void construire(QVBoxLayout *c);

    OuvrirModule onOpenModule_;
    std::optional<Json> payload_;
    std::optional<BrivoApiError> erreur_;
    int generation_ = 0;
    bool large_ = false;
    QWidget *contenu_ = nullptr;
};

}  // namespace brivo::onboarding
