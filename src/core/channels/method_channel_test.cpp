#include "core/channels/method_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/channels/fake_method_handler.h"
#include "testing/brivo_test.h"

namespace brivo {
namespace {

using brivo::test::pumpEvents;
using brivo::test::runTask;
using brivo::test::waitUntil;

const QString kMac = QStringLiteral("brivo/mac");

// Runs the call and returns the exception it ends with (fails when it succeeds or throws
// something else).
template <typename E>
std::optional<E> failureOf(QCoro::Task<ChannelValue> task)
{
    try {
        const ChannelValue value = runTask(std::move(task));
        ADD_FAILURE() << "expected a failure, got " << value;
    } catch (const E &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "unexpected exception: " << e.what();
    }
    return std::nullopt;
}

// The two sides of one channel name, over a real in-process messenger pair.
class MethodChannelTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalMessengerPair> pair = std::make_unique<LocalMessengerPair>();
    MethodChannel app{kMac, &pair->appEnd()};
    MethodChannel runner{kMac, &pair->runnerEnd()};
};

TEST_F(MethodChannelTest, ReturnsTheHandlersResult)
{
    runner.setMethodCallHandler([](const MethodCall &call) -> MethodResult {
        return ChannelValue::map({{"method", call.method}, {"args", call.arguments}});
    });
    const ChannelValue args = ChannelValue::list({1, 2.5, "é", QByteArray("\0\1", 2)});
    EXPECT_EQ(runTask(app.invokeMethod(QStringLiteral("echo"), args)),
              ChannelValue::map({{"method", "echo"}, {"args", args}}));
}

TEST_F(MethodChannelTest, ErrorAnswersThrowChannelError)
{
    runner.setMethodCallHandler([](const MethodCall &) {
        return MethodResult::error("apns", QStringLiteral("délégué introuvable"),
                                   ChannelValue::map({{"n", 1}}));
    });
    const auto error = failureOf<ChannelError>(app.invokeMethod(QStringLiteral("jeton")));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), QStringLiteral("apns"));
    EXPECT_EQ(error->message(), QStringLiteral("délégué introuvable"));
    EXPECT_EQ(error->details(), ChannelValue::map({{"n", 1}}));
}

