#include "design/components/brivo_avatar.h"

#include <gtest/gtest.h>

using namespace brivo;

TEST(BrivoAvatar, InitialsAndColours)
{
    struct Row {
        const char *name, *initials;
    };
    const Row rows[] = {
        {"Jean-Pierre Martin", "JP"},  // two hyphenated first names
        {"     ", "?"},
        {"élodie", "É"},                    // lower-case accented letter
        {"marie.durand@exemple.fr", "MD"},  // split at the dots and the at sign
        {"Durand & Fils", "DF"},
        {"(Atelier) · Nord", "AN"},
        {"Zoë", "Z"},
        {"e\u0301mile roux", "E\u0301R"},  // a grapheme cluster stays whole
    };
    for (const Row &r : rows)
        EXPECT_EQ(BrivoAvatar::initials(QString::fromUtf8(r.name)), QString::fromUtf8(r.initials))
            << r.name;
    EXPECT_EQ(BrivoAvatar::premiereLettre(QString()), QString());

    const QString nom = QStringLiteral("Alice Martin");
    EXPECT_EQ(BrivoAvatar::couleur(nom, std::nullopt), BrivoAvatar::couleur(nom, std::nullopt));
    unsigned sum = 0;
    for (QChar c : nom)
        sum += c.unicode();
    const unsigned palette[] = {0xFF5B5BD6, 0xFF007AFF, 0xFF1E9150, 0xFFFF9500,
                                0xFFAF52DE, 0xFFFF2D55, 0xFF17899F, 0xFF5E5CE6};
    EXPECT_EQ(BrivoAvatar::couleur(nom, std::nullopt).argb32(), palette[sum % 8]);
    EXPECT_EQ(BrivoAvatar::couleur(nom, kBlack), kBlack);
}
