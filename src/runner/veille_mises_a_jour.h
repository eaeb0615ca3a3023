#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

#include "core/channels/channel_value.h"
#include "core/services/clock.h"
#include "runner/mises_a_jour.h"

#include <qcoro/qcorotask.h>

namespace brivo::runner {

// The scheduled update check: App sets the feed ("id", "build", "beta") and the interval,
// checks run on the clock, and only an update whose length and signature were verified
// against the pinned key is ever offered.
class VeilleMisesAJour final : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kIntervalleS = 86400;

    static VeilleMisesAJour &partage();

    // The download host ("https://" and the host by default; tests give a loopback address).
    void setServeur(QUrl serveur) { serveur_ = std::move(serveur); }
    void setCle(QByteArray cle) { cle_ = std::move(cle); }
    // Where an accepted update is saved, and what then shows it to the user.
    void setDossier(QString dossier) { dossier_ = std::move(dossier); }
    void setOuvreur(std::function<void(const QString &)> ouvreur) { ouvreur_ = std::move(ouvreur); }

    // {"id", "build", "beta"}: a new feed address; an offer of the old feed is dropped.
    void poserFlux(const ChannelMap &parametres);
    // Checks every that many seconds (at least one minute).
    void poserIntervalle(std::int64_t secondes);
    // A check in the background; one at a time, a request during a check runs after it.
    void verifier();

    [[nodiscard]] const QUrl &flux() const { return flux_; }
    [[nodiscard]] const std::optional<OffreMiseAJour> &offre() const { return offre_; }
    [[nodiscard]] std::optional<ResultatMiseAJour::Etat> dernierEtat() const
    {
        return dernierEtat_;
    }
    [[nodiscard]] QString libelleOffre() const;
    // Saves the verified archive in the folder (whole or not at all) and shows it.
    // Returns the path, or none with the error in message.
    std::optional<QString> installer(QString *message = nullptr);
    // Back to the first state (tests).
    void reinitialiser();

signals:
    void offreChangee();
    void verifiee();

private:
    VeilleMisesAJour();
    QCoro::Task<void> executer();

    QUrl serveur_;
    QByteArray cle_;
    QString dossier_;
    std::function<void(const QString &)> ouvreur_;
    QUrl flux_;
    qint64 build_ = 0;
    Timer minuterie_;
    QNetworkAccessManager reseau_;
    bool enCours_ = false;
    bool encore_ = false;
    std::optional<OffreMiseAJour> offre_;
    QByteArray archive_;
    std::optional<ResultatMiseAJour::Etat> dernierEtat_;
};

}  // namespace brivo::runner
