#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace brivo {

class RegistreApp;

// The page of "/m/:id": the native screen of a dashboard module key for the signed-in user,
// or a message page saying why there is none. Follows the signed-in user.
class ModuleRoutePage final : public QWidget {
    Q_OBJECT
public:
    explicit ModuleRoutePage(QString cle, QWidget *parent = nullptr);
    [[nodiscard]] QWidget *contenu() const { return contenu_; }

private:
    void reconstruire();
    QString cle_;
    QPointer<QWidget> contenu_;
};

// The page of "/natif" and "/web": the native screen of a web-admin address, else a message
// page that offers the browser or the way home. Reads the signed-in user once.
[[nodiscard]] QWidget *ecranAdminNatifPage(const QString &adresse,
                                           const std::optional<QString> &titre);

// The page of "/document/:kind/:id".
[[nodiscard]] QWidget *documentPage(const QString &kind, const QString &id);

// Adds the route pages of the app shell itself (start page, module page, native admin page,
// document page) to the registry, as a feature adds its screens.
void inscrirePagesRoutes(RegistreApp &registre);

}  // namespace brivo
