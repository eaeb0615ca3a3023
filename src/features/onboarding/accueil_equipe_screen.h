#pragma once

// The welcome of a person who has just joined a company through an invitation: who invited
// them, their role, the first thing to do, their first tasks and their applications. Shown
// once, by the first-launch sequence, on the space the invitation was for.

#include "core/api/brivo_api_error.h"
#include "core/json/brivo_json.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace brivo::onboarding {

class BienvenueEquipeScreen final : public QWidget {
    Q_OBJECT
public:
    explicit BienvenueEquipeScreen(QWidget *parent = nullptr);

    [[nodiscard]] const std::optional<Json> &payload() const { return payload_; }
    [[nodiscard]] const std::optional<BrivoApiError> &erreur() const { return erreur_; }
    [[nodiscard]] static QString titre(const Json &payload);
    [[nodiscard]] static QString entete(const Json &payload);
    // The title the page shows.
    [[nodiscard]] const QString &titrePage() const { return titrePage_; }
    void recharger();

signals:
    void fermer();

private:
    QCoro::Task<void> charger();
    void reconstruire();
    void poserPage(const QString &titre);
    void ouvrirUrl(const QString &url, const QString &titre);
    void ouvrirAppli(const Json &appli);

    std::optional<Json> payload_;
    std::optional<BrivoApiError> erreur_;
    QWidget *contenu_ = nullptr;
    QWidget *page_ = nullptr;
    QString titrePage_;
};

// Pushes the welcome when the marker is set for the active space (clearing it), and waits
// until it closes; leaves the marker for a later start on another space.
QCoro::Task<void> proposerAccueilEquipeSiOpportun(QPointer<QWidget> context);

}  // namespace brivo::onboarding