TEST_F(MethodChannelTest, NobodyAnsweringThrowsNotImplemented)
{
    struct Case {
        const char *name;
        std::function<void(MethodChannel &)> install;
    };
    const Case cases[] = {
        {"no handler on the channel", [](MethodChannel &) {}},
        {"handler on another channel",
         [](MethodChannel &ch) {
             MethodChannel(QStringLiteral("brivo/plateforme"), ch.messenger())
                 .setMethodCallHandler([](const MethodCall &) { return MethodResult(1); });
         }},
        {"handler answers not implemented",
         [](MethodChannel &ch) {
             ch.setMethodCallHandler(
                 [](const MethodCall &) { return MethodResult::notImplemented(); });
         }},
        {"handler drops its reply",
         [](MethodChannel &ch) { ch.setMethodCallHandler([](MethodCall, MethodReply) {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LocalMessengerPair local;
        MethodChannel caller(QStringLiteral("brivo/scanner"), &local.appEnd());
        MethodChannel callee(QStringLiteral("brivo/scanner"), &local.runnerEnd());
        c.install(callee);
        const auto error =
            failureOf<ChannelNotImplemented>(caller.invokeMethod(QStringLiteral("scanner")));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->channel(), QStringLiteral("brivo/scanner"));
        EXPECT_EQ(error->method(), QStringLiteral("scanner"));
    }
}

TEST_F(MethodChannelTest, HandlerAnsweringLaterThroughItsReply)
{
    // As the push-token request: one pending answer; a new request drops the older one.
    std::optional<MethodReply> pending;
    runner.setMethodCallHandler([&pending](MethodCall, MethodReply reply) { pending = reply; });

    QStringList outcomes;
    auto record = [&outcomes](const QString &tag) {
        return [&outcomes, tag](ChannelValue v) { outcomes << tag + v.toString(); };
    };
    auto recordFailure = [&outcomes](const QString &tag) {
        return [&outcomes, tag](const ChannelException &e) {
            const bool notImplemented = dynamic_cast<const ChannelNotImplemented *>(&e) != nullptr;
            outcomes << tag
                            + (notImplemented ? QStringLiteral(" not implemented")
                                              : e.description());
        };
    };
    QObject guard;  // destroyed before what the callbacks write to
    app.invokeMethod(QStringLiteral("jeton"), {}, &guard, record("1 "), recordFailure("1"));
    ASSERT_TRUE(waitUntil([&pending]() { return pending.has_value(); }));
    pumpEvents();
    EXPECT_TRUE(outcomes.empty());

    app.invokeMethod(QStringLiteral("jeton"), {}, &guard, record("2 "), recordFailure("2"));
    ASSERT_TRUE(waitUntil([&outcomes]() { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, QStringList({"1 not implemented"}));

    pending->success(QStringLiteral("0aff00"));
    pending.reset();
    ASSERT_TRUE(waitUntil([&outcomes]() { return outcomes.size() == 2; }));
    EXPECT_EQ(outcomes.back(), QStringLiteral("2 0aff00"));
}

TEST_F(MethodChannelTest, CoroutineHandlerAnswersWhenItsTaskFinishes)
{
    // The Runner side asks App back before answering; App holds that question until released,
    // as a dialog waiting for the user would.
    FakeMethodHandler appSide(&pair->appEnd(), kMac);
    appSide.hold(QStringLiteral("confirmer"));
    runner.setMethodCallHandler([ch = runner](MethodCall call) -> QCoro::Task<MethodResult> {
        const ChannelValue ok =
            co_await ch.invokeMethod(QStringLiteral("confirmer"), call.arguments);
        if (!ok.toBool())
            throw ChannelError(QStringLiteral("refus"));
        co_return call.arguments.toInt() * 2;
    });
    std::optional<ChannelValue> doubled;
    std::optional<QString> refused;
    QObject guard;
    app.invokeMethod(QStringLiteral("double"), 21, &guard,
                     [&doubled](ChannelValue v) { doubled = v; });
    app.invokeMethod(QStringLiteral("double"), -1, &guard, {},
                     [&refused](const ChannelException &e) {
                         const auto *error = dynamic_cast<const ChannelError *>(&e);
                         refused = error ? error->code() : QStringLiteral("other");
                     });
    ASSERT_TRUE(waitUntil([&appSide]() { return appSide.heldCount() == 2; }));
    pumpEvents();
    EXPECT_FALSE(doubled || refused);
    EXPECT_TRUE(appSide.release(QStringLiteral("confirmer"), true));
    EXPECT_TRUE(appSide.release(QStringLiteral("confirmer"), false));
    ASSERT_TRUE(waitUntil([&]() { return doubled && refused; }));
    EXPECT_EQ(*doubled, ChannelValue(42));
    EXPECT_EQ(*refused, QStringLiteral("refus"));
}

TEST_F(MethodChannelTest, BothSidesCallEachOtherOnOneName)
{
    QStringList log;
    app.setMethodCallHandler([&log](const MethodCall &call) -> MethodResult {
        log << QStringLiteral("app got ") + call.method;
        return {};
    });
    runner.setMethodCallHandler([this, &log](const MethodCall &call) -> MethodResult {
        log << QStringLiteral("runner got ") + call.method;
        runner.notify(QStringLiteral("visible"));
        return true;
    });
    EXPECT_EQ(runTask(app.invokeMethod(QStringLiteral("montrer"))), ChannelValue(true));
    log << QStringLiteral("reply");
    EXPECT_EQ(runTask(runner.invokeMethod(QStringLiteral("fichiersDock"))), ChannelValue());
    EXPECT_EQ(log, QStringList(
                       {"runner got montrer", "app got visible", "reply", "app got fichiersDock"}));
}

TEST_F(MethodChannelTest, ReplacingAndRemovingTheHandler)
{
    runner.setMethodCallHandler([](const MethodCall &) { return MethodResult("a"); });
    EXPECT_EQ(runTask(app.invokeMethod(QStringLiteral("m"))), ChannelValue("a"));
    // Another channel object for the same name replaces the handler.
    MethodChannel(kMac, &pair->runnerEnd()).setMethodCallHandler([](const MethodCall &) {
        return MethodResult("b");
    });
    EXPECT_EQ(runTask(app.invokeMethod(QStringLiteral("m"))), ChannelValue("b"));
    runner.setMethodCallHandler(nullptr);
    EXPECT_TRUE(failureOf<ChannelNotImplemented>(app.invokeMethod(QStringLiteral("m"))));
}

TEST_F(MethodChannelTest, HandlerFailuresAndUnreadableMessagesBecomeErrors)
{
    runner.setMethodCallHandler([](const MethodCall &call) -> MethodResult {
        if (call.method == QStringLiteral("channel"))
            throw ChannelError(QStringLiteral("ouverture"), std::nullopt, 3);
        throw std::runtime_error("boom");
    });
    auto typed = failureOf<ChannelError>(app.invokeMethod(QStringLiteral("channel")));
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->code(), QStringLiteral("ouverture"));
    EXPECT_EQ(typed->message(), std::nullopt);
    EXPECT_EQ(typed->details(), ChannelValue(3));
    auto other = failureOf<ChannelError>(app.invokeMethod(QStringLiteral("other")));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->code(), QString::fromLatin1(channel_codes::kHandlerFailure));
    EXPECT_EQ(other->message(), QStringLiteral("boom"));

    // A call that is not a valid message never reaches the handler.
    std::optional<QByteArray> raw;
    pair->appEnd().send(kMac, QByteArray::fromHex("0701"),
                        [&raw](std::optional<QByteArray> reply) { raw = reply; });
    ASSERT_TRUE(waitUntil([&raw]() { return raw.has_value(); }));
    const MethodResult result = StandardCodec::decodeResult(*raw);
    EXPECT_EQ(result.code(), QString::fromLatin1(channel_codes::kMalformedCall));

    // An unreadable answer reaches the caller as a decode error.
    pair->runnerEnd().setMessageHandler(
        QStringLiteral("brivo/bad"),
        [](QByteArray, BinaryResponder reply) { reply.reply(QByteArray::fromHex("0003")); });
    EXPECT_TRUE(failureOf<ChannelDecodeError>(
        MethodChannel(QStringLiteral("brivo/bad"), &pair->appEnd()).invokeMethod("m")));
}

TEST_F(MethodChannelTest, MessengerDestroyedDuringACall)
{
    std::optional<MethodReply> held;
    runner.setMethodCallHandler([&held](MethodCall, MethodReply reply) { held = reply; });

    // The awaiting caller is told, whether the call was being handled or still queued.
    auto outcomeOf = [](MethodChannel ch,
                        std::shared_ptr<std::optional<QString>> out) -> QCoro::Task<> {
        try {
            co_await ch.invokeMethod(QStringLiteral("alerte"));
            *out = QStringLiteral("answered");
        } catch (const ChannelClosed &) {
            *out = QStringLiteral("closed");
        }
    };
    auto first = std::make_shared<std::optional<QString>>();
    auto second = std::make_shared<std::optional<QString>>();
    auto firstTask = outcomeOf(app, first);
    ASSERT_TRUE(waitUntil([&held]() { return held.has_value(); }));
    auto secondTask = outcomeOf(app, second);
    bool callbackRan = false;
    QObject context;
    app.invokeMethod(
        QStringLiteral("alerte"), {}, &context,
        [&callbackRan](ChannelValue) { callbackRan = true; },
        [&callbackRan](const ChannelException &) { callbackRan = true; });
    auto *contextGone = new QObject;
    app.invokeMethod(QStringLiteral("alerte"), {}, contextGone, {},
                     [](const ChannelException &) { ADD_FAILURE() << "context was destroyed"; });
    delete contextGone;

    pair.reset();
    held->success(-1);
    held.reset();
    ASSERT_TRUE(waitUntil([&]() { return *first && *second && callbackRan; }));
    EXPECT_EQ(**first, QStringLiteral("closed"));
    EXPECT_EQ(**second, QStringLiteral("closed"));
    // Channels over a destroyed messenger fail at once instead of hanging.
    EXPECT_TRUE(failureOf<ChannelClosed>(app.invokeMethod(QStringLiteral("montrer"))));
    app.notify(QStringLiteral("visible"));
    app.setMethodCallHandler(nullptr);
}

TEST(FakeMethodHandler, ScriptsAnswersAndRecordsCalls)
{
    LocalMessengerPair pair;
    FakeMethodHandler fake(&pair.runnerEnd(), QStringLiteral("brivo/plateforme"));
    fake.answer(QStringLiteral("reduireTransparence"), true)
        .answer(QStringLiteral("reduireTransparence"), false)
        .fail(QStringLiteral("contrasteEleve"), QStringLiteral("plateforme"))
        .hold(QStringLiteral("alerte"));
    MethodChannel app(QStringLiteral("brivo/plateforme"), &pair.appEnd());

    EXPECT_EQ(runTask(app.invokeMethod(QStringLiteral("reduireTransparence"))), ChannelValue(true));
    EXPECT_EQ(runTask(app.invokeMethod(QStringLiteral("reduireTransparence"))),
              ChannelValue(false));
    EXPECT_EQ(runTask(app.invokeMethod(QStringLiteral("reduireTransparence"))),
              ChannelValue(false));
    EXPECT_TRUE(failureOf<ChannelError>(app.invokeMethod(QStringLiteral("contrasteEleve"))));
    EXPECT_TRUE(failureOf<ChannelNotImplemented>(app.invokeMethod(QStringLiteral("autre"), 5)));

    std::optional<ChannelValue> chosen;
    QObject guard;
    app.invokeMethod(QStringLiteral("alerte"), ChannelValue::map({{"titre", "Supprimer ?"}}),
                     &guard, [&chosen](ChannelValue v) { chosen = v; });
    ASSERT_TRUE(waitUntil([&fake]() { return fake.heldCount() == 1; }));
    pumpEvents();
    EXPECT_FALSE(chosen);
    EXPECT_FALSE(fake.release(QStringLiteral("jeton")));
    EXPECT_TRUE(fake.release(QStringLiteral("alerte"), 1));
    ASSERT_TRUE(waitUntil([&chosen]() { return chosen.has_value(); }));
    EXPECT_EQ(*chosen, ChannelValue(1));

    QStringList methods;
    for (const MethodCall &call : fake.calls())
        methods << call.method;
    EXPECT_EQ(methods, QStringList({"reduireTransparence", "reduireTransparence",
                                    "reduireTransparence", "contrasteEleve", "autre", "alerte"}));
    EXPECT_EQ(fake.callsOf(QStringLiteral("autre")).front().arguments, ChannelValue(5));
    EXPECT_EQ(fake.callsOf(QStringLiteral("alerte")).front().arguments["titre"],
              ChannelValue("Supprimer ?"));
}

}  // namespace
}  // namespace brivo
