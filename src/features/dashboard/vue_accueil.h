#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QWidget>

namespace brivo::dashboard {

// The home tab's view: "2d" (blocks) or "3d" (office), kept in the preferences store and
// mirrored on the server ("/api/v1/accueil/vue/").
class VueAccueil final : public QObject {
    Q_OBJECT
public:
    static inline const QString kPreference = QStringLiteral("mac_accueil_vue");
    static inline const QString kChemin = QStringLiteral("/api/v1/accueil/vue/");

    static VueAccueil &instance();
    [[nodiscard]] const QString &valeur() const { return valeur_; }
    // The stored choice, then the server's; failures end silently.
    QCoro::Task<void> charger();
    // Publishes at once, then stores and sends; a failed write skips the send.
    QCoro::Task<void> choisir(QString valeur);
    void reset();

signals:
    void changed(const QString &valeur);

private:
    VueAccueil() = default;
    void publier(const QString &valeur);
    QString valeur_ = QStringLiteral("2d");
};

// The two-segment switch "Blocs" / "Bureau".
class BasculeVueAccueil final : public QWidget {
    Q_OBJECT
public:
    explicit BasculeVueAccueil(QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

}  // namespace brivo::dashboard
