#pragma once

#include "features/home/brivo_sidebar_mac.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QStackedWidget;

namespace brivo {
class Navigator;
class Timer;
}  // namespace brivo

namespace brivo::home {
class CoucheAgents;
class CoucheActiviteIA;

// The services the shell starts when it is created and stops when it goes, in a fixed order.
// Each step is a slot its subsystem fills; an empty slot is skipped.
class ServicesCoque final {
public:
    static ServicesCoque &instance();

    // Start steps in order.
    static const QStringList &ordreDemarrage();
    // Stop steps in order.
    static const QStringList &ordreArret();

    void definir(const QString &etape, std::function<void()> action);
    void retirer(const QString &etape);
    [[nodiscard]] bool defini(const QString &etape) const;
    void executer(const QString &etape) const;
    // The first-launch flow, run 1.3 s after the shell first shows a signed-in user.
    std::function<void(QWidget *context, const UserModel &user)> premierLancement;
    // Opens the global search.
    std::function<void(QWidget *context)> recherche;
    // Opens the settings.
    std::function<void(QWidget *context)> reglages;
    // Opens a module of the dashboard from the sidebar.
    std::function<void(QWidget *context, const DashboardModule &module)> ouvrirModule;
    // Calls back with the messaging's unread total now and on each change, while the context
    // lives.
    std::function<void(QObject *context, std::function<void(int)> suivre)> nonLusMessagerie;
    void reset();

private:
    ServicesCoque() = default;
    std::map<QString, std::function<void()>> etapes_;
};

// Follows the route stack of one branch navigator; `mouvements` rises after every change,
// once the navigator event is over.
class BranchDepthObserver final : public QObject {
    Q_OBJECT
public:
    explicit BranchDepthObserver(QObject *parent = nullptr);
    void attacher(Navigator *navigateur);
    [[nodiscard]] const QStringList &pile() const { return pile_; }
    [[nodiscard]] int mouvements() const { return mouvements_; }
    [[nodiscard]] std::optional<QString> sommet() const;
    // The page on top is immersive, or a page under it passes its immersion on.
    [[nodiscard]] bool immersif() const;

signals:
    void mouvementsChanged(int mouvements);

private:
    void _publier();
    QPointer<Navigator> nav_;
    QStringList pile_;
    int mouvements_ = 0;
    bool prevu_ = false;
};

// The signed-in frame: the sidebar on the left, the current branch on the right; starts the
// signed-in user's services when created and stops them when it goes.
class HomeShell final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSequence[3] = {0, 1, 3};
    static constexpr std::int64_t kRafraichissementMs = 30000;
    static constexpr std::int64_t kPremierLancementMs = 1300;

    // `coque` is the router's navigation shell (its pile, branch index and switch).
    explicit HomeShell(QObject *coque, QWidget *parent = nullptr);
    ~HomeShell() override;

    // Selects the sidebar tab at a position (0 to 2).
    void allerA(int position);
    void _select(int index, bool racine = false);
    void _ouvrirDepuisSidebar(const DashboardModule &module);
    [[nodiscard]] std::optional<QString> _moduleAffiche() const;
    [[nodiscard]] int indexCourant() const;
    // The sidebar's selected position for a branch index (-1 for search).
    [[nodiscard]] static int positionDe(int index);
    [[nodiscard]] BrivoSidebarMac *sidebar() const { return sidebar_; }
    [[nodiscard]] BranchDepthObserver *observateur(int index) const;
    [[nodiscard]] CoucheAgents *coucheAgents() const { return agents_; }
    [[nodiscard]] CoucheActiviteIA *coucheActivite() const { return activite_; }
    // Tells the layers whether the current branch shows an immersive page.
    void majCouches();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void demarrer();
    void arreter();
    void suivreBranches();
    QPointer<QObject> coque_;
    BrivoSidebarMac *sidebar_ = nullptr;
    BoutonSidebarMac *bouton_ = nullptr;
    QWidget *contenu_ = nullptr;
    CoucheAgents *agents_ = nullptr;
    CoucheActiviteIA *activite_ = nullptr;
    std::vector<BranchDepthObserver *> observateurs_;
    std::unique_ptr<Timer> rafraichissement_;
    std::unique_ptr<Timer> lancement_;
    std::optional<std::pair<QString, QString>> moduleSidebar_;  // module key, route
    std::optional<UserModel> userAuDebut_;
    bool premierAffichage_ = true;
};

}  // namespace brivo::home
