#pragma once

#include "core/cache/brivo_cache.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

namespace brivo {

class BrivoButton;

// Says that the data shown comes from the cache because the refresh failed, since when and
// why, with "Réessayer". Shown only for cached data whose refresh failed.
class BrivoOfflineBanner final : public QWidget {
    Q_OBJECT
public:
    BrivoOfflineBanner(std::optional<CacheStatus> status, std::function<void()> onRetry = {},
                       QMargins insets = {}, QWidget *parent = nullptr);

    [[nodiscard]] static bool visibleFor(const std::optional<CacheStatus> &status);
    // "Hors ligne" or "Instance injoignable", " — données de " and the time of the copy.
    [[nodiscard]] static QString texte(const CacheStatus &status, const QDateTime &now);
    // The copy's time: "HH:mm" today, "hier HH:mm" the day before, else "d MMM HH:mm"; days
    // are counted between local calendar dates.
    [[nodiscard]] static QString quand(const QDateTime &savedAt, const QDateTime &now);
    [[nodiscard]] BrivoButton *retryButton() const { return retry_; }

private:
    BrivoButton *retry_ = nullptr;
};

}  // namespace brivo
