#include "runner/brivo_identite.h"

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

QString issue(const MethodResult &r)
{
    if (r.isNotImplemented())
        return QStringLiteral("non implémentée");
    if (r.isError())
        return r.code() + QStringLiteral(": ") + r.message().value_or(QString());
    return QStringLiteral("ok ") + r.value().toDebugString();
}

TEST(BrivoIdentite, KeysAndPasskeysAnswerAsUnavailableAfterTheirChecks)
{
    struct Cas {
        bool passkey;
        const char *methode;
        ChannelValue arguments;
        QString attendu;
    };
    const ChannelValue ok = ChannelValue::map({{"rpId", "brivo.fr"}, {"challenge", "q83v-_8"}});
    const std::vector<Cas> table = {
        {false, "ranger", ChannelValue::map({{"cle", ""}, {"valeur", "x"}}),
         "arguments: cle ou valeur manquante"},
        {false, "ranger", ChannelValue::map({{"cle", "e2ee:s:1"}}),
         "arguments: cle ou valeur manquante"},
        {false, "ranger", ChannelValue::map({{"cle", "e2ee:s:1"}, {"valeur", ""}}),
         "echec: Trousseau : -25291"},
        {false, "lire", ChannelValue::map({{"cle", "e2ee:s:1"}}), "absent: "},
        {false, "existe", "pas une map", "ok false"},
        {false, "effacer", {}, "ok null"},
        {false, "autre", {}, "non implémentée"},
        {true, "connecter", ChannelValue::map({{"rpId", "brivo.fr"}}),
         "arguments: rpId ou challenge manquant"},
        {true, "autre", ChannelValue::map({{"challenge", "AAAA"}}),
         "arguments: rpId ou challenge manquant"},
        {true, "connecter", ChannelValue::map({{"rpId", "brivo.fr"}, {"challenge", "pas$base64"}}),
         "arguments: rpId ou challenge manquant"},
        {true, "creer", ok, "arguments: userId manquant"},
        {true, "connecter", ok,
         "indisponible: Les clés d’accès ne sont pas disponibles sur ce système."},
        {true, "autre", ok, "non implémentée"},
    };
    for (const Cas &c : table) {
        const MethodCall appel{QString::fromLatin1(c.methode), c.arguments};
        const MethodResult r =
            c.passkey ? BrivoIdentite::clesAcces(appel) : BrivoIdentite::cleBiometrique(appel);
        EXPECT_EQ(issue(r), c.attendu) << c.methode;
    }
    const MethodResult etat = BrivoIdentite::cleBiometrique({QStringLiteral("etat"), {}});
    EXPECT_FALSE(etat.value()["disponible"].toBool(true));
    EXPECT_EQ(etat.value()["biometrie"].toString(), "");
    // Padded, unpadded and plain base64 decode alike.
    EXPECT_EQ(BrivoIdentite::decoder(QStringLiteral("q83v-_8")),
              BrivoIdentite::decoder(QStringLiteral("q83v+/8=")));
    EXPECT_EQ(BrivoIdentite::decoder(QStringLiteral("q83v-_8")), QByteArray::fromHex("abcdeffbff"));
}

}  // namespace
}  // namespace brivo::runner
