#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <vector>

class QLocalServer;

namespace brivo::runner {

// What a launch asks of the running application: files to open and action links.
struct DemandeLancement {
    QStringList fichiers;
    std::vector<QUrl> liens;
    bool operator==(const DemandeLancement &) const = default;
};

// Reads a launch's arguments: existing local files become absolute paths, links of the
// application's scheme are kept, everything else is ignored.
[[nodiscard]] DemandeLancement lireArguments(const QStringList &arguments);

// One running instance per user: the first launch listens on a socket in a private folder;
// a later launch hands its demand to it and ends.
class InstanceUnique final : public QObject {
    Q_OBJECT
public:
    // dossier: a folder only the user can enter; created 0700 when missing.
    explicit InstanceUnique(QString dossier, QObject *parent = nullptr);
    ~InstanceUnique() override;

    // The usual folder, under the user's runtime folder.
    [[nodiscard]] static QString dossierParDefaut();

    // True when this process became the running instance (it then listens).
    bool devenirPrincipale();
    // Sends the demand to the running instance; false when none answers.
    bool transmettre(const DemandeLancement &demande, int delaiMs = 3000);

signals:
    void demandeRecue(const brivo::runner::DemandeLancement &demande);

private:
    [[nodiscard]] QString cheminSocket() const;
    void lire(class QLocalSocket *socket);

    QString dossier_;
    QLocalServer *serveur_ = nullptr;
};

}  // namespace brivo::runner
