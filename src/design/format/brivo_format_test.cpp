#include "design/format/brivo_format.h"

#include "core/services/clock.h"

#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace brivo;

namespace {

QString nb(QString s)
{
    return s.replace(QStringLiteral("_"), QString(QChar(0x202F)))
        .replace(QStringLiteral("~"), QString(QChar(0xA0)));
}

// Local time of the tests: Paris, so that the daylight-saving case is real.
class FrenchTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = qgetenv("TZ");
        qputenv("TZ", "Europe/Paris");
        tzset();
        Clock::setInstance(&clock_);
    }
    void TearDown() override
    {
        Clock::setInstance(nullptr);
        qputenv("TZ", saved_);
        tzset();
    }
    void setNow(QDate d, QTime t) { clock_.setNow(QDateTime(d, t, Qt::LocalTime)); }
    static QVariant at(QDate d, QTime t) { return QDateTime(d, t, Qt::LocalTime); }
    FakeClock clock_;
    QByteArray saved_;
};

}  // namespace

TEST(BrivoFormat, NumbersAmountsAndSizes)
{
    struct Row {
        QString got, want;
    };
    const Row rows[] = {
        {BrivoFormat::number(1234567.891), nb("1_234_567,891")},
        {BrivoFormat::number(QStringLiteral("42")), "42"},
        {BrivoFormat::number(QStringLiteral("1,5")), "—"},
        {BrivoFormat::number(QVariant()), "—"},
        {BrivoFormat::euros(1234.5), nb("1_234,50~€")},
        {BrivoFormat::euros(123456, true), nb("1_234,56~€")},
        {BrivoFormat::euros(1234.4, false, true), nb("1_234~€")},
        {BrivoFormat::euros(QStringLiteral("12,5")), nb("12,50~€")},
        {BrivoFormat::euros(QStringLiteral("1,5")), nb("1,50~€")},
        {BrivoFormat::euros(QVariant()), "—"},
        {BrivoFormat::bytes(0), "0 o"},
        {BrivoFormat::bytes(1023), "1023 o"},
        {BrivoFormat::bytes(1024), "1,0 Ko"},
        {BrivoFormat::bytes(1536), "1,5 Ko"},
        {BrivoFormat::bytes(10240), "10 Ko"},
        {BrivoFormat::bytes(1572864), "1,5 Mo"},
        {BrivoFormat::bytes(5.0 * std::pow(1024.0, 5)), "5120 To"},
        {BrivoFormat::bytes(QStringLiteral("abc")), "0 o"},
        {BrivoFormat::bytes(QStringLiteral("1,5")), "0 o"},
        {BrivoFormat::bytes(512.9), "512 o"},
        {BrivoFormat::pluriel(0, "fichier", "fichiers"), "0 fichier"},
        {BrivoFormat::pluriel(0, "fichier", "fichiers", QStringLiteral("aucun")), "aucun"},
        {BrivoFormat::pluriel(1.5, "fichier", "fichiers"), "1,5 fichier"},
        {BrivoFormat::pluriel(-2, "fichier", "fichiers"), "-2 fichiers"},
        {BrivoFormat::pluriel(std::nullopt, "fichier", "fichiers"), "0 fichier"},
        {BrivoFormat::date(QStringLiteral("pas une date")), "—"},
        {BrivoFormat::date(QStringLiteral("2025-03-14")), "14 mars 2025"},
        {BrivoFormat::dateTime(QDateTime(QDate(2025, 2, 3), QTime(8, 5), Qt::UTC)),
         QStringLiteral("3 févr. 2025 · 08:05")},
    };
    for (const Row &r : rows)
        EXPECT_EQ(r.got, r.want);
}

