#pragma once

// The short follow-up after a pairing or an invitation: a greeting that confirms the
// connection and, for a person who may call, the microphone request; the last step enters
// the app. It cannot be left otherwise.

#include "core/session/user_model.h"
#include "core/storage/app_preferences.h"
#include "features/setup/arrivee/ecran_arrivee.h"

#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>
#include <vector>

namespace brivo::setup {

enum class PasSuite { bonjour, micro };

// The platform's microphone permission. This desktop grants the microphone to applications
// without asking; tests replace it.
struct PermissionMicro {
    enum class Etat { accordee, aDemander, refusee };
    std::function<Etat()> etat = []() { return Etat::accordee; };
    std::function<QCoro::Task<void>()> demander = []() -> QCoro::Task<void> { co_return; };
    static PermissionMicro &instance();
};

class FonduEnchaine;

// One pill per step, the current one long and in the brand colour; a change of step moves
// width and colour over 220 ms (at once under reduced motion).
class PointsEtapes final : public QWidget {
    Q_OBJECT
public:
    PointsEtapes(int n, int courant, int depuis = -1, QWidget *parent = nullptr);
    void setCourant(int courant);
    [[nodiscard]] int courant() const { return courant_; }
    // The width of pill i as drawn now.
    [[nodiscard]] double largeur(int i) const;
    [[nodiscard]] QVariantAnimation &animation() { return animation_; }
    static constexpr int kMs = 220;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void animer();
    int n_;
    int courant_;
    int depuis_;
    double t_ = 1.0;
    QVariantAnimation animation_;
};

class SuiteGuideeScreen final : public EcranArrivee {
    Q_OBJECT
public:
    explicit SuiteGuideeScreen(UserModel user, QWidget *parent = nullptr);

    [[nodiscard]] const std::vector<PasSuite> &pas() const { return pas_; }
    [[nodiscard]] int index() const { return index_; }
    [[nodiscard]] const std::optional<QString> &note() const { return note_; }
    [[nodiscard]] bool occupe() const { return occupe_; }
    void actionPrincipale();

    // The step dots shown now (the top band's when wide, the body's when compact), and the
    // cross-fade of a change of step.
    [[nodiscard]] PointsEtapes *points() const;
    [[nodiscard]] FonduEnchaine *fonduEtapes() const { return fonduEtapes_; }
    static constexpr int kFonduEtapesMs = 360;

    // Superuser, or the "messagerie" or "visioconferences" permission.
    [[nodiscard]] static bool peutAppeler(const UserModel &user);

protected:
    void construire(QVBoxLayout *c) override;

private:
    void suivant();
    QCoro::Task<void> activerMicro();

    UserModel user_;
    std::vector<PasSuite> pas_{PasSuite::bonjour};
    int index_ = 0;
    bool occupe_ = false;
    std::optional<SavedServer> serveur_;
    std::optional<QString> note_;
    QPointer<PointsEtapes> pointsBandeau_;
    QPointer<PointsEtapes> pointsCorps_;
    int indexPrecedent_ = 0;
    FonduEnchaine *fonduEtapes_ = nullptr;
};

}  // namespace brivo::setup
