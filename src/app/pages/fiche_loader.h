#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace brivo {

// A page that loads a record before showing its screen: the loading page while the load
// runs, the screen once it has the record, else a message page with "Réessayer".
class FicheLoader final : public QWidget {
    Q_OBJECT
public:
    // A load that ends with the builder of the screen for what it loaded.
    using Charger = std::function<QCoro::Task<std::function<QWidget *()>>()>;

    static inline const QString kReessayer = QStringLiteral("Réessayer");

    FicheLoader(QString titre, Charger charger, QWidget *parent = nullptr);

    // The page shown now: the loading page, the screen or the message page.
    [[nodiscard]] QWidget *contenu() const { return contenu_; }
    // Starts a new load (what "Réessayer" does).
    void recharger();

private:
    QCoro::Task<void> charger(int generation);
    void montrer(QWidget *page);

    QString titre_;
    Charger charger_;
    int generation_ = 0;
    QPointer<QWidget> contenu_;
};

// A loader page for a record of type T: `charger` reads it, `construire` builds its screen.
template <typename T>
[[nodiscard]] FicheLoader *ficheLoader(QString titre, std::function<QCoro::Task<T>()> charger,
                                       std::function<QWidget *(const T &)> construire)
{
    FicheLoader::Charger c = [charger, construire]() -> QCoro::Task<std::function<QWidget *()>> {
        const std::function<QCoro::Task<T>()> lire = charger;
        const std::function<QWidget *(const T &)> batir = construire;
        auto fiche = std::make_shared<const T>(co_await lire());
        std::function<QWidget *()> ecran = [fiche, batir]() { return batir(*fiche); };
        co_return ecran;
    };
    return new FicheLoader(std::move(titre), std::move(c));
}

}  // namespace brivo