// The same values through Node's Intl in fr-FR: grouping and currency spacing as the locale
// data prescribes.
TEST(BrivoFormat, AgreesWithIntlFrFr)
{
    struct Row {
        QString input, ours;
    };
    const Row rows[] = {
        {"number 1234567.891", BrivoFormat::number(1234567.891)},
        {"number 0.5", BrivoFormat::number(0.5)},
        {"number -98765.4321", BrivoFormat::number(-98765.4321)},
        {"number 1000", BrivoFormat::number(1000)},
        {"euros 1234.5", BrivoFormat::euros(1234.5)},
        {"euros 0.07", BrivoFormat::euros(0.07)},
        {"euros -1500", BrivoFormat::euros(-1500)},
        {"euros0 1234.4", BrivoFormat::euros(1234.4, false, true)},
        {"date 2025-03-14", BrivoFormat::date(QStringLiteral("2025-03-14"))},
        {"date 2024-02-01", BrivoFormat::date(QStringLiteral("2024-02-01"))},
        {"date 2024-07-09", BrivoFormat::date(QStringLiteral("2024-07-09"))},
        {"exacte 2025-03-14T15:30", BrivoFormat::exacte(QStringLiteral("2025-03-14T15:30:00"))},
    };
    QString input;
    for (const Row &r : rows)
        input += r.input + QLatin1Char('\n');
    QProcess node;
    node.start(QStringLiteral("node"), {QStringLiteral(BRIVO_FORMAT_PEER)});
    ASSERT_TRUE(node.waitForStarted()) << "node is required for this test";
    node.write(input.toUtf8());
    node.closeWriteChannel();
    ASSERT_TRUE(node.waitForFinished(30000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const QStringList lines =
        QString::fromUtf8(node.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].ours, lines[qsizetype(i)]) << rows[i].input.toStdString();
}

TEST_F(FrenchTime, RelativeDates)
{
    setNow(QDate(2025, 3, 14), QTime(15, 30));
    const QDate d14(2025, 3, 14);
    struct Row {
        QVariant value;
        QString want;
    };
    const Row rows[] = {
        {at(d14, QTime(15, 29, 20)), "à l’instant"},
        {at(d14, QTime(15, 29, 15)), "il y a 1 min"},
        {at(d14, QTime(14, 31)), "il y a 59 min"},
        {at(d14, QTime(11, 29)), "il y a 4 h"},
        {at(QDate(2025, 3, 13), QTime(22, 10)), "hier à 22:10"},
        {at(QDate(2025, 3, 12), QTime(9, 0)), "12 mars"},
        {at(QDate(2024, 1, 2), QTime(8, 0)), "2 janv. 2024"},
        {at(d14, QTime(17, 0)), "aujourd’hui à 17:00"},
        {at(QDate(2025, 3, 15), QTime(9, 5)), "demain à 09:05"},
        {at(QDate(2025, 3, 20), QTime(12, 0)), "dans 6 j"},
        {at(QDate(2025, 3, 21), QTime(12, 0)), "21 mars"},
        {QStringLiteral("2025-03-14T13:30:00Z"), "il y a 1 h"},  // UTC text, shown in Paris time
        {QStringLiteral("n'importe quoi"), ""},
        {QVariant(), ""},
    };
    for (const Row &r : rows)
        EXPECT_EQ(BrivoFormat::relative(r.value), r.want) << r.want.toStdString();
    EXPECT_EQ(BrivoFormat::exacte(at(d14, QTime(15, 30))), "vendredi 14 mars 2025 à 15:30");

    setNow(d14, QTime(0, 20));
    EXPECT_EQ(BrivoFormat::relative(at(QDate(2025, 3, 13), QTime(23, 50))), "il y a 30 min");
    EXPECT_EQ(BrivoFormat::relative(at(QDate(2025, 3, 13), QTime(22, 20))), "hier à 22:20");
}

// Clocks go forward on 30 March 2025 in Paris: that day lasts 23 hours. Counting 24-hour
// periods between midnights would call the day before "today".
TEST_F(FrenchTime, RelativeDaysCountCalendarDaysAcrossDaylightSaving)
{
    setNow(QDate(2025, 3, 31), QTime(0, 30));
    EXPECT_EQ(BrivoFormat::relative(at(QDate(2025, 3, 30), QTime(20, 0))), "hier à 20:00");
    EXPECT_EQ(BrivoFormat::relative(at(QDate(2025, 4, 1), QTime(9, 0))), "demain à 09:00");
    setNow(QDate(2025, 3, 30), QTime(12, 0));
    EXPECT_EQ(BrivoFormat::relative(at(QDate(2025, 3, 29), QTime(23, 0))), "hier à 23:00");
    // Autumn: 26 October 2025 lasts 25 hours.
    setNow(QDate(2025, 10, 27), QTime(0, 10));
    EXPECT_EQ(BrivoFormat::relative(at(QDate(2025, 10, 25), QTime(23, 30))), "25 oct.");
}
