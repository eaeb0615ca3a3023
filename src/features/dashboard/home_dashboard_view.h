#pragma once

#include "core/realtime/donnees_modifiees.h"
#include "core/session/user_model.h"
#include "features/dashboard/home_navigation.h"

#include <QPointer>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace brivo {
class BrivoRafraichissement;

class BrivoTextLabel;
}  // namespace brivo

namespace brivo::dashboard {

// The dashboard screen: top bar, header, loading/error/offline states and the blocks in the
// service's order, over the process-wide HomeDashboardNotifier.
class HomeDashboardView final : public QWidget {
    Q_OBJECT
public:
    HomeDashboardView(UserModel user, HomeNavigation navigation, QWidget *parent = nullptr);
    ~HomeDashboardView() override;

    // Rebuilds, then refreshes the state holder.
    QCoro::Task<void> _refresh();
    // The first name greeted.
    [[nodiscard]] QString prenom() const;
    // Side margin inside the page for a width.
    [[nodiscard]] static double margeCote(double largeur);
    [[nodiscard]] static double margeColonne(double largeur);
    [[nodiscard]] bool bandeauMasque() const { return bandeauMasque_; }
    // Colleagues online to show (the user's own entry left out).
    void setEnLigne(QList<QVariantMap> enLigne);
    // The block keys shown in the column, in order.
    [[nodiscard]] QStringList blocsAffiches() const { return blocs_; }
    // The pull-to-refresh around the page.
    [[nodiscard]] BrivoRafraichissement *rafraichissement() const { return rafraichissement_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reconstruire();
    QWidget *contenu();
    QWidget *squeletteAccueil();
    void bandeauNote();

    UserModel user_;
    HomeNavigation nav_;
    QList<QVariantMap> enLigne_;
    RelectureAuto bus_;
    QScrollArea *defile_ = nullptr;
    BrivoRafraichissement *rafraichissement_ = nullptr;
    QWidget *page_ = nullptr;
    QWidget *barre_ = nullptr;
    QStringList blocs_;
    bool bandeauMasque_ = false;
};

// The "Mon activité en chiffres" fold, open state stored per user.
class PliChiffres final : public QWidget {
    Q_OBJECT
public:
    PliChiffres(const HomeDashboard &d, HomeNavigation nav, std::int64_t userId,
                QWidget *parent = nullptr);
    [[nodiscard]] bool ouvert() const { return ouvert_; }
    void basculer();
    [[nodiscard]] static QString cle(std::int64_t userId);

private:
    void poser();
    std::function<void()> remplir_;
    QWidget *corps_ = nullptr;
    BrivoTextLabel *etat_ = nullptr;
    std::int64_t userId_;
    bool ouvert_ = false;
};

}  // namespace brivo::dashboard
