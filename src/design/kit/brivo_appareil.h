#pragma once

namespace brivo {

// Width tiers and the device class.
enum class BrivoPalier { Etroit, Moyen, Large };
enum class BrivoAppareil { Iphone, Ipad, Mac, Android };

// This desktop build is always the desktop class: phone and tablet branches are never taken.
[[nodiscard]] constexpr BrivoAppareil brivoAppareil() { return BrivoAppareil::Mac; }
[[nodiscard]] constexpr bool brivoApple() { return brivoAppareil() != BrivoAppareil::Android; }

// Narrow below 700, large above 1100, medium between (both bounds medium).
[[nodiscard]] constexpr BrivoPalier brivoPalier(double largeur)
{
    if (largeur < 700)
        return BrivoPalier::Etroit;
    return largeur > 1100 ? BrivoPalier::Large : BrivoPalier::Moyen;
}
// List and detail side by side: a large window with at least 700 available.
[[nodiscard]] constexpr bool brivoListeDetail(double largeurMedia, double disponible)
{
    return brivoPalier(largeurMedia) == BrivoPalier::Large && disponible >= 700;
}
// The navigation rail shows from the medium tier.
[[nodiscard]] constexpr bool brivoIsWide(double largeur)
{
    return brivoPalier(largeur) != BrivoPalier::Etroit;
}

}  // namespace brivo
