// Drive content objects: sizes, chunking, damage detection, and interop with Node's crypto.

#include "core/drive/format_morceaux.h"

#include "core/crypto/e2ee_helper.h"
#include "core/json/brivo_json.h"

#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

using namespace brivo;
using namespace brivo::drive;
using F = FormatMorceaux;

namespace {

QByteArray octets(std::int64_t n, int graine)
{
    QByteArray b(n, Qt::Uninitialized);
    std::uint32_t x = 2463534242u + std::uint32_t(graine);
    for (auto &c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return b;
}

QByteArray objet(const QByteArray &plain, QByteArrayView key, QByteArrayView iv)
{
    QByteArray out;
    QByteArray morceau;
    for (std::int64_t k = 0; k < F::nbMorceaux(plain.size(), false); ++k) {
        F::chiffrerMorceauDans(morceau, {}, plain, false, k, plain.size(), key, iv);
        out.append(morceau);
    }
    return out;
}

QString hex(const QByteArray &b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

}  // namespace

TEST(FormatMorceaux, SizesOfUnitsObjectsAndChunks)
{
    struct Cas {
        std::int64_t taille;
        std::int64_t unites;
        std::int64_t stockee;
        std::vector<std::int64_t> morceaux;
    };
    const Cas cas[] = {
        {0, 1, 16, {16}},
        {1048576, 1, 1048592, {1048592}},
        {1048577, 2, 1048609, {1048609}},
        {8388608, 8, 8388736, {8388736}},
        {8388609, 9, 8388753, {8388736, 17}},
    };
    for (const Cas &c : cas) {
        SCOPED_TRACE(c.taille);
        EXPECT_EQ(F::nbUnites(c.taille), c.unites);
        EXPECT_EQ(F::tailleChiffree(c.taille), c.stockee);
        ASSERT_EQ(F::nbMorceaux(c.taille, false), std::int64_t(c.morceaux.size()));
        for (std::size_t k = 0; k < c.morceaux.size(); ++k) {
            EXPECT_EQ(F::tailleMorceau(c.taille, false, std::int64_t(k)), c.morceaux[k]);
        }
    }
    EXPECT_EQ(F::tailleMorceau(8388609, true, 1), 1);
    EXPECT_EQ(F::uniteEffective(0), F::kUnite);
    EXPECT_EQ(F::uniteEffective(-3), F::kUnite);
}

TEST(FormatMorceaux, IvNonceAndAad)
{
    const QByteArray a = F::nouvelIv();
    const QByteArray b = F::nouvelIv();
    ASSERT_EQ(a.size(), 12);
    EXPECT_EQ(a.right(4), QByteArray(4, '\0'));
    EXPECT_NE(a, b);
    QByteArray iv = a;
    iv[8] = 'x';  // the last four bytes never enter a nonce
    EXPECT_EQ(F::nonce(iv, 0x01020304), a.left(8) + QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_EQ(F::aad(7, true), QByteArray("\x00\x00\x00\x07\x01", 5));
    EXPECT_THROW((void)F::nonce(QByteArray(7, 'a'), 0), std::invalid_argument);
    EXPECT_THROW((void)F::chiffrerUnite(QByteArray(31, 'k'), a, 0, "x", true),
                 std::invalid_argument);
    EXPECT_EQ(F::ivDepuisTexte(QString::fromLatin1(a.toBase64()).remove(u'=')), a);
}

TEST(FormatMorceaux, DamagedObjectsFailTheirUnit)
{
    const QByteArray key = E2eeHelper::randomBytes(32);
    const QByteArray iv = F::nouvelIv();
    const QByteArray plain = octets(3 * F::kUnite + 5, 1);
    const QByteArray obj = objet(plain, key, iv);
    ASSERT_EQ(F::dechiffrer(key, iv, obj), plain);
    const std::int64_t e = F::kUnite + 16;
    const QByteArray swapped = obj.mid(e, e) + obj.left(e) + obj.mid(2 * e);
    QByteArray flipped = obj;
    flipped[int(e + 100)] = char(flipped[int(e + 100)] ^ 1);
    const struct {
        const char *nom;
        QByteArray objet;
        QByteArray key;
        QByteArray iv;
    } cas[] = {
        {"last unit removed", obj.left(3 * e), key, iv},
        {"units swapped", swapped, key, iv},
        {"byte flipped", flipped, key, iv},
        {"cut mid-unit", obj.left(obj.size() - 1), key, iv},
        {"wrong key", obj, E2eeHelper::randomBytes(32), iv},
        {"wrong iv", obj, key, F::nouvelIv()},
    };
    for (const auto &c : cas) {
        SCOPED_TRACE(c.nom);
        EXPECT_THROW((void)F::dechiffrer(c.key, c.iv, c.objet), FormatChiffreErreur);
    }
    try {
        (void)F::dechiffrerUnite(key, iv, 0, QByteArray(15, 'a'), true);
        ADD_FAILURE();
    } catch (const FormatChiffreErreur &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), F::kUniteTronquee);
    }
    try {
        (void)F::dechiffrerFormat1(key, QByteArray(27, 'a'));
        ADD_FAILURE();
    } catch (const FormatChiffreErreur &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), F::kFichierTronque);
    }
    // An empty file: one 16-byte unit, flagged last.
    const QByteArray vide = objet({}, key, iv);
    EXPECT_EQ(vide.size(), 16);
    EXPECT_TRUE(F::dechiffrer(key, iv, vide).isEmpty());
}

