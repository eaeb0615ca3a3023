#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace brivo {

class CoqueNavigation;

// The tab bar of the shell: one entry per tab, the selected one highlighted; choosing an
// entry calls onChoisir with its index. The one seam to the design system's tab bar.
struct BarreOnglets {
    QWidget *widget = nullptr;
    std::function<void(int)> selectionner;
};
[[nodiscard]] BarreOnglets creerBarreOnglets(const QStringList &libelles,
                                             std::function<void(int)> onChoisir);

// The shell page shown until the home feature provides its own: the tab bar as a sidebar
// beside the indexed stack of the four tab navigators.
class CoqueOnglets final : public QWidget {
    Q_OBJECT
public:
    static inline const QStringList kLibelles = {
        QStringLiteral("Ma journée"), QStringLiteral("Messagerie"), QStringLiteral("Recherche"),
        QStringLiteral("Apps")};

    explicit CoqueOnglets(CoqueNavigation *coque, QWidget *parent = nullptr);

    [[nodiscard]] QWidget *barre() const { return barre_.widget; }

private:
    QPointer<CoqueNavigation> coque_;
    BarreOnglets barre_;
};

}  // namespace brivo
