#include "runner/mises_a_jour.h"
#include "runner/mises_a_jour_peer.h"

#include "core/json/brivo_json.h"
#include "testing/brivo_test.h"

#include <QHttpServer>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace brivo::runner {
namespace {

const QByteArray kArchive = QByteArray("Brivo-2.4.0.tar.zst ") + QByteArray(5000, 'x');

// Key and signatures made by the release tooling's library (tweetnacl).
test::Signatures signer() { return test::signerAvecPeer(kArchive); }

QByteArray flux(quint16 port, const QByteArray &signature, qint64 longueur, int build = 240)
{
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
<channel><title>Brivo</title>
<item><title>Version 2.3</title><sparkle:version>230</sparkle:version>
<enclosure url="http://127.0.0.1:%1/ancienne" length="3" sparkle:edSignature="%2"/></item>
<item><title>Version 2.4</title><sparkle:version>%4</sparkle:version><sparkle:shortVersionString>2.4.0</sparkle:shortVersionString>
<enclosure url="http://127.0.0.1:%1/archive" length="%3" sparkle:edSignature="%2"/></item>
<item><title>Sans signature</title><sparkle:version>999</sparkle:version><enclosure url="http://127.0.0.1:%1/x" length="3"/></item>
</channel></rss>)")
        .arg(port)
        .arg(QString::fromLatin1(signature))
        .arg(longueur)
        .arg(build)
        .toUtf8();
}

TEST(MisesAJour, OnlyAVerifiedUpdateIsOffered)
{
    const test::Signatures s = signer();
    ASSERT_FALSE(s.cle.isEmpty());
    const QByteArray cle = QByteArray::fromBase64(s.cle);

    QByteArray corpsFlux;
    QHttpServer serveur;
    serveur.route(QStringLiteral("/appcast.xml"), [&corpsFlux]() { return corpsFlux; });
    serveur.route(QStringLiteral("/archive"), []() { return kArchive; });
    const quint16 port = serveur.listen(QHostAddress::LocalHost, 0);
    ASSERT_NE(port, 0);
    const QUrl adresse(QStringLiteral("http://127.0.0.1:%1/appcast.xml").arg(port));
    QNetworkAccessManager reseau;
    using Etat = ResultatMiseAJour::Etat;

    corpsFlux = flux(port, s.signature, kArchive.size());
    ResultatMiseAJour r = test::runTask(MisesAJour::chercher(adresse, 235, cle, &reseau));
    ASSERT_EQ(r.etat, Etat::Disponible) << r.message.toStdString();
    EXPECT_EQ(r.offre->version, QStringLiteral("2.4.0"));
    EXPECT_EQ(r.archive, kArchive);

    struct Cas {
        const char *nom;
        QByteArray flux;
        QByteArray cle;
        Etat attendu;
    };
    const Cas cas[] = {
        {"signature of other bytes", flux(port, s.autre, kArchive.size()), cle, Etat::Refusee},
        {"another key", flux(port, s.signature, kArchive.size()), QByteArray(32, '\x01'),
         Etat::Refusee},
        {"announced length too short", flux(port, s.signature, kArchive.size() - 1), cle,
         Etat::Refusee},
        {"announced length too long", flux(port, s.signature, kArchive.size() + 1), cle,
         Etat::Refusee},
        {"nothing newer", flux(port, s.signature, kArchive.size(), 235), cle, Etat::AJour},
        {"not a feed", QByteArray("<rss><channel><item>"), cle, Etat::AJour},
    };
    for (const Cas &c : cas) {
        corpsFlux = c.flux;
        r = test::runTask(MisesAJour::chercher(adresse, 235, c.cle, &reseau));
        EXPECT_EQ(r.etat, c.attendu) << c.nom;
        EXPECT_TRUE(r.archive.isEmpty()) << c.nom;
    }
    r = test::runTask(MisesAJour::chercher(
        QUrl(QStringLiteral("http://127.0.0.1:%1/absent").arg(port)), 235, cle, &reseau));
    EXPECT_EQ(r.etat, Etat::Erreur);
}

TEST(MisesAJour, FeedAddressFollowsTheChannel)
{
    EXPECT_EQ(MisesAJour::adresseFlux(QStringLiteral("telechargements.brivo.fr"),
                                      QStringLiteral("abc"), 240, false)
                  .toString(),
              QStringLiteral("https://telechargements.brivo.fr/saas/telechargements/macos/"
                             "appcast.xml?id=abc&build=240"));
    EXPECT_EQ(MisesAJour::adresseFlux(QStringLiteral("telechargements.brivo.fr"),
                                      QStringLiteral("abc"), 240, true)
                  .query(),
              QStringLiteral("id=abc&build=240&canal=beta"));
    EXPECT_EQ(MisesAJour::clePublique().size(), 32);
}

}  // namespace
}  // namespace brivo::runner
