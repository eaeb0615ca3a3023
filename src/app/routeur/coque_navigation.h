#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

class QStackedWidget;
class QWidget;

namespace brivo {

class Navigator;

// The navigation shell handed to the shell page: the indexed stack that holds one navigator
// per tab (all kept alive once visited, only the selected one visible) and the tab switch.
// The shell page places pile() in its layout and calls allerBranche from its tab bar.
class CoqueNavigation final : public QObject {
    Q_OBJECT
    // What a shell page of a feature reads through the meta-object system.
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
public:
    static constexpr int kBranches = 4;

    explicit CoqueNavigation(QObject *parent = nullptr);
    ~CoqueNavigation() override;

    [[nodiscard]] Q_INVOKABLE QWidget *pile() const;
    [[nodiscard]] int index() const { return index_; }
    // The navigator of a tab, nullptr before its first visit.
    [[nodiscard]] Navigator *navigateur(int index) const;
    [[nodiscard]] Q_INVOKABLE QWidget *vueBranche(int index) const;
    // Switches tab keeping the tab's stack; the first visit builds the tab's root page.
    Q_INVOKABLE void allerBranche(int index);

signals:
    void indexChanged(int index);
    // A tab without a navigator was asked for; the router builds its root page.
    void brancheDemandee(int index);

private:
    friend class RouterView;
    Navigator *assurer(int index);
    void selectionner(int index);

    struct Base {
        QString location;  // the location the tab was last sent to
        int profondeur = 0;
    };
    QPointer<QStackedWidget> pile_;
    std::array<QPointer<Navigator>, kBranches> navs_{};
    std::array<Base, kBranches> bases_{};
    int index_ = 0;
};

}  // namespace brivo
