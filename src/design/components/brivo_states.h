#pragma once

// The placeholder states every list and screen shows: nothing to show, a failed load, and
// skeletons while loading (the shimmering form of BrivoSquelette).

#include "design/components/brivo_glyphes_kit.h"
#include "design/components/brivo_spinner.h"

#include <QScrollArea>

#include <functional>
#include <optional>

namespace brivo {

class BrivoButton;
class BrivoTextLabel;

// A centred block: glyph, title, optional message and optional button; scrolls when short.
class BrivoEmptyState final : public QScrollArea {
    Q_OBJECT
public:
    struct Options {
        BrivoGlyph icon = GlypheKit::Tiroir;
        QString title;
        std::optional<QString> message;
        std::optional<QString> actionLabel;
        std::function<void()> onAction;  // no button without both label and action
        bool compact = false;
    };
    explicit BrivoEmptyState(Options options, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] BrivoButton *actionButton() const { return button_; }

private:
    BrivoTextLabel *title_ = nullptr;
    BrivoTextLabel *message_ = nullptr;
    BrivoButton *button_ = nullptr;
};

namespace texts {
inline const QString kChargementImpossible = QStringLiteral("Chargement impossible");
inline const QString kReessayer = QStringLiteral("Réessayer");
}  // namespace texts

// The empty state of a failed load: crossed-out Wi-Fi, "Chargement impossible", the message
// and, with a retry, "Réessayer".
[[nodiscard]] BrivoEmptyState *brivoErrorState(std::optional<QString> message,
                                               std::function<void()> onRetry = {},
                                               QWidget *parent = nullptr);

// A shimmering block; a width of none takes the width the layout gives.
[[nodiscard]] inline BrivoSquelette *brivoSkeleton(std::optional<double> width, double height,
                                                   double radius = 14)
{
    return new BrivoSquelette(width.value_or(0), height, radius, nullptr,
                              BrivoSquelette::Effet::Reflet);
}

// Shimmering placeholder rows (optional round avatar, two text lines of varying width).
[[nodiscard]] inline QWidget *brivoListSkeleton(int rows, bool avatar)
{
    return BrivoSquelette::liste(rows, avatar, BrivoSquelette::Effet::Reflet);
}

}  // namespace brivo
