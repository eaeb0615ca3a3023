#include "design/components/brivo_text_label.h"

#include "design/theme/brivo_theme.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace brivo {

BrivoTextLabel::BrivoTextLabel(const QString &text, const BrivoTextStyle &style, int maxLines,
                               QWidget *parent)
    : QLabel(parent), maxLines_(std::max(1, maxLines))
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setStyle(style);
    connect(&BrivoTheme::instance(), &BrivoTheme::changed, this, &BrivoTextLabel::followTheme);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (maxLines_ > 1) {
        QSizePolicy sp = sizePolicy();
        sp.setHeightForWidth(true);
        setSizePolicy(sp);
    }
}

void BrivoTextLabel::setStyle(const BrivoTextStyle &style)
{
    style_ = style;
    colorRole_ = BrivoTokens::of(this).role(style.color);
    setFont(style.font());
    updateGeometry();
    update();
}

void BrivoTextLabel::followTheme()
{
    if (colorRole_ < 0)
        return;
    style_.color = BrivoTokens::of(this).ofRole(colorRole_);
    update();
}

QStringList BrivoTextLabel::lines(int width) const
{
    QStringList out;
    const QString t = text();
    QTextLayout layout(t, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (out.size() == maxLines_ - 1) {
            const QString rest = t.mid(line.textStart()).simplified();
            out << QFontMetrics(font()).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        out << t.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (out.isEmpty())
        out << QString();
    return out;
}

QSize BrivoTextLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + 1,
                 int(std::ceil(style_.lineHeight())));
}

QSize BrivoTextLabel::minimumSizeHint() const
{
    return QSize(std::min(sizeHint().width(), 24), int(std::ceil(style_.lineHeight())));
}

int BrivoTextLabel::heightForWidth(int width) const
{
    return int(std::ceil(style_.lineHeight() * lines(width).size()));
}

void BrivoTextLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setFont(font());
    p.setPen(style_.color.qcolor());
    const QFontMetricsF fm(font());
    const double lh = style_.lineHeight();
    const QStringList shown = lines(width());
    const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
    double y = 0;
    if (alignment() & Qt::AlignVCenter)
        y = (height() - lh * shown.size()) / 2;
    for (const QString &line : shown) {
        const QString s = maxLines_ == 1 ? fm.elidedText(line, Qt::ElideRight, width()) : line;
        const double w = fm.horizontalAdvance(s);
        const double x = h & Qt::AlignHCenter ? (width() - w) / 2
                         : h & Qt::AlignRight ? width() - w
                                              : 0;
        p.drawText(QPointF(x, y + (lh - fm.height()) / 2 + fm.ascent()), s);
        y += lh;
    }
}

}  // namespace brivo
