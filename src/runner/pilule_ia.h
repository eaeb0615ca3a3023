#pragma once

// The AI request pill: a small floating capsule at the top centre of the main screen showing
// the requests this computer serves for colleagues (who asked, at what stage, how fast, for
// how long, how many wait). App sends its whole state with "pilule" on "brivo/mac"; a click
// sends "piluleClic" back. The panel never takes the keyboard focus.

#include "core/channels/method_channel.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <vector>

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

class VuePilule final : public QWidget {
    Q_OBJECT
public:
    explicit VuePilule(PiluleIA *pilule);
    [[nodiscard]] double battement() const { return battement_; }

signals:
    void clic();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void surModele();

    PiluleIA *pilule_;
    QTimer animation_;
    QVariantAnimation pulsation_;
    double battement_ = 0;
    qint64 pulsationsVues_ = 0;
    QImage orbe_;
};

}  // namespace brivo::runner
