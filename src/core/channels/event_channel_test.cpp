#include "core/channels/event_channel.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/channels/method_channel.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

using brivo::test::pumpEvents;
using brivo::test::runTask;
using brivo::test::waitUntil;

const QString kSerie = QStringLiteral("brivo/poste-build/serie");

// A producer like the serial-port service: keeps the sink while someone listens.
class EventChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventChannel(kSerie, &pair->runnerEnd())
            .setStreamHandler(
                StreamHandler{[this](ChannelValue args, EventSink s) {
                                  if (args["refuser"].toBool())
                                      throw ChannelError(QStringLiteral("ouverture"),
                                                         QStringLiteral("Port occupé."));
                                  producerLog << QStringLiteral("listen ") + args.toDebugString();
                                  sink = s;
                              },
                              [this](ChannelValue args) {
                                  producerLog << QStringLiteral("cancel ") + args.toDebugString();
                              }});
    }

    EventCallbacks recorder()
    {
        return EventCallbacks{[this](ChannelValue e) { log << e.toDebugString(); },
                              [this](const ChannelException &e) {
                                  const auto *error = dynamic_cast<const ChannelError *>(&e);
                                  log << QStringLiteral("error ")
                                             + (error ? error->code() : e.description());
                                  if (dynamic_cast<const ChannelNotImplemented *>(&e))
                                      log.back() = QStringLiteral("error not implemented");
                                  if (dynamic_cast<const ChannelClosed *>(&e))
                                      log.back() = QStringLiteral("error closed");
                              },
                              [this]() { log << QStringLiteral("done"); }};
    }

    std::unique_ptr<LocalMessengerPair> pair = std::make_unique<LocalMessengerPair>();
    EventChannel app{kSerie, &pair->appEnd()};
    EventSink sink;
    QStringList producerLog;
    QStringList log;
};

TEST_F(EventChannelTest, EventsErrorsAndEndArriveInOrder)
{
    EventSubscription sub = app.listen(7, recorder());
    ASSERT_TRUE(waitUntil([this]() { return sink.isActive(); }));
    sink.success(ChannelValue::map({{"port", "/dev/cu.usb"}, {"texte", "ok\n"}}));
    sink.success(ChannelValue::map({{"port", "/dev/cu.usb"}, {"octets", QByteArray("\x01", 1)}}));
    sink.error(QStringLiteral("port"), QStringLiteral("Port série invalide."));
    sink.success(3);
    sink.endOfStream();
    sink.success(4);  // after the end: dropped
    ASSERT_TRUE(waitUntil([this]() { return log.contains(QStringLiteral("done")); }));
    pumpEvents();
    EXPECT_EQ(log, QStringList({R"({"port": "/dev/cu.usb", "texte": "ok\n"})",
                                R"({"port": "/dev/cu.usb", "octets": bytes(1:01)})", "error port",
                                "3", "done"}));
    EXPECT_EQ(producerLog, QStringList({"listen 7"}));
    EXPECT_FALSE(sub.isActive());
    EXPECT_FALSE(sink.isActive());
}

TEST_F(EventChannelTest, CancelStopsTheStreamOnBothSides)
{
    {
        EventSubscription sub = app.listen(QStringLiteral("a"), recorder());
        ASSERT_TRUE(waitUntil([this]() { return sink.isActive(); }));
        sink.success(1);
        ASSERT_TRUE(waitUntil([this]() { return log.size() == 1; }));
    }  // destroying the subscription cancels it
    ASSERT_TRUE(waitUntil([this]() { return producerLog.size() == 2; }));
    EXPECT_EQ(producerLog, QStringList({R"(listen "a")", R"(cancel "a")"}));
    EXPECT_FALSE(sink.isActive());
    sink.success(2);
    pumpEvents();
    EXPECT_EQ(log, QStringList({"1"}));

    // A cancel with nothing listening is refused.
    MethodChannel raw(kSerie, &pair->appEnd());
    try {
        runTask(raw.invokeMethod(QStringLiteral("cancel")));
        ADD_FAILURE() << "cancel without a stream succeeded";
    } catch (const ChannelError &e) {
        EXPECT_EQ(e.code(), QString::fromLatin1(channel_codes::kNoActiveStream));
    }
}

TEST_F(EventChannelTest, RefusedOrUnhandledListenEndsWithAnError)
{
    EventSubscription refused = app.listen(ChannelValue::map({{"refuser", true}}), recorder());
    ASSERT_TRUE(waitUntil([this]() { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList({"error ouverture"}));
    EXPECT_FALSE(refused.isActive());
    EXPECT_FALSE(sink.isActive());

    log.clear();
    EventSubscription unhandled =
        EventChannel(QStringLiteral("brivo/inconnu"), &pair->appEnd()).listen({}, recorder());
    ASSERT_TRUE(waitUntil([this]() { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList({"error not implemented"}));
    EXPECT_FALSE(unhandled.isActive());
}

TEST_F(EventChannelTest, NewListenReplacesTheOldSubscription)
{
    QStringList firstLog;
    EventSubscription first = app.listen(
        1, EventCallbacks{[&firstLog](ChannelValue e) { firstLog << e.toDebugString(); }, {}, {}});
    ASSERT_TRUE(waitUntil([this]() { return sink.isActive(); }));
    const EventSink firstSink = sink;
    EventSubscription second = app.listen(2, recorder());
    ASSERT_TRUE(waitUntil([this]() { return producerLog.size() == 3; }));
    // The old stream is cancelled with its own arguments before the new one starts.
    EXPECT_EQ(producerLog, QStringList({"listen 1", "cancel 1", "listen 2"}));
    EXPECT_FALSE(first.isActive());
    EXPECT_FALSE(firstSink.isActive());
    sink.success(QStringLiteral("x"));
    ASSERT_TRUE(waitUntil([this]() { return !log.isEmpty(); }));
    EXPECT_EQ(log, QStringList({R"("x")"}));
    EXPECT_TRUE(firstLog.isEmpty());
    first.cancel();  // already replaced: sends nothing
    pumpEvents();
    EXPECT_EQ(producerLog.size(), 3);
    EXPECT_TRUE(second.isActive());
}

TEST_F(EventChannelTest, MessengerDestroyedWhileListening)
{
    EventSubscription sub = app.listen({}, recorder());
    ASSERT_TRUE(waitUntil([this]() { return sink.isActive(); }));
    sink.success(1);
    pair.reset();
    sink.success(2);
    ASSERT_TRUE(waitUntil([this]() { return !log.isEmpty(); }));
    pumpEvents();
    EXPECT_EQ(log, QStringList({"error closed"}));
    EXPECT_FALSE(sub.isActive());
    EXPECT_FALSE(sink.isActive());
    sub.cancel();
}

}  // namespace
}  // namespace brivo
