#pragma once

#include "core/realtime/connexion_etat.h"

#include "design/theme/brivo_theme.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace brivo {

class BrivoGlass;
class BrivoButton;

// An activity indicator (rotating spokes), or a progress ring when the progress is known.
class BrivoSpinner final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoSpinner(std::optional<double> value = {}, std::optional<BrivoColor> color = {},
                          QWidget *parent = nullptr);
    void setValue(std::optional<double> value);
    void setStrokeWidth(double width)
    {
        strokeWidth_ = width;
        update();
    }
    // Radius for the space offered: the smallest of 20 and the finite sides, halved, 6..20.
    [[nodiscard]] static double radiusFor(double width, double height);
    // Spokes at rotation phase 0..1, fitted in rect.
    static void paintIndeterminate(QPainter &p, const QRectF &rect, const BrivoColor &color,
                                   double phase);
    [[nodiscard]] QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<double> value_;
    std::optional<BrivoColor> color_;
    double strokeWidth_ = 3;
    QVariantAnimation spin_;
};

// A skeleton block that breathes while content loads (still at 0.775 under reduced motion),
// or, as the placeholder of lists and screens, shimmers: a light band sweeps it from left to
// right every 1500 ms (plain fill under reduced motion).
class BrivoSquelette final : public QWidget {
    Q_OBJECT
public:
    enum class Effet { Souffle, Reflet };
    static constexpr int kRefletMs = 1500;

    // A width of 0 or less takes the width the layout gives.
    BrivoSquelette(double width, double height, double radius = 14, QWidget *parent = nullptr,
                   Effet effet = Effet::Souffle);
    // The list skeleton: rows with an optional 40 × 40 avatar and two text blocks.
    [[nodiscard]] static QWidget *liste(int lignes = 6, bool avatar = true,
                                        Effet effet = Effet::Souffle);
    [[nodiscard]] double opacity() const;
    [[nodiscard]] bool isBreathing() const;
    [[nodiscard]] Effet effet() const { return effet_; }
    // Where the shimmer's band stands, 0..1 through its sweep; none when it stands still.
    [[nodiscard]] std::optional<double> reflet() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow();
    [[nodiscard]] QVariantAnimation &clock()
    {
        return effet_ == Effet::Souffle ? souffle_ : reflet_;
    }
    double radius_;
    Effet effet_;
    QVariantAnimation souffle_;
    QVariantAnimation reflet_;
};

// The floating glass pill telling that a live connection is lost or coming back.
class BrivoConnexionBandeau final : public QWidget {
    Q_OBJECT
public:
    BrivoConnexionBandeau(BrivoConnexionEtat etat, std::function<void()> onReessayer = {},
                          QString libelle = {}, QWidget *parent = nullptr);
    void setEtat(BrivoConnexionEtat etat);
    [[nodiscard]] BrivoConnexionEtat etat() const { return etat_; }
    [[nodiscard]] QString texte() const;
    [[nodiscard]] BrivoButton *retryButton() const { return retry_; }

private:
    void rebuild();
    // Grows into or shrinks out of its new height while the content fades in.
    void animate();
    BrivoConnexionEtat etat_;
    QVariantAnimation taille_;
    std::function<void()> onReessayer_;
    QString libelle_;
    QWidget *pill_ = nullptr;
    BrivoButton *retry_ = nullptr;
};

}  // namespace brivo
