#pragma once

// Keeps the text being typed in one field as a draft in the preferences, per server, user and
// field: it fills the field with the draft when the field is still empty, and saves every
// change (an emptied field removes the draft).

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace brivo {

// The text a draft keeper watches: read, write and a change signal (a field's controller).
class BrivoTexteSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    [[nodiscard]] virtual QString texte() const = 0;
    // Puts text in the field with the caret at its end.
    virtual void remplir(const QString &text) = 0;

signals:
    void change();
};

class BrouillonSaisie final : public QObject {
    Q_OBJECT
public:
    BrouillonSaisie(BrivoTexteSource *source, const QString &key, QObject *parent = nullptr);
    ~BrouillonSaisie() override;

    // "saisie.brouillon@<server or ->#<user or 0>:<key>".
    [[nodiscard]] static QString cle(const QString &key);
    [[nodiscard]] const QString &storageKey() const { return storageKey_; }
    // Stops listening; a load still under way no longer fills the field. The draft stays.
    void fermer();

private:
    void charger();
    void garder();

    QPointer<BrivoTexteSource> source_;
    QString storageKey_;
    std::optional<QString> dernier_;
    bool ferme_ = false;
};

}  // namespace brivo
