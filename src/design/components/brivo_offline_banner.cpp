#include "design/components/brivo_offline_banner.h"

#include "core/services/clock.h"
#include "design/components/brivo_button.h"
#include "design/components/brivo_glass.h"
#include "design/components/brivo_glyph_view.h"
#include "design/components/brivo_kit_glyphs.h"
#include "design/components/brivo_text_label.h"
#include "design/format/brivo_format.h"
#include "design/theme/brivo_type.h"

#include <QHBoxLayout>

namespace brivo {

bool BrivoOfflineBanner::visibleFor(const std::optional<CacheStatus> &status)
{
    return status && status->fromCache && status->error.has_value();
}

QString BrivoOfflineBanner::quand(const QDateTime &savedAt, const QDateTime &now)
{
    const QDateTime local = savedAt.toLocalTime();
    const QString heure = BrivoFormat::formatPattern(local, QStringLiteral("HH:mm"));
    // Calendar days between the two local dates: hours divided by 24 would mislabel the
    // days around a daylight-saving change.
    const qint64 jours = local.date().daysTo(now.toLocalTime().date());
    if (jours == 0)
        return heure;
    if (jours == 1)
        return QStringLiteral("hier ") + heure;
    return BrivoFormat::formatPattern(local, QStringLiteral("d MMM")) + u' ' + heure;
}

QString BrivoOfflineBanner::texte(const CacheStatus &status, const QDateTime &now)
{
    const QString raison =
        status.noNetwork() ? QStringLiteral("Hors ligne") : QStringLiteral("Instance injoignable");
    return raison + QStringLiteral(" — données de ") + quand(status.savedAt, now);
}

BrivoOfflineBanner::BrivoOfflineBanner(std::optional<CacheStatus> status,
                                       std::function<void()> onRetry, QMargins insets,
                                       QWidget *parent)
    : QWidget(parent)
{
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(insets);
    if (!visibleFor(status)) {
        setFixedSize(0, 0);
        return;
    }
    const BrivoTokens t = BrivoTokens::of(this);
    const QString text = texte(*status, Clock::instance().now());
    auto *glass = new BrivoGlass;
    glass->setRadius(20);
    auto *row = new QHBoxLayout(glass);
    row->setContentsMargins(14, 6, 6, 6);
    row->setSpacing(0);
    auto *glyph = new BrivoGlyphView(GlyphePath{glyphe::nuageBarre()}, 16,
                                     [](const BrivoTokens &k) { return k.text2; });
    row->addWidget(glyph, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    row->addWidget(new BrivoTextLabel(text, BrivoType(t).body(t.text2, 0.8, 600), 2), 1);
    BrivoButton::State retry{QStringLiteral("Réessayer"), BrivoButtonVariant::Ghost};
    retry.ink = t.brand;
    retry.labelWeight = 700;
    retry.labelFactor = 0.8;
    retry_ = new BrivoButton(retry, std::move(onRetry));
    retry_->setMinimumSize(44, 32);
    row->addWidget(retry_, 0, Qt::AlignVCenter);
    glass->setMinimumHeight(22 + 12);
    outer->addWidget(glass);
    // One live region: the inner elements are not read separately.
    setAccessibleName(text);
    setAccessibleDescription(QStringLiteral("live"));
}

}  // namespace brivo
