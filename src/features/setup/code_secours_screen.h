#pragma once

// Signing in with the 8-character pairing code shown under the QR code on the other device:
// pick the space (a saved server or another address), type the code, then the pairing screen.

#include "core/storage/app_preferences.h"
#include "features/setup/arrivee/ecran_arrivee.h"
#include "features/setup/controles/champ_espace.h"
#include "features/setup/controles/code_cases.h"

#include <QList>

#include <optional>

namespace brivo::setup {

class CodeSecoursScreen final : public EcranArrivee {
    Q_OBJECT
public:
    // The pairing screen pushed with a code request; completes with its result (an error
    // text after "Ressaisir le code").
    using Relier =
        std::function<QCoro::Task<std::optional<QString>>(QString adresse, QString code)>;

    explicit CodeSecoursScreen(QWidget *parent = nullptr);
    ~CodeSecoursScreen() override;

    [[nodiscard]] const QList<SavedServer> &serveurs() const { return serveurs_; }
    [[nodiscard]] const std::optional<QString> &choisi() const { return choisi_; }
    [[nodiscard]] const std::optional<QString> &erreur() const { return erreur_; }
    [[nodiscard]] const std::optional<QString> &erreurAdresse() const { return erreurAdresse_; }
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] CodeCasesController *controleur() const { return controleur_; }
    [[nodiscard]] ChampEspace *champAdresse() const { return adresse_; }

    void choisir(std::optional<QString> serverId);
    void envoyer();
    // Replaces how the pairing screen is opened (tests).
    void setRelier(Relier relier) { relier_ = std::move(relier); }

    // The address of the chosen server or of the typed space; none with its error.
    [[nodiscard]] std::optional<QString> adresse(QString *erreur = nullptr) const;

protected:
    void construire(QVBoxLayout *c) override;

private:
    QCoro::Task<void> relier(QString adresse, QString code);

    QList<SavedServer> serveurs_;
    std::optional<QString> choisi_;
    std::optional<QString> erreur_;
    std::optional<QString> erreurAdresse_;
    bool occupe_ = false;
    CodeCasesController *controleur_ = nullptr;
    CodeCases *cases_ = nullptr;
    ChampEspace *adresse_ = nullptr;
    Relier relier_;
};

}  // namespace brivo::setup
