#pragma once

#include "design/theme/brivo_type.h"

#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace brivo {

class BrivoHorloge;

// The icon-sized AI mark: a pastel disc with a turning sweep, soft reflections and a rim.
struct BrivoOrbeMiniPainter {
    bool sombre = false;
    double angle = 0.0;  // radians

    void paint(QPainter &p, const QRectF &box) const;
    // The disc's diameter in a box whose shortest side is m.
    [[nodiscard]] static double diametre(double m);
};

// The mini orb: still, or pulsing and turning while the AI is busy (still under reduced
// motion). Hidden from assistive technologies unless it has a label.
class BrivoOrbeMini final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodeMs = 7200;

    explicit BrivoOrbeMini(double size = 24, QString semanticLabel = {}, bool occupe = false,
                           QWidget *parent = nullptr);

    // Pulse scale and sweep angle of the busy orb at clock value v (0..1).
    [[nodiscard]] static double echelle(double v);
    [[nodiscard]] static double angle(double v);
    [[nodiscard]] bool anime() const;
    [[nodiscard]] BrivoHorloge *horloge() const { return horloge_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double size_;
    bool occupe_;
    BrivoHorloge *horloge_ = nullptr;
};

// A gradient ring that fades into a gap and turns once per 1.6 s.
class BrivoAnneauIA final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodeMs = 1600;
    explicit BrivoAnneauIA(double size, QWidget *parent = nullptr);
    static void paintRing(QPainter &p, const QRectF &box, bool sombre, double turn);
    [[nodiscard]] BrivoHorloge *horloge() const { return horloge_; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double size_;
    BrivoHorloge *horloge_;
};

// A line of text over which a light band slides from right to left every 2.4 s; plain text in
// the secondary colour under reduced motion.
class BrivoChatoie final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodeMs = 2400;
    explicit BrivoChatoie(QString texte, std::optional<BrivoTextStyle> style = {}, int maxLines = 0,
                          QWidget *parent = nullptr);

    void setTexte(const QString &texte);
    [[nodiscard]] const QString &texte() const { return texte_; }
    // The lines drawn at a width (the last one elided when maxLines cuts the text).
    [[nodiscard]] QStringList lignes(int width) const;
    [[nodiscard]] bool brille() const;
    [[nodiscard]] BrivoHorloge *horloge() const { return horloge_; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] BrivoTextStyle style() const;
    QString texte_;
    std::optional<BrivoTextStyle> style_;
    int maxLines_;
    BrivoHorloge *horloge_;
};

// The line shown while the AI works: a busy mini orb and a shimmering text of two lines at most.
class BrivoAttenteIA final : public QWidget {
    Q_OBJECT
public:
    explicit BrivoAttenteIA(QString texte, std::optional<BrivoTextStyle> style = {},
                            double taille = 18, QWidget *parent = nullptr);
    [[nodiscard]] BrivoChatoie *chatoie() const { return chatoie_; }

private:
    BrivoChatoie *chatoie_;
};

// The icon view of the design system: the sparkles glyph ("ai") is the still mini orb (the
// colour is not used); every other key is the plain icon.
[[nodiscard]] QWidget *brivoGlyphe(const QString &icone, std::optional<BrivoColor> color = {},
                                   const QString &semanticLabel = {}, double size = 24,
                                   QWidget *parent = nullptr);

}  // namespace brivo
