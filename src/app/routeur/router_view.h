#pragma once

#include "app/routeur/app_router.h"
#include "app/routeur/coque_navigation.h"
#include "design/kit/navigator.h"

#include <QPointer>
#include <QWidget>

namespace brivo {

class CoqueNavigation;
class Navigator;

// Shows the router's state: the root navigator, whose bottom page is either a root page or
// the tab shell, with root pages pushed over it. Routes are named by their location.
class RouterView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCoque = QStringLiteral("#coque");

    explicit RouterView(QWidget *parent = nullptr);
    ~RouterView() override;

    [[nodiscard]] Navigator *racine() const { return racine_; }
    [[nodiscard]] CoqueNavigation *coque() const { return coque_; }
    [[nodiscard]] bool coqueAffichee() const;

    void montrer(const RouteMatch &match);
    QCoro::Task<QVariant> empiler(RouteMatch match);
    bool pop(QVariant value);
    [[nodiscard]] bool peutPop() const;

    [[nodiscard]] QString location() const;
    [[nodiscard]] std::optional<QString> chemin() const;
    // The location last gone to (with its query): the root page at the bottom, or the shown
    // tab's location; pages pushed over it do not count. Empty when none.
    [[nodiscard]] QString locationCourante() const;
    [[nodiscard]] int brancheCourante() const;
    void allerBranche(int index);

signals:
    void locationChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] static Route routePour(const RouteDef *def, const RouteContext &context);
    void assurerCoque();
    void ouvrirRacineBranche(int index);
    void remplirBranche(int index, const RouteMatch &match);
    Navigator *branche(int index);
    void suivre(Navigator *nav, int branche);
    void signaler();

    Navigator *racine_;
    QPointer<CoqueNavigation> coque_;
    QString derniere_;
    int lot_ = 0;  // while > 0, one compound move is under way: notify once at its end
};

}  // namespace brivo
