#pragma once

#include "design/theme/brivo_color.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPainter;

namespace brivo {

// The built-in glyphs: module icons by key and the design system's symbols.
enum class BrivoSymbole {
    Check,
    CheckCercle,
    Exclamation,
    ExclamationTriangle,
    ExclamationCercle,
    Info,
    InfoCercle,
    Croix,
    WifiBarre,
    ChevronGauche
};

// One built-in 24-unit vector icon, drawn tinted at any size.
class BrivoIcon final : public QWidget {
    Q_OBJECT
public:
    BrivoIcon(QString name, double size, BrivoColor color, QWidget *parent = nullptr);

    // The path data of an icon; unknown keys give the "dashboard" icon.
    [[nodiscard]] static QString path(const QString &name);
    // The path data of a key of the icon table, none for another key.
    [[nodiscard]] static std::optional<QString> find(const QString &name);
    [[nodiscard]] static QStringList keys();
    [[nodiscard]] static QString symbolPath(BrivoSymbole symbole);
    [[nodiscard]] static int count();
    // The one-path SVG document of a path (view box 0 0 24 24, even-odd).
    [[nodiscard]] static QByteArray svg(const QString &pathData);
    // Rendered at size × size device pixels, every painted pixel in color (coverage kept).
    // Cached per path, size and colour.
    [[nodiscard]] static QImage render(const QString &pathData, int size, const BrivoColor &color);
    static void paint(QPainter &p, const QRectF &rect, const QString &name,
                      const BrivoColor &color);
    static void paintSymbol(QPainter &p, const QRectF &rect, BrivoSymbole symbole,
                            const BrivoColor &color);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name_;
    double size_;
    BrivoColor color_;
};

// A symbol drawn at a size and colour (the alert's close cross, the banner's Wi-Fi glyph).
class BrivoSymbol final : public QWidget {
    Q_OBJECT
public:
    BrivoSymbol(BrivoSymbole symbole, double size, BrivoColor color, QWidget *parent = nullptr);
    void setColor(const BrivoColor &color);
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BrivoSymbole symbole_;
    double size_;
    BrivoColor color_;
};

}  // namespace brivo