TEST(FormatMorceaux, FileSourceReadsUnitsAndRefusesAShrunkFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("source.bin"));
    const QByteArray plain = octets(F::kMorceauClair + 3, 2);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(plain);
    f.close();
    const QByteArray key = E2eeHelper::randomBytes(32);
    const QByteArray iv = F::nouvelIv();
    const QByteArray m0 =
        test::runTask(F::chiffrerMorceau(path, {}, false, 0, plain.size(), key, iv));
    const QByteArray m1 =
        test::runTask(F::chiffrerMorceau(path, {}, false, 1, plain.size(), key, iv));
    EXPECT_EQ(m0.size(), F::kMorceau);
    EXPECT_EQ(F::dechiffrer(key, iv, m0 + m1), plain);
    EXPECT_EQ(test::runTask(F::chiffrerMorceau(path, {}, true, 1, plain.size(), key, iv)),
              plain.mid(F::kMorceauClair));

    ASSERT_TRUE(f.resize(plain.size() - 10));
    try {
        (void)test::runTask(F::chiffrerMorceau(path, {}, false, 1, plain.size(), key, iv));
        ADD_FAILURE();
    } catch (const FichierSourceErreur &e) {
        EXPECT_EQ(QString::fromStdString(e.what()), F::kFichierChange);
    }
}

TEST(FormatMorceaux, NodeCryptoOpensOursAndWeOpenTheirs)
{
    const std::int64_t tailles[] = {0, 1, F::kUnite, F::kUnite + 1, F::kMorceauClair + 1, 2500001};
    Json ours = Json::array();
    std::vector<QString> attendus;
    const QByteArray key = E2eeHelper::randomBytes(32);
    int graine = 10;
    for (const std::int64_t t : tailles) {
        const QByteArray iv = F::nouvelIv();
        const QByteArray plain = octets(t, ++graine);
        attendus.push_back(hex(plain));
        ours.push_back({{"key", key.toBase64().toStdString()},
                        {"iv", iv.toBase64().toStdString()},
                        {"object", objet(plain, key, iv).toBase64().toStdString()}});
    }
    // A unit moved to another place must fail there too.
    {
        const QByteArray iv = F::nouvelIv();
        const QByteArray obj = objet(octets(2 * F::kUnite, 3), key, iv);
        const QByteArray swapped = obj.mid(F::kUnite + 16) + obj.left(F::kUnite + 16);
        ours.push_back({{"key", key.toBase64().toStdString()},
                        {"iv", iv.toBase64().toStdString()},
                        {"object", swapped.toBase64().toStdString()}});
    }
    Json make = Json::array();
    for (const std::int64_t t : tailles) {
        make.push_back({{"size", t}, {"format", 2}});
    }
    make.push_back({{"size", 0}, {"format", 1}});
    make.push_back({{"size", 70001}, {"format", 1}});

    const Json out =
        parseJson(test::runNodePeer(QStringLiteral(BRIVO_DRIVE_SCRIPTS "/format_peer.js"),
                                    toBytes(Json{{"ours", ours}, {"make", make}}),
                                    QStringLiteral(BRIVO_PEERS_DIR)))
            .value_or(Json());
    ASSERT_TRUE(out.is_object());
    ASSERT_EQ(out["ours"].size(), attendus.size() + 1);
    for (std::size_t i = 0; i < attendus.size(); ++i) {
        SCOPED_TRACE(tailles[i]);
        EXPECT_TRUE(out["ours"][i]["ok"].get<bool>());
        EXPECT_EQ(qs(out["ours"][i].value("sha256", "")), attendus[i]);
    }
    EXPECT_FALSE(out["ours"][attendus.size()]["ok"].get<bool>());

    for (const Json &m : out["made"]) {
        SCOPED_TRACE(m["format"].get<int>());
        const QByteArray k = QByteArray::fromBase64(QByteArray::fromStdString(m["key"]));
        const QByteArray obj = QByteArray::fromBase64(QByteArray::fromStdString(m["object"]));
        const QByteArray plain = m["format"] == 1
                                     ? F::dechiffrerFormat1(k, obj)
                                     : F::dechiffrer(k, F::ivDepuisTexte(qs(m["iv"])), obj);
        EXPECT_EQ(hex(plain), qs(m["sha256"]));
    }
}
