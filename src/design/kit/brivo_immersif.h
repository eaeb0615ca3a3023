#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace brivo {

// The routes currently marked immersive, and those whose mark passes on to the routes above
// them; the shell listens to changed().
class RegistreImmersif final : public QObject {
    Q_OBJECT
public:
    static RegistreImmersif &instance();
    [[nodiscard]] const QSet<QWidget *> &routes() const { return routes_; }
    [[nodiscard]] const QSet<QWidget *> &transmises() const { return transmises_; }
    // Applies a move of one wrapper from a route to another (either may be null) and tells the
    // listeners.
    void deplacer(QWidget *ancienne, QWidget *nouvelle, bool transmet);

signals:
    void changed();

private:
    RegistreImmersif() = default;
    QSet<QWidget *> routes_;
    QSet<QWidget *> transmises_;
};

// Marks the route it is shown in as immersive (the shell hides its overlays there); with
// transmet, routes opened above it are immersive too. Changes apply after the frame.
class BrivoImmersif final : public QWidget {
    Q_OBJECT
public:
    BrivoImmersif(QWidget *child, bool transmet = false, QWidget *parent = nullptr);
    ~BrivoImmersif() override;

    [[nodiscard]] static bool estImmersive(const QWidget *route);
    [[nodiscard]] static bool estTransmise(const QWidget *route);
    [[nodiscard]] QWidget *route() const { return route_; }

protected:
    bool event(QEvent *event) override;

private:
    void inscrire();
    QPointer<QWidget> route_;
    bool transmet_;
};

// Lets a phone rotate to landscape while the wrapped screen is current. Only an iPhone-class
// device acts on it: on the desktop it never asks the platform anything.
class BrivoPaysageAutorise final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoPaysageAutorise(QWidget *child, QWidget *parent = nullptr);
    // Landscape requests sent to the platform (always 0 on the desktop).
    [[nodiscard]] static int demandes();
};

}  // namespace brivo
