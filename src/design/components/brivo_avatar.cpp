#include "design/components/brivo_avatar.h"

#include "design/kit/texte_lignes.h"
#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <array>
#include <cmath>

namespace brivo {

namespace {

constexpr std::array<unsigned int, 8> kPalette{0xFF5B5BD6, 0xFF007AFF, 0xFF1E9150, 0xFFFF9500,
                                               0xFFAF52DE, 0xFFFF2D55, 0xFF17899F, 0xFF5E5CE6};

}  // namespace

BrivoAvatar::BrivoAvatar(Options options, QWidget *parent) : QWidget(parent), o_(std::move(options))
{
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    photo_.demander(this, o_.photoUrl);
}

QString BrivoAvatar::premiereLettre(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

QString BrivoAvatar::initials(const QString &name)
{
    static const QRegularExpression separators(
        QStringLiteral("[\\s@._\\-\u2013\u2014&,:;/\u00B7|()]+"));
    const QStringList parts = name.trimmed().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return premiereLettre(parts[0]);
    return premiereLettre(parts[0]) + premiereLettre(parts[1]);
}

BrivoColor BrivoAvatar::couleur(const QString &name, std::optional<BrivoColor> color)
{
    if (color)
        return *color;
    unsigned int sum = 0;
    for (const QChar c : name)
        sum += c.unicode();
    return BrivoColor::argb(kPalette[sum % kPalette.size()]);
}

QSize BrivoAvatar::sizeHint() const
{
    const int side = int(std::ceil(o_.size));
    return {side, side};
}

void BrivoAvatar::paintEvent(QPaintEvent *)
{
    const BrivoTokens t = BrivoTokens::of(this);
    const double s = o_.size;
    const BrivoColor c = couleur(o_.name, o_.color);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF shape(0, 0, s, s);
    QPainterPath forme;
    if (o_.square)
        forme.addRoundedRect(shape, 0.3 * s, 0.3 * s);
    else
        forme.addEllipse(shape);
    if (photo_.chargee()) {
        peindreCouverture(p, forme, photo_.image());
    } else {
        const BrivoColor ink = o_.square ? t.brandText : c;
        p.fillPath(forme, (o_.square ? t.brandSoft : t.moduleTile(c)).qcolor());
        const QRectF inner = shape.adjusted(0.14 * s, 0.14 * s, -0.14 * s, -0.14 * s);
        const QString letters = initials(o_.name);
        const QFont font = policeAjustee(
            letters, BrivoType(t).body(ink, s / 40 * 0.82, 700, 1.0).font(), inner.width());
        p.setFont(font);
        p.setPen(ink.qcolor());
        p.drawText(inner, Qt::AlignCenter, letters);
    }
    if (o_.presence) {
        const double d = 0.28 * s;
        const QRectF dot(s + 1 - d, s + 1 - d, d, d);
        p.setPen(QPen(t.surface.qcolor(), 2));
        p.setBrush((*o_.presence ? t.success : t.text3).qcolor());
        p.drawEllipse(dot);
    }
}

}  // namespace brivo
