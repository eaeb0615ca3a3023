#pragma once

#include "design/generated/tuiles_table.h"

#include <QPainterPath>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace brivo {

class BrivoHorloge;

// The square tile of a module: a squircle in the module's gradient with its glyph, today's
// date for the calendar, or the turning AI orb. Decorative: the row around it names it.
class BrivoTuile final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOrbePeriodeMs = 16000;

    BrivoTuile(QString cle, double size, QString iconSvg = {}, QWidget *parent = nullptr);
    // The tile of a module: its key (or admin key), its glyph key and the service's icon path.
    [[nodiscard]] static BrivoTuile *module(const QString &module, const QString &glyphe,
                                            const QString &iconPath, double size,
                                            QWidget *parent = nullptr);

    [[nodiscard]] static bool connue(const QString &cle);
    // The table's entry, else the default grey entry.
    [[nodiscard]] static const DonneesTuile &donnees(const QString &cle);
    // The key itself when the table knows it, else the key its icon path belongs to, else the
    // key unchanged.
    [[nodiscard]] static QString cleDe(const QString &cle, const QString &iconPath = {});
    [[nodiscard]] static std::optional<QString> cleDuChemin(const QString &iconPath);
    // The glyph in the 100-unit tile space: the tile's own glyph, else the service's icon
    // path, else the icon of the key's alias; none when no path results. Cached per key and
    // path data for the life of the process.
    [[nodiscard]] static std::optional<QPainterPath> glyphe(const QString &cle,
                                                            const DonneesTuile &donnees,
                                                            const QString &iconSvg);
    // "JANV" … "DÉC" for months 1 to 12.
    [[nodiscard]] static QString mois(int month);

    // The painters, each into rect (a square).
    static void peindre(QPainter &p, const QRectF &rect, const DonneesTuile &donnees, bool sombre,
                        const std::optional<QPainterPath> &glyphe, const QString &mois,
                        const QString &jour);
    static void peindreOrbe(QPainter &p, const QRectF &rect, const DonneesTuile &donnees,
                            bool sombre, double valeur);

    [[nodiscard]] const QString &cle() const { return cle_; }
    [[nodiscard]] const std::optional<QPainterPath> &glyphePath() const { return glyphe_; }
    [[nodiscard]] const QString &moisAffiche() const { return mois_; }
    [[nodiscard]] const QString &jourAffiche() const { return jour_; }
    // The orb tile's clock (nullptr for other tiles).
    [[nodiscard]] BrivoHorloge *horloge() const { return horloge_; }

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QString cle_;
    double size_;
    QString iconSvg_;
    std::optional<QPainterPath> glyphe_;
    QString mois_;
    QString jour_;
    BrivoHorloge *horloge_ = nullptr;
};

}  // namespace brivo
