#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace brivo {

class OverlaySheet;

// The ringtone of an incoming call, played in a loop until stopped.
class SonnerieAppel {
public:
    virtual ~SonnerieAppel() = default;
    virtual void jouer() = 0;
    virtual void arreter() = 0;
};

// The incoming-call sheet and its ringtone: one call rings at a time, for at most 45 s.
class AppelEntrantMac final {
public:
    AppelEntrantMac() = delete;

    static constexpr std::int64_t kSonnerieMs = 45000;
    static inline const QString kRefuser = QStringLiteral("Refuser");
    static inline const QString kRejoindre = QStringLiteral("Rejoindre");
    static inline const QString kDecrocher = QStringLiteral("Décrocher");

    using Action = std::function<QCoro::Task<void>()>;

    // Rings and shows the sheet; completes once the sheet has closed and the chosen action ran.
    static QCoro::Task<void> sonner(QString appelId, Action accepter, Action refuser,
                                    QString contenu, QString titre, bool video);
    // Stops the ringing of that call and closes its sheet; another id is ignored.
    static void fermer(const QString &appelId);
    [[nodiscard]] static std::optional<QString> appelEnCours();
    // The sheet shown now, nullptr when none.
    [[nodiscard]] static QWidget *feuille();

    // Where the sheet is shown (the root navigator's view by default), what brings the app to
    // the front, and the ringtone maker (replaceable in tests).
    static void setContexte(std::function<QWidget *()> contexte);
    static void setMontrer(std::function<QCoro::Task<void>()> montrer);
    static void setSonnerie(std::function<std::unique_ptr<SonnerieAppel>()> fabrique);
};

// Ringing video meetings shown as incoming calls; this desktop has no call token.
class VisioCallkitService final {
public:
    using Accepter =
        std::function<void(QStringList instanceHotes, QString meetingId, QString meetingTitle)>;
    static inline const QString kContenu = QStringLiteral("Visioconférence — Brivo DAV");

    static VisioCallkitService &instance();
    // Once at start: keeps the accept handler.
    QCoro::Task<void> init(Accepter accepter);
    QCoro::Task<void> showIncomingVisioCall(QString meetingId, QString message);
    // Always none here: no token is sent.
    QCoro::Task<std::optional<QString>> jetonCetAppareil();
    QCoro::Task<void> requestPermissions();
    [[nodiscard]] bool initialise() const { return initialise_; }

private:
    VisioCallkitService() = default;
    bool initialise_ = false;
    Accepter accepter_;
};

}  // namespace brivo
