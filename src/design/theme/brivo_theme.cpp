#include "design/theme/brivo_theme.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace brivo {

namespace {

constexpr char kOverrideProperty[] = "brivoTokens";

QColor argb(QRgb value) { return QColor::fromRgba(value); }

}  // namespace

BrivoTokens BrivoTokens::fallback(Brightness brightness, bool contrasteEleve)
{
    BrivoTokens t;
    t.brightness = brightness;
    t.contrasteEleve = contrasteEleve;
    const bool dark = brightness == Brightness::Dark;
    if (!contrasteEleve && !dark) {
        t.bg = argb(0xFFF4F6FB);
        t.surface = argb(0xFFFFFFFF);
        t.line = argb(0xFFE3E8F0);
        t.text = argb(0xFF111827);
        t.text2 = argb(0xFF4B5563);
        t.brand = argb(0xFF5B5BD6);
        t.onBrand = argb(0xFFFFFFFF);
        t.scrim = argb(0x61111827);
    } else if (!contrasteEleve) {
        t.bg = argb(0xFF0D1020);
        t.surface = argb(0xFF151A2E);
        t.line = argb(0xFF262D47);
        t.text = argb(0xFFEEF1F8);
        t.text2 = argb(0xFFAAB2C8);
        t.brand = argb(0xFF8989E1);
        t.onBrand = argb(0xFF0D1020);
        t.scrim = argb(0xB803050E);
    } else if (!dark) {
        t.bg = argb(0xFFFFFFFF);
        t.surface = argb(0xFFFFFFFF);
        t.line = argb(0xFF8C96A8);
        t.text = argb(0xFF000000);
        t.text2 = argb(0xFF1F2937);
        t.brand = argb(0xFF3F3FB8);
        t.onBrand = argb(0xFFFFFFFF);
        t.scrim = argb(0x8C000000);
    } else {
        t.bg = argb(0xFF000000);
        t.surface = argb(0xFF0B0D14);
        t.line = argb(0xFF8A93A6);
        t.text = argb(0xFFFFFFFF);
        t.text2 = argb(0xFFE5E7EB);
        t.brand = argb(0xFFB4B6FF);
        t.onBrand = argb(0xFF000000);
        t.scrim = argb(0xCC000000);
    }
    return t;
}

BrivoTokens BrivoTokens::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(kOverrideProperty);
        if (value.isValid() && value.canConvert<BrivoTokens>())
            return value.value<BrivoTokens>();
    }
    return BrivoTheme::instance().tokens();
}

QColor brivoVoile(const BrivoTokens &tokens)
{
    QColor veil = tokens.scrim;
    if (tokens.contrasteEleve)
        veil.setAlphaF(std::min<float>(1.0f, veil.alphaF() * 1.3f));
    return veil;
}

BrivoTheme::BrivoTheme() : tokens_(BrivoTokens::fallback(Brightness::Light)) {}

BrivoTheme &BrivoTheme::instance()
{
    static BrivoTheme theme;
    return theme;
}

void BrivoTheme::setTokens(const BrivoTokens &tokens)
{
    if (tokens == tokens_)
        return;
    tokens_ = tokens;
    emit changed();
}

void BrivoTheme::setSubtreeTokens(QWidget *root, std::optional<BrivoTokens> tokens)
{
    if (!root)
        return;
    root->setProperty(kOverrideProperty,
                      tokens ? QVariant::fromValue(*tokens) : QVariant());
    root->update();
    emit instance().changed();
}

}  // namespace brivo
