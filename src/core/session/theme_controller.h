#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

namespace brivo {

enum class ThemeMode { System, Light, Dark };

// An opaque colour as 0xAARRGGBB (core has no GUI types; the design system makes a QColor).
using Argb = std::uint32_t;

// The appearance chosen on this machine and the brand colour of the active server, which follows
// each switch of server. The design system builds its tokens from mode() and brand().
class ThemeController final : public QObject {
    Q_OBJECT
public:
    static inline const QString kModeKey = QStringLiteral("brivo-admin-theme");
    static inline const QString kOlderModeKey = QStringLiteral("brivo-theme-mode");
    static inline const QString kMovedKey = QStringLiteral("brivo-apparence-v2");

    static ThemeController &instance();

    [[nodiscard]] ThemeMode mode() const { return mode_; }
    [[nodiscard]] const std::optional<Argb> &brand() const { return brand_; }

    // Restores the mode from the preferences (after the one-time move); always notifies.
    void load();
    void setMode(ThemeMode mode);
    // A hexadecimal colour text ("#abc", "#AABBCC"); nullopt or unreadable clears the brand.
    void setBrand(const std::optional<QString> &hex);

    // "#abc" / "aabbcc" with blanks around; nullopt for any other form.
    [[nodiscard]] static std::optional<Argb> parseHex(const std::optional<QString> &text);
    [[nodiscard]] static QString modeName(ThemeMode mode);

    // Back to the start state (tests).
    void reset();

signals:
    void changed();

private:
    ThemeController();
    ThemeMode mode_ = ThemeMode::System;
    std::optional<Argb> brand_;
};

}  // namespace brivo
