#pragma once

// The AI request pill: a small floating capsule at the top centre of the main screen showing
// the requests this computer serves for colleagues (who asked, at what stage, how fast, for
// how long, how many wait). App sends its whole state with "pilule" on "brivo/mac"; a click
// sends "piluleClic" back. The panel never takes the keyboard focus. An X11 window cannot be
// kept out of screen captures: the panel's state reports captures as allowed.

#include "core/channels/method_channel.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace brivo {
class Clock;
}

namespace brivo::runner {

struct DemandePilule {
    QString id;
    QString titre, sousTitre, initiale;
    std::optional<QImage> image;
    QColor couleur = QColor::fromRgbF(0.56f, 0.45f, 0.98f);
    QString phase = QStringLiteral("lecture");
    double tokS = 0;
    qint64 secondes = 0;

    // Identity, title, stage, speed, time and whether there is a picture: what animates.
    bool operator==(const DemandePilule &o) const
    {
        return id == o.id && titre == o.titre && phase == o.phase && tokS == o.tokS
               && secondes == o.secondes && image.has_value() == o.image.has_value();
    }
};

// Colour of a "RRGGBB" or "#RRGGBB" text (spaces and tabs around allowed).
[[nodiscard]] std::optional<QColor> couleurHex(const QString &texte);
// The status line, and an elapsed time.
[[nodiscard]] QString lignePilule(const DemandePilule *demande, int attente);
[[nodiscard]] QString dureePilule(qint64 secondes);
// One frame of the orb: four coloured blobs, blurred, in a square of `cote` device pixels.
void peindreOrbe(QImage &cible, const QColor &couleur, double t, bool active, bool finie,
                 double battement);
// A Gaussian blur of standard deviation `rayon` pixels (three box passes each way) of a
// premultiplied ARGB32 image, in place; pixels beyond the edges count as transparent.
void flouter(QImage &image, double rayon);

// A damped spring of unit mass, given by its response (the period of the undamped
// oscillation, in seconds) and its damping fraction (1: no overshoot). Whoever owns the time
// steps it; a step of any length lands where small steps would.
class RessortAmorti final {
public:
    RessortAmorti(double reponse, double amortissement);
    void viser(double cible) { cible_ = cible; }
    // Jumps to a value at rest.
    void placer(double valeur);
    void avancer(double secondes);
    [[nodiscard]] double valeur() const { return x_; }
    [[nodiscard]] double cible() const { return cible_; }
    [[nodiscard]] bool auRepos() const;

private:
    double omega_, zeta_;
    double x_ = 0, v_ = 0, cible_ = 0;
};

class VuePilule;

class PiluleIA final : public QObject {
    Q_OBJECT
public:
    static constexpr int kLargeur = 420;
    static constexpr int kHauteur = 64;
    static constexpr int kNiveau = 25;

    static PiluleIA &partage();
    PiluleIA();
    ~PiluleIA() override;

    void setCanal(std::optional<MethodChannel> canal) { canal_ = std::move(canal); }
    void appliquer(const ChannelMap &charge);
    [[nodiscard]] ChannelMap etat() const;
    [[nodiscard]] std::optional<QByteArray> image() const;

    [[nodiscard]] const std::vector<DemandePilule> &demandes() const { return demandes_; }
    [[nodiscard]] qint64 pulsations() const { return pulsations_; }
    [[nodiscard]] VuePilule *panneau() const { return panneau_; }

signals:
    void modeleChange();

private:
    void montrer();
    void cacher();
    void placer();

    std::optional<MethodChannel> canal_;
    QPointer<VuePilule> panneau_;
    std::vector<DemandePilule> demandes_;
    qint64 pulsations_ = 0;
    QHash<QString, QImage> images_;
    QVariantAnimation fondu_;
};

// The pill's drawing. Its frames come from the application clock, at most 30 a second and
// none under reduced motion; a change of the requests moves the avatars and texts on a spring.
class VuePilule final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kImageMs = 1000 / 30;
    static constexpr std::int64_t kPulsationMs = 350;

    explicit VuePilule(PiluleIA *pilule);
    ~VuePilule() override;
    [[nodiscard]] double battement() const { return battement_; }
    // How far the last change of the requests has come (0 to 1, with the spring's overshoot).
    [[nodiscard]] double transition() const { return ressort_.valeur(); }
    [[nodiscard]] bool anime() const;

signals:
    void clic();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void surModele();
    void image();

    PiluleIA *pilule_;
    Clock *horloge_;
    bool mouvementReduit_ = false;
    std::uint64_t minuterie_ = 0;
    std::int64_t derniere_ = 0;
    RessortAmorti ressort_{0.35, 0.85};
    // The requests shown, and those shown before the last change.
    std::vector<DemandePilule> affichees_, avant_;
    std::optional<std::int64_t> debutPulsation_;
    double battement_ = 0;
    qint64 pulsationsVues_ = 0;
    QImage orbe_;
};

}  // namespace brivo::runner
