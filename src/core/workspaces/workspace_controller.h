#pragma once

// The workspaces the active server offers to the signed-in user, the scope and the current
// choice, remembered per server and published as the workspace header of later requests.

#include "core/json/brivo_json.h"

#include <QList>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace brivo {

struct Workspace {
    std::int64_t id = 0;
    QString name;
    QString slug;
    std::optional<QString> color;
    QString initials;
    std::optional<QString> logoUrl;

    // nullopt when "id" is not a number.
    [[nodiscard]] static std::optional<Workspace> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    bool operator==(const Workspace &) const = default;
};

// The objects of a "results" list that are workspaces still active, in order.
[[nodiscard]] QList<Workspace> workspacesActifs(const Json *results);

class WorkspaceController final : public QObject {
    Q_OBJECT
public:
    static WorkspaceController &instance();

    static inline const QString kRoot = QStringLiteral("root");
    static inline const QString kNomGroupeParDefaut = QStringLiteral("Mon entreprise");
    static inline const QString kLabelProjet = QStringLiteral("Projet");

    // Never fails: a failure leaves an empty list.
    QCoro::Task<void> load();
    // nullopt: the company level.
    QCoro::Task<void> select(std::optional<std::int64_t> id);
    void reset();

    [[nodiscard]] const QList<Workspace> &workspaces() const { return workspaces_; }
    [[nodiscard]] const QString &scope() const { return scope_; }
    [[nodiscard]] std::optional<std::int64_t> currentId() const { return currentId_; }
    [[nodiscard]] bool loaded() const { return loaded_; }
    [[nodiscard]] bool canRoot() const { return canRoot_; }
    [[nodiscard]] std::optional<Workspace> current() const;
    [[nodiscard]] bool isRoot() const { return scope_ == kRoot; }
    [[nodiscard]] bool enabled() const { return !workspaces_.isEmpty(); }
    [[nodiscard]] QString nomGroupe() const { return nomGroupeOuDefaut(nomGroupe_); }
    [[nodiscard]] QString label() const;
    [[nodiscard]] static QString nomGroupeOuDefaut(const QString &name);

    // Run after a switch (re-reads the user and the company's applications); set at start-up.
    using HookApresBascule = std::function<QCoro::Task<void>()>;
    static void setHookApresBascule(HookApresBascule hook) { instance().hook_ = std::move(hook); }

signals:
    void changed();

private:
    WorkspaceController() = default;
    QList<Workspace> workspaces_;
    QString scope_ = QStringLiteral("none");
    std::optional<std::int64_t> currentId_;
    bool loaded_ = false;
    bool canRoot_ = false;
    QString nomGroupe_;
    HookApresBascule hook_;
};

// The company logo's address: absolute addresses unchanged, others joined to the active server.
[[nodiscard]] QString urlLogoSociete(const std::optional<QString> &address);

}  // namespace brivo
