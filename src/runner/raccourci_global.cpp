#include "runner/raccourci_global.h"

#include <QShortcut>
#include <QWidget>

namespace brivo::runner {

namespace {
// USB HID usages of the keyboard page (0x07), as one number.
constexpr qint64 kPageClavier = 0x070000;

std::optional<int> touchePhysique(qint64 usage)
{
    const qint64 u = usage - kPageClavier;
    if (u >= 0x04 && u <= 0x1D)
        return Qt::Key_A + int(u - 0x04);
    if (u >= 0x1E && u <= 0x26)
        return Qt::Key_1 + int(u - 0x1E);
    if (u == 0x27)
        return Qt::Key_0;
    if (u >= 0x3A && u <= 0x45)
        return Qt::Key_F1 + int(u - 0x3A);
    switch (u) {
    case 0x28: return Qt::Key_Return;
    case 0x29: return Qt::Key_Escape;
    case 0x2B: return Qt::Key_Tab;
    case 0x2C: return Qt::Key_Space;
    default: return std::nullopt;
    }
}

// Logical keys below the Unicode limit are characters.
std::optional<int> toucheLogique(qint64 id)
{
    if (id < 0x20 || id >= 0x110000 || (id >= 0xD800 && id <= 0xDFFF))
        return std::nullopt;
    const char32_t point = char32_t(id);
    const QString texte = QString::fromUcs4(&point, 1).toUpper();
    return texte.size() == 1 ? std::optional<int>(texte.at(0).unicode()) : std::nullopt;
}
}  // namespace

std::optional<QKeySequence> RaccourciGlobal::sequence(const ChannelMap &raccourci)
{
    std::optional<int> touche;
    if (raccourci.value(QStringLiteral("keyId")).isInt())
        touche = toucheLogique(raccourci.value(QStringLiteral("keyId")).toInt());
    if (!touche && raccourci.value(QStringLiteral("usageCode")).isInt())
        touche = touchePhysique(raccourci.value(QStringLiteral("usageCode")).toInt());
    if (!touche)
        return std::nullopt;
    // Command is the usual modifier of the Mac: it becomes Ctrl here, and Control becomes Meta.
    Qt::KeyboardModifiers mods;
    for (const ChannelValue &m : raccourci.value(QStringLiteral("modifiers")).toList()) {
        const QString nom = m.toString();
        if (nom == QLatin1String("meta"))
            mods |= Qt::ControlModifier;
        else if (nom == QLatin1String("control"))
            mods |= Qt::MetaModifier;
        else if (nom == QLatin1String("alt"))
            mods |= Qt::AltModifier;
        else if (nom == QLatin1String("shift"))
            mods |= Qt::ShiftModifier;
        else
            return std::nullopt;  // capsLock, fn: no combination holds them
    }
    return QKeySequence(QKeyCombination(mods, Qt::Key(*touche)));
}

bool RaccourciGlobal::enregistrer(const ChannelMap &raccourci, QWidget *fenetre)
{
    retirer();
    const std::optional<QKeySequence> touches = sequence(raccourci);
    const QString portee =
        raccourci.value(QStringLiteral("scope")).toString(QStringLiteral("system"));
    if (!touches || !fenetre || portee != QLatin1String("inapp"))
        return false;
    raccourci_ = new QShortcut(*touches, fenetre);
    raccourci_->setContext(Qt::ApplicationShortcut);
    connect(raccourci_, &QShortcut::activated, this, &RaccourciGlobal::declenche);
    return true;
}

void RaccourciGlobal::retirer()
{
    if (raccourci_)
        delete raccourci_.data();
}

}  // namespace brivo::runner
