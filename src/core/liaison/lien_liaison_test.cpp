#include "core/liaison/lien_liaison.h"
#include "core/liaison/cryptographie_liaison.h"
#include "core/liaison/demande_liaison.h"

#include <QCryptographicHash>
#include <QSet>

#include <gtest/gtest.h>
#include <sodium.h>

namespace brivo {
namespace {

const QString kJeton = QStringLiteral("AbCdEfGh_ij-KLMN");  // 16 characters
QString secretB64(int octets, bool padding = false)
{
    QByteArray s(octets, '\x7f');
    s[0] = '\xfb';  // a byte that encodes to "-" or "_" in base64url
    return QString::fromLatin1(
        s.toBase64(QByteArray::Base64UrlEncoding
                   | (padding ? QByteArray::KeepTrailingEquals : QByteArray::OmitTrailingEquals)));
}

struct LienCas {
    const char *nom;
    QString texte;
    std::optional<RefusLien> refus;  // none: a link
    QString origine;
};

TEST(LienLiaison, ReadsLinksAndRefusesTheRest)
{
    const QString s = secretB64(32);
    const std::vector<LienCas> cas = {
        {"qr",
         "https://mon.espace.fr/mobile/connecter/#j=" + kJeton + "&s=" + s,
         {},
         "https://mon.espace.fr"},
        {"without final slash",
         "https://mon.espace.fr/mobile/connecter#j=" + kJeton + "&s=" + s,
         {},
         "https://mon.espace.fr"},
        {"padded secret",
         "https://e.fr/mobile/connecter/#j=" + kJeton + "&s=" + secretB64(32, true),
         {},
         "https://e.fr"},
        {"port kept",
         "https://e.fr:8443/mobile/connecter/#j=" + kJeton + "&s=" + s,
         {},
         "https://e.fr:8443"},
        {"default port dropped",
         "https://e.fr:443/mobile/connecter/#j=" + kJeton + "&s=" + s,
         {},
         "https://e.fr"},
        {"http on loopback",
         "http://127.0.0.1:8000/mobile/connecter/#j=" + kJeton + "&s=" + s,
         {},
         "http://127.0.0.1:8000"},
        {"http on localhost",
         "http://localhost:9/mobile/connecter/#j=" + kJeton + "&s=" + s,
         {},
         "http://localhost:9"},
        {"http elsewhere",
         "http://e.fr/mobile/connecter/#j=" + kJeton + "&s=" + s,
         RefusLien::pasUnLien,
         {}},
        {"other scheme",
         "ftp://e.fr/mobile/connecter/#j=" + kJeton + "&s=" + s,
         RefusLien::pasUnLien,
         {}},
        {"not an address", "bonjour", RefusLien::pasUnLien, {}},
        {"other path", "https://e.fr/admin/#j=" + kJeton + "&s=" + s, RefusLien::adresseSeule, {}},
        {"bare server", "https://e.fr", RefusLien::adresseSeule, {}},
        {"token 15",
         "https://e.fr/mobile/connecter/#j=" + kJeton.left(15) + "&s=" + s,
         RefusLien::incomplet,
         {}},
        {"token 128",
         "https://e.fr/mobile/connecter/#j=" + QString(128, 'a') + "&s=" + s,
         {},
         "https://e.fr"},
        {"token 129",
         "https://e.fr/mobile/connecter/#j=" + QString(129, 'a') + "&s=" + s,
         RefusLien::incomplet,
         {}},
        {"token with a dot",
         "https://e.fr/mobile/connecter/#j=" + kJeton + ".x&s=" + s,
         RefusLien::incomplet,
         {}},
        {"secret 31",
         "https://e.fr/mobile/connecter/#j=" + kJeton + "&s=" + secretB64(31),
         RefusLien::incomplet,
         {}},
        {"secret 33",
         "https://e.fr/mobile/connecter/#j=" + kJeton + "&s=" + secretB64(33),
         RefusLien::incomplet,
         {}},
        {"standard alphabet",
         "https://e.fr/mobile/connecter/#j=" + kJeton
             + "&s=" + QString(s).replace('-', '+').replace('_', '/'),
         RefusLien::incomplet,
         {}},
        {"secret in the query",
         "https://e.fr/mobile/connecter/?j=" + kJeton + "&s=" + s,
         RefusLien::incomplet,
         {}},
        {"no fragment", "https://e.fr/mobile/connecter/", RefusLien::incomplet, {}},
    };
    for (const LienCas &c : cas) {
        SCOPED_TRACE(c.nom);
        const AnalyseLien a = analyserLienLiaison(QStringLiteral("  ") + c.texte + "\n");
        if (c.refus) {
            ASSERT_TRUE(std::holds_alternative<RefusLien>(a));
            EXPECT_EQ(std::get<RefusLien>(a), *c.refus);
        } else {
            ASSERT_TRUE(std::holds_alternative<LienLiaison>(a));
            const LienLiaison &l = std::get<LienLiaison>(a);
            EXPECT_EQ(l.origine, c.origine);
            EXPECT_EQ(l.secret.size(), 32u);
            EXPECT_EQ(static_cast<unsigned char>(l.secret.view()[0]), 0xfb);
        }
    }
}

TEST(LienLiaison, AppSchemeBecomesTheWebLink)
{
    const QString f = "#j=" + kJeton + "&s=" + secretB64(32);
    const struct {
        const char *nom;
        QString lien;
        std::optional<QString> attendu;
    } cas[] = {
        {"https", "dadididi://connecter?hote=https%3A%2F%2Fe.fr%3A443%2F" + f,
         "https://e.fr/mobile/connecter/" + f},
        {"loopback http", "dadididi://connecter?hote=http://127.0.0.1:8000" + f,
         "http://127.0.0.1:8000/mobile/connecter/" + f},
        {"http elsewhere", "dadididi://connecter?hote=http://e.fr" + f, std::nullopt},
        {"no hote", "dadididi://connecter" + f, std::nullopt},
        {"not http", "dadididi://connecter?hote=ftp://e.fr" + f, std::nullopt},
        {"other host", "dadididi://invitation?hote=https://e.fr" + f, std::nullopt},
        {"other scheme", "https://connecter?hote=https://e.fr" + f, std::nullopt},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        const std::optional<QString> web = lienLiaisonDepuisSchema(QUrl(c.lien));
        EXPECT_EQ(web, c.attendu);
        if (web) {
            EXPECT_TRUE(std::holds_alternative<LienLiaison>(analyserLienLiaison(*web)));
        }
    }
}

TEST(LienLiaison, Base64UrlCodesAndRequests)
{
    EXPECT_EQ(decoderB64Url(QStringLiteral("-_8")), QByteArray("\xfb\xff", 2));
    EXPECT_EQ(decoderB64Url(QStringLiteral("-_8=")), QByteArray("\xfb\xff", 2));
    EXPECT_FALSE(decoderB64Url(QString()));
    EXPECT_FALSE(decoderB64Url(QStringLiteral("+/8=")));
    EXPECT_FALSE(decoderB64Url(QStringLiteral("ab=c")));
    EXPECT_FALSE(decoderB64Url(QStringLiteral("abc===")));

    EXPECT_EQ(normaliserCode(QStringLiteral("ab cd-éf9!0")), QStringLiteral("ABCDF90"));

    const DemandeLiaison code =
        DemandeLiaison::depuisCode(QStringLiteral(" https://E.fr/ "), QStringLiteral("abcd-efgh"));
    EXPECT_EQ(code.code, QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(code.empreinte(), code.adresse + QStringLiteral("#ABCDEFGH"));
    EXPECT_TRUE(code.parCode());
    const AnalyseLien a =
        analyserLienLiaison("https://e.fr/mobile/connecter/#j=" + kJeton + "&s=" + secretB64(32));
    const DemandeLiaison qr = DemandeLiaison::qr(std::get<LienLiaison>(a));
    EXPECT_EQ(qr.empreinte(), kJeton);
    EXPECT_FALSE(qr.parCode());
}

TEST(LienLiaison, ExternalAddressRule)
{
    const struct {
        const char *adresse;
        bool acceptee;
    } cas[] = {{"https://e.fr", true},       {"http://e.fr", false},
               {"http://127.0.0.1:1", true}, {"http://127.9.9.9", true},
               {"http://[::1]:80", true},    {"http://LOCALHOST", true},
               {"http://10.0.0.1", false},   {"http://127.0.0.1.e.fr", false},
               {"https://", false},          {"file:///etc/passwd", false}};
    for (const auto &c : cas)
        EXPECT_EQ(adresseExterieureAcceptee(QUrl(QString::fromLatin1(c.adresse))), c.acceptee)
            << c.adresse;
}

TEST(CryptographieLiaison, TableCommitmentAndSas)
{
    const QStringList &table = tableEmojisSas();
    ASSERT_EQ(table.size(), 64);
    EXPECT_EQ(QSet<QString>(table.begin(), table.end()).size(), 64);

    const QByteArray a(32, '\x01');
    const QByteArray b(32, '\x02');
    const QString engagement =
        QString::fromLatin1(QCryptographicHash::hash(a, QCryptographicHash::Sha256).toBase64());
    EXPECT_TRUE(engagementTenu(a, engagement));
    EXPECT_FALSE(engagementTenu(b, engagement));
    EXPECT_FALSE(engagementTenu(a, QStringLiteral("pas du base64 !")));
    EXPECT_FALSE(engagementTenu(a, engagement.left(20)));

    // Known answer: the indices are the first 24 bits of SHA-256(label | a | b), six at a time.
    const QByteArray h =
        QCryptographicHash::hash(kEtiquetteSas + a + b, QCryptographicHash::Sha256);
    const quint32 bits =
        (quint32(quint8(h[0])) << 16) | (quint32(quint8(h[1])) << 8) | quint32(quint8(h[2]));
    const std::array<int, 4> i = indicesSas(a, b);
    EXPECT_EQ(i, (std::array<int, 4>{int(bits >> 18), int((bits >> 12) & 63), int((bits >> 6) & 63),
                                     int(bits & 63)}));
    EXPECT_NE(indicesSas(b, a), i);
    EXPECT_EQ(emojisSas(a, b).size(), 4);
}

TEST(CryptographieLiaison, EnvelopesOpenOnlyAs32ByteKeysOfTheAccount)
{
    const PaireEphemere compte = paireEphemere();
    const QString publiqueB64 = QString::fromLatin1(compte.publique.toBase64());
    EXPECT_TRUE(cleCorrespond(compte.privee, publiqueB64));
    EXPECT_FALSE(cleCorrespond(paireEphemere().privee, publiqueB64));
    EXPECT_FALSE(cleCorrespond(compte.privee, QStringLiteral("???")));

    SecretBytes secret(32);
    randombytes_buf(secret.data(), 32);
    QByteArray nonce(24, '\x05');
    const auto sceller = [&](QByteArrayView contenu) {
        QByteArray c(int(contenu.size()) + crypto_secretbox_MACBYTES, '\0');
        crypto_secretbox_easy(reinterpret_cast<unsigned char *>(c.data()),
                              reinterpret_cast<const unsigned char *>(contenu.data()),
                              std::size_t(contenu.size()),
                              reinterpret_cast<const unsigned char *>(nonce.data()), secret.data());
        return c;
    };
    const std::optional<SecretBytes> ouverte =
        ouvrirEnveloppeQr(sceller(compte.privee.view()), nonce, secret);
    ASSERT_TRUE(ouverte);
    EXPECT_EQ(ouverte->view(), compte.privee.view());
    EXPECT_FALSE(ouvrirEnveloppeQr(sceller(QByteArray(31, 'x')), nonce, secret));
    EXPECT_FALSE(ouvrirEnveloppeQr(sceller(QByteArray(33, 'x')), nonce, secret));
    QByteArray abimee = sceller(compte.privee.view());
    abimee[3] = char(abimee[3] ^ 1);
    EXPECT_FALSE(ouvrirEnveloppeQr(abimee, nonce, secret));
    EXPECT_FALSE(ouvrirEnveloppeQr(sceller(compte.privee.view()), nonce.left(23), secret));

    const PaireEphemere navigateur = paireEphemere();
    const PaireEphemere telephone = paireEphemere();
    QByteArray boite(32 + crypto_box_MACBYTES, '\0');
    ASSERT_EQ(0,
              crypto_box_easy(reinterpret_cast<unsigned char *>(boite.data()), compte.privee.data(),
                              32, reinterpret_cast<const unsigned char *>(nonce.data()),
                              reinterpret_cast<const unsigned char *>(telephone.publique.data()),
                              navigateur.privee.data()));
    const std::optional<SecretBytes> parCode =
        ouvrirEnveloppeCode(boite, nonce, navigateur.publique, telephone.privee);
    ASSERT_TRUE(parCode);
    EXPECT_EQ(parCode->view(), compte.privee.view());
    EXPECT_FALSE(ouvrirEnveloppeCode(boite, nonce, telephone.publique, telephone.privee));
    EXPECT_FALSE(ouvrirEnveloppeCode(boite, nonce, navigateur.publique.left(31), telephone.privee));
}

}  // namespace
}  // namespace brivo
