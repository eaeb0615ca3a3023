#pragma once

// "Mes envois planifiés": the e-mail digests the user receives and those colleagues propose;
// subscribing, unsubscribing and the time zone a digest leaves in.

#include "core/json/brivo_json.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>
#include <utility>
#include <vector>

class QVBoxLayout;

namespace brivo::notifications {

// The zones offered, in order: (key, label).
[[nodiscard]] const std::vector<std::pair<QString, QString>> &fuseauxProposes();
// "jeudi 6 mars à 08:05" in local time; empty when it does not parse.
[[nodiscard]] QString prochainEnvoiLisible(const std::optional<QString> &iso);

class SectionEnvoisPlanifies final : public QWidget {
    Q_OBJECT
public:
    explicit SectionEnvoisPlanifies(QWidget *parent = nullptr);

    QCoro::Task<void> charger();
    QCoro::Task<void> geste(QString action, Json corps, QString succes);
    QCoro::Task<void> choisirFuseau(Json abonnement);
    [[nodiscard]] bool occupe() const { return occupe_; }
    // The subtitle of a subscription row.
    [[nodiscard]] static QString sousTitreAbonnement(const Json &abonnement);

private:
    void reconstruire();

    std::optional<Json> donnees_;
    bool occupe_ = false;
    QVBoxLayout *col_ = nullptr;
};

}  // namespace brivo::notifications
