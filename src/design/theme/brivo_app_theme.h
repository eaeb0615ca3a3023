#pragma once

#include "design/theme/brivo_theme.h"
#include "design/theme/brivo_type.h"

#include <QPalette>
#include <QString>

namespace brivo {

// Every colour role of the toolkit's scheme, each set from a token.
struct BrivoColorScheme {
    BrivoColor primary, onPrimary, secondary, onSecondary, tertiary, onTertiary, inversePrimary;
    BrivoColor error, onError, errorContainer, onErrorContainer;
    BrivoColor surface, surfaceBright, onSurface, inverseSurface, onInverseSurface;
    BrivoColor primaryContainer, onPrimaryContainer, secondaryContainer, onSecondaryContainer;
    BrivoColor surfaceDim, surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    BrivoColor surfaceContainerHigh, surfaceContainerHighest;
    BrivoColor onSurfaceVariant, outline, outlineVariant, shadow, scrim, surfaceTint;
    bool operator==(const BrivoColorScheme &) const = default;
};

// The fifteen text roles, each a finished named style.
struct BrivoTextTheme {
    BrivoTextStyle displayLarge, displayMedium, displaySmall;
    BrivoTextStyle headlineLarge, headlineMedium, headlineSmall;
    BrivoTextStyle titleLarge, titleMedium, titleSmall;
    BrivoTextStyle bodyLarge, bodyMedium, bodySmall;
    BrivoTextStyle labelLarge, labelMedium, labelSmall;
    bool operator==(const BrivoTextTheme &) const = default;
};

// The complete theme of the stock controls: scheme, text roles, palette and the style sheet
// of the stock widgets, plus the tokens it was built from (its only extension).
struct BrivoThemeData {
    BrivoTokens tokens;
    QString fontFamily;
    BrivoColor background, hoverColor, highlightColor, splashColor;
    BrivoColorScheme scheme;
    BrivoTextTheme text;
    QPalette palette;
    QString styleSheet;
    int tooltipDelayMs = 650;
    bool operator==(const BrivoThemeData &) const = default;
};

// The app's themes, built from the appearance and brand held by ThemeController.
class AppTheme final {
public:
    // The tokens of the first theme spec for the brightness, with the current brand.
    [[nodiscard]] static BrivoTokens tokens(Brightness brightness, bool contrasteEleve = false,
                                            bool gras = false);
    [[nodiscard]] static BrivoThemeData build(Brightness brightness, bool contrasteEleve = false,
                                              bool gras = false);
};

}  // namespace brivo
