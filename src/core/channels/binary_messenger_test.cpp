#include "core/channels/binary_messenger.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "testing/brivo_test.h"

namespace brivo {
namespace {

using brivo::test::pumpEvents;
using brivo::test::waitUntil;

// Every reply one sender received, in order.
struct Replies {
    std::vector<std::optional<QByteArray>> received;
    BinaryReplyCallback callback()
    {
        return [this](std::optional<QByteArray> reply) { received.push_back(std::move(reply)); };
    }
};

class LocalMessengerTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalMessengerPair> pair = std::make_unique<LocalMessengerPair>();
    Replies replies;
};

TEST_F(LocalMessengerTest, DeliversInOrderAndRepliesAsynchronously)
{
    std::vector<QByteArray> seen;
    pair->runnerEnd().setMessageHandler(QStringLiteral("c"),
                                        [&seen](QByteArray message, BinaryResponder reply) {
                                            seen.push_back(message);
                                            reply.reply(message + "!");
                                        });
    for (const char *m : {"1", "2", "3"})
        pair->appEnd().send(QStringLiteral("c"), m, replies.callback());
    // Nothing happens inside send().
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(replies.received.empty());
    ASSERT_TRUE(waitUntil([this]() { return replies.received.size() == 3; }));
    EXPECT_EQ(seen, (std::vector<QByteArray>{"1", "2", "3"}));
    EXPECT_EQ(replies.received, (std::vector<std::optional<QByteArray>>{"1!", "2!", "3!"}));
}

TEST_F(LocalMessengerTest, EachReplyCallbackRunsExactlyOnce)
{
    pair->runnerEnd().setMessageHandler(QStringLiteral("twice"),
                                        [](QByteArray, BinaryResponder reply) {
                                            reply.reply("first");
                                            reply.reply("second");
                                        });
    pair->runnerEnd().setMessageHandler(QStringLiteral("dropped"),
                                        [](QByteArray, BinaryResponder) {});
    BinaryResponder kept;
    pair->runnerEnd().setMessageHandler(
        QStringLiteral("copied"), [&kept](QByteArray, BinaryResponder reply) { kept = reply; });

    pair->appEnd().send(QStringLiteral("twice"), "x", replies.callback());
    pair->appEnd().send(QStringLiteral("dropped"), "x", replies.callback());
    pair->appEnd().send(QStringLiteral("nobody"), "x", replies.callback());
    pair->appEnd().send(QStringLiteral("copied"), "x", replies.callback());
    pumpEvents();
    // The copy kept by the handler holds the answer open.
    ASSERT_EQ(replies.received.size(), 3u);
    EXPECT_EQ(replies.received[0], QByteArray("first"));
    EXPECT_EQ(replies.received[1], std::nullopt);
    EXPECT_EQ(replies.received[2], std::nullopt);
    kept = BinaryResponder();
    pumpEvents();
    ASSERT_EQ(replies.received.size(), 4u);
    EXPECT_EQ(replies.received[3], std::nullopt);
}

TEST_F(LocalMessengerTest, NoReplyAfterTheSendingEndIsGone)
{
    BinaryResponder held;
    pair->runnerEnd().setMessageHandler(
        QStringLiteral("hold"), [&held](QByteArray, BinaryResponder reply) { held = reply; });
    pair->appEnd().send(QStringLiteral("hold"), "x", replies.callback());
    pumpEvents();
    ASSERT_FALSE(held.isAnswered());
    // A second message is still queued when the pair goes away.
    pair->appEnd().send(QStringLiteral("hold"), "y", replies.callback());
    pair.reset();
    held.reply("late");
    held = BinaryResponder();
    pumpEvents();
    EXPECT_TRUE(replies.received.empty());
}

}  // namespace
}  // namespace brivo
