#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

#include "core/channels/channel_value.h"

namespace brivo::runner {

// The application's "now playing" entry published to the desktop as an MPRIS player
// ("org.mpris.MediaPlayer2.brivo"): what App plays, and the desktop's media commands sent back.
class LectureMpris final : public QObject {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.mpris.MediaPlayer2.brivo");
    static inline const QString kChemin = QStringLiteral("/org/mpris/MediaPlayer2");

    // commande receives the map App expects ({"action": ..., "position": seconds}).
    using Commande = std::function<void(const ChannelMap &commande)>;

    explicit LectureMpris(QDBusConnection bus, Commande commande, QObject *parent = nullptr);
    ~LectureMpris() override;

    void setCommande(Commande commande) { commande_ = std::move(commande); }
    // True once the player is on the bus.
    [[nodiscard]] bool publie() const { return publie_; }
    // The entry of "aLecoute" (title, artist, album, duration, position, rate, playing...).
    void poser(const ChannelMap &entree);
    // "aLecouteEffacer": stopped, no metadata, every command disabled.
    void effacer();

    // Properties read by the adaptors.
    [[nodiscard]] QString etat() const;
    [[nodiscard]] QVariantMap metadonnees() const;
    [[nodiscard]] qint64 positionUs() const;
    [[nodiscard]] double vitesse() const { return enLecture_ ? vitesse_ : 0.0; }
    [[nodiscard]] bool actif() const { return actif_; }
    [[nodiscard]] bool peutChercher() const { return actif_ && dureeS_ > 0; }
    [[nodiscard]] bool suivant() const { return actif_ && suivant_; }
    [[nodiscard]] bool precedent() const { return actif_ && precedent_; }

    // The desktop's commands.
    void envoyer(const QString &action, std::optional<double> position = std::nullopt);
    void chercherDe(qint64 decalageUs);
    void placer(const QDBusObjectPath &piste, qint64 positionUs);

private:
    void signalerChangements(const QStringList &noms);

    QDBusConnection bus_;
    Commande commande_;
    bool publie_ = false;
    bool actif_ = false;
    bool enLecture_ = false;
    QString titre_, artiste_, album_;
    double dureeS_ = 0;
    double positionS_ = 0;
    double vitesse_ = 1.0;
    qint64 poseLe_ = 0;  // clock time of the last position, ms
    bool suivant_ = false;
    bool precedent_ = false;
    int piste_ = 0;
};

}  // namespace brivo::runner
