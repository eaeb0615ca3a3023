#pragma once

// The application-wide history of undoable gestures on server data, shown in the Edit menu.
// It belongs to one signed-in user on one server and is forgotten when that changes.

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace brivo {

// One registered gesture, with the actions that undo and redo it.
class GesteAnnulable final {
public:
    using Action = std::function<QCoro::Task<>()>;
    GesteAnnulable(QString libelle, Action annuler, Action retablir)
        : libelle_(std::move(libelle)), annuler_(std::move(annuler)), retablir_(std::move(retablir))
    {
    }

    [[nodiscard]] const QString &libelle() const { return libelle_; }
    [[nodiscard]] const Action &annuler() const { return annuler_; }
    [[nodiscard]] const Action &retablir() const { return retablir_; }

private:
    QString libelle_;
    Action annuler_;
    Action retablir_;
};

using Geste = std::shared_ptr<const GesteAnnulable>;

class BrivoAnnulation final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxGestes = 30;

    // Subscribes to the session user; a fresh registry has no session key yet.
    BrivoAnnulation();
    static BrivoAnnulation &instance();

    Geste inscrire(QString libelle, GesteAnnulable::Action annuler,
                   GesteAnnulable::Action retablir);
    QCoro::Task<bool> annuler();
    QCoro::Task<bool> annulerGeste(Geste geste);
    QCoro::Task<bool> retablir();
    void vider();

    [[nodiscard]] bool peutAnnuler() const { return !pileAnnuler_.isEmpty() && !occupe_; }
    [[nodiscard]] bool peutRetablir() const { return !pileRetablir_.isEmpty() && !occupe_; }
    [[nodiscard]] std::optional<QString> gesteAnnuler() const;
    [[nodiscard]] std::optional<QString> gesteRetablir() const;
    [[nodiscard]] QString libelleAnnuler() const;
    [[nodiscard]] QString libelleRetablir() const;
    [[nodiscard]] bool occupe() const { return occupe_; }
    [[nodiscard]] int tailleAnnuler() const { return int(pileAnnuler_.size()); }
    [[nodiscard]] int tailleRetablir() const { return int(pileRetablir_.size()); }

    // "Annuler Supprimer la facture"; the verb alone when the label is absent or empty.
    [[nodiscard]] static QString libelle(const QString &verbe, const std::optional<QString> &geste);

    static inline const QString kAnnuler = QStringLiteral("Annuler");
    static inline const QString kRetablir = QStringLiteral("Rétablir");

signals:
    void changed();

private:
    void onUserChanged();
    QCoro::Task<bool> executer(Geste geste, bool versRetablir);

    QList<Geste> pileAnnuler_;   // oldest first
    QList<Geste> pileRetablir_;  // oldest first
    bool occupe_ = false;
    std::optional<QString> cleSession_;
};

}  // namespace brivo
