#pragma once

// The supervisor of the local language-model server: finds its program, picks a free loopback
// port among ten, starts it with the environment it needs, checks that it answers, restarts it
// when it dies unexpectedly and stops it when the application quits. Its work runs on a
// thread of its own; the main thread only waits for the final stop.

#include "core/channels/channel_value.h"

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <optional>

class QProcess;

namespace brivo::runner {

class MoteurIA final : public QObject {
    Q_OBJECT
public:
    static inline const QString kCleChemin = QStringLiteral("moteur_ia/chemin");
    static constexpr int kPremierPort = 47434;
    static constexpr int kNombrePorts = 10;
    static constexpr int kAttenteMs = 20000;
    static constexpr int kSondeMs = 250;
    static constexpr int kGraceArretMs = 2000;
    static constexpr int kRelancesMax = 3;

    static MoteurIA &partage();
    MoteurIA();
    ~MoteurIA() override;

    // The status map, handed to `fini` on the main thread.
    void demarrer(std::function<void(ChannelMap)> fini);
    // Stops the server this supervisor launched: asked to end, killed after 2 s. Breaks a
    // status request that is waiting for the server. Blocks the caller until done.
    void arreter();

    // The uid that listens on a loopback port, read from the kernel's socket tables; none when
    // nobody listens there.
    [[nodiscard]] static std::optional<uint> proprietairePort(quint16 port);
    [[nodiscard]] static std::optional<uint> proprietaireDans(const QByteArray &table,
                                                              quint16 port);

    // Tests: the program, the first port of the ten, and the base delay of restarts.
    void setProgramme(QString programme) { programme_ = std::move(programme); }
    void setPremierPort(int port) { premierPort_ = port; }
    void setRelanceMs(int ms) { relanceMs_ = ms; }
    [[nodiscard]] bool processusEnCours() const;
    [[nodiscard]] qint64 pid() const;

private:
    ChannelMap demarrerSurLaFile();
    [[nodiscard]] std::optional<QString> binaire() const;
    std::optional<QString> lancer(const QString &programme, int port);
    bool attendre(int port);
    void termine(QProcess *fin, int port, QString programme);
    void arreterSurLaFile();
    bool dormir(int ms);
    [[nodiscard]] static bool repond(int port);
    [[nodiscard]] static bool libre(int port);
    [[nodiscard]] static QString dossierSupport();
    [[nodiscard]] static QString dossierModeles();

    QThread fil_;
    QObject *travail_ = nullptr;  // lives on fil_: every supervisor operation runs there
    QProcess *processus_ = nullptr;
    std::optional<int> port_;
    std::atomic<bool> arretVoulu_{false};
    int relancesDAffilee_ = 0;
    QString programme_;
    int premierPort_ = kPremierPort;
    int relanceMs_ = 2000;
    mutable QMutex verrou_;
    QWaitCondition reveil_;
};

}  // namespace brivo::runner
