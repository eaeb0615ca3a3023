#include "core/crdt/crdt_bridge.h"
#include "testing/brivo_test.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>
#include <functional>
#include <optional>

namespace brivo {
namespace {

using crdt::Bytes;
using crdt::CrdtFunction;
using crdt::FfiWriter;

using brivo::test::buildDir;

// Sets an environment variable for the length of a scope.
class ScopedEnv final {
public:
    ScopedEnv(const char *name, const QString &value)
        : name_(name),
          old_(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name))
                                               : std::nullopt)
    {
        qputenv(name_, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (old_)
            qputenv(name_, old_->toUtf8());
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    std::optional<QString> old_;
};

template <typename Error>
std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.what();
    } catch (const std::exception &e) {
        return std::string("unexpected error type: ") + e.what();
    }
    return "no error";
}

class CrdtBridgeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo::exists(QDir(buildDir()).filePath("lib")))
            << "no build folder found; set BRIVO_BUILD_DIR";
    }
    static QString folder(const char *name) { return QDir(buildDir()).filePath(name); }
};

TEST_F(CrdtBridgeTest, LoadsTheBuiltLibraryByFileNameAndCarriesCalls)
{
    const ScopedEnv env("BRIVO_CRDT_DIR", folder("lib"));
    CrdtBridge bridge;
    bridge.initialiser();
    EXPECT_TRUE(bridge.isInitialised());
    EXPECT_EQ(bridge.libraryPath(),
              QDir(folder("lib")).canonicalPath() + "/" + CrdtBridge::libraryFileName());

    FfiWriter noUpdates;
    noUpdates.writeBytesList({});
    // Merging no update gives the empty update (two zero bytes, after their length).
    EXPECT_EQ(bridge.call(CrdtFunction::MergeUpdates, noUpdates.bytes()),
              (Bytes{2, 0, 0, 0, 0, 0}));
    // An argument block the engine cannot read comes back as a panic too.
    EXPECT_NE(errorOf<CrdtPanicError>([&]() {
                  (void)bridge.call(CrdtFunction::New, {});
              }).find("arguments illisibles pour la fonction 9 (new)"),
              std::string::npos);

    EXPECT_EQ(errorOf<CrdtStateError>([&]() { bridge.initialiser(); }),
              "Le pont vers brivo_crdt est déjà initialisé");
    EXPECT_NE(&CrdtBridge::instance(), &bridge);
}

TEST_F(CrdtBridgeTest, RefusesCallsBeforeInitialisation)
{
    CrdtBridge bridge(folder("lib"));
    const std::string expected = "Le pont vers brivo_crdt n’a pas été initialisé";
    EXPECT_EQ(errorOf<CrdtStateError>([&]() { (void)bridge.call(CrdtFunction::Undo, {}); }),
              expected);
    EXPECT_EQ(errorOf<CrdtStateError>([&]() { bridge.retainHandle(1); }), expected);
    bridge.releaseHandle(1);  // nothing to release into: ignored
    EXPECT_FALSE(bridge.isInitialised());
}

TEST_F(CrdtBridgeTest, RefusesALibraryBuiltFromAnotherInterface)
{
    CrdtBridge bridge(folder("wronghash"));
    const std::string error = errorOf<CrdtStateError>([&]() { bridge.initialiser(); });
    const auto hex = [](std::uint32_t v) {
        return QStringLiteral("0x%1").arg(v, 8, 16, QLatin1Char('0')).toStdString();
    };
    EXPECT_NE(error.find(hex(crdt::crdtInterfaceHash("wronghash"))), std::string::npos) << error;
    EXPECT_NE(error.find(hex(crdt::kCrdtInterfaceHash)), std::string::npos) << error;
    EXPECT_NE(error.find("les deux côtés ne sont pas synchronisés"), std::string::npos) << error;
    EXPECT_FALSE(bridge.isInitialised());
    EXPECT_THROW((void)bridge.call(CrdtFunction::Undo, {}), CrdtStateError);
}

TEST_F(CrdtBridgeTest, ReportsAMissingLibraryWithThePathsTried)
{
    QTemporaryDir empty;
    CrdtBridge bridge(empty.path());
    const std::string error = errorOf<CrdtStateError>([&]() { bridge.initialiser(); });
    EXPECT_NE(error.find("introuvable"), std::string::npos) << error;
    EXPECT_NE(error.find(empty.path().toStdString()), std::string::npos) << error;
}

TEST(CrdtReply, DecodesEveryAction)
{
    struct Row {
        const char *name;
        Bytes reply;
        std::optional<Bytes> result;  // nullopt: an error is expected
        std::string error;
    };
    FfiWriter engineError;
    engineError.writeU8(1).writeText("racine absente");
    FfiWriter panic;
    panic.writeU8(3).writeText("brivo_crdt : panne");
    FfiWriter badUtf8;
    badUtf8.writeU8(1).writeBytes(Bytes{0xFF});
    FfiWriter trailing;
    trailing.writeU8(3).writeText("x").writeU8(0);
    const std::vector<Row> rows = {
        {"success with a value", {0, 1, 2}, Bytes{1, 2}, ""},
        {"success with nothing", {0}, Bytes{}, ""},
        {"engine error", engineError.take(), std::nullopt, "E:racine absente"},
        {"panic", panic.take(), std::nullopt, "P:brivo_crdt : panne"},
        {"end of stream",
         {2},
         std::nullopt,
         "P:brivo_crdt : type de réponse non pris en charge (2)"},
        {"unknown action",
         {9, 0},
         std::nullopt,
         "P:brivo_crdt : type de réponse non pris en charge (9)"},
        {"empty reply", {}, std::nullopt, "P:brivo_crdt : réponse vide"},
        {"error text cut short",
         {1, 5, 0, 0, 0, 'a'},
         std::nullopt,
         "P:brivo_crdt : réponse illisible (longueur 5 au-delà du bloc (1 octet(s) restant(s)))"},
        {"error text not UTF-8", badUtf8.take(), std::nullopt,
         "P:brivo_crdt : réponse illisible (texte UTF-8 invalide)"},
        {"bytes after the text", trailing.take(), std::nullopt,
         "P:brivo_crdt : réponse illisible (1 octet(s) en trop)"},
    };
    for (const Row &row : rows) {
        const auto length = static_cast<std::int32_t>(row.reply.size());
        const std::uint8_t *data = row.reply.empty() ? nullptr : row.reply.data();
        try {
            const Bytes result = decodeCrdtReply(data, length);
            EXPECT_EQ(std::optional(result), row.result) << row.name;
        } catch (const CrdtEngineError &e) {
            EXPECT_EQ("E:" + std::string(e.what()), row.error) << row.name;
        } catch (const CrdtPanicError &e) {
            EXPECT_EQ("P:" + std::string(e.what()), row.error) << row.name;
        }
    }
}

// The test build of the library can put an object in its handle table and say how many are
// alive, which shows when the engine actually destroys one.
class CrdtHandleTest : public CrdtBridgeTest {
protected:
    void SetUp() override
    {
        CrdtBridgeTest::SetUp();
        if (HasFatalFailure())
            return;
        bridge_.emplace(folder("testhooks"));
        bridge_->initialiser();
        QLibrary hooks(bridge_->libraryPath());
        ASSERT_TRUE(hooks.load()) << hooks.errorString().toStdString();
        newObject_ =
            reinterpret_cast<std::uint64_t (*)()>(hooks.resolve("brivo_crdt_test_new_object"));
        liveObjects_ =
            reinterpret_cast<std::int32_t (*)()>(hooks.resolve("brivo_crdt_test_live_objects"));
        ASSERT_TRUE(newObject_ && liveObjects_);
    }

    std::string callUndo(CrdtHandle &handle)
    {
        FfiWriter args;
        args.writeHandle(handle.pass());
        return errorOf<CrdtPanicError>(
            [&]() { (void)bridge_->call(CrdtFunction::Undo, args.bytes()); });
    }

    std::optional<CrdtBridge> bridge_;
    std::uint64_t (*newObject_)() = nullptr;
    std::int32_t (*liveObjects_)() = nullptr;
};

TEST_F(CrdtHandleTest, PassingKeepsTheHandleAndReleaseDropsOnce)
{
    const std::int32_t before = liveObjects_();
    const std::uint64_t id = newObject_();
    CrdtHandle handle(*bridge_, {id, 128});
    EXPECT_EQ(liveObjects_(), before + 1);
    EXPECT_EQ(handle.sizeHint(), 128);

    // The engine gives the call's reference back; the handle's own stays.
    const std::string refused = "brivo_crdt : erreur interne : poignée qui n’est pas un document ("
                                + std::to_string(id) + ")";
    EXPECT_EQ(callUndo(handle), refused);
    EXPECT_EQ(callUndo(handle), refused);
    EXPECT_EQ(liveObjects_(), before + 1);

    // A second holder of the same engine object, so that a double drop would show.
    const std::uint64_t other = handle.pass();
    handle.release();
    handle.release();
    EXPECT_TRUE(handle.isReleased());
    EXPECT_EQ(liveObjects_(), before + 1);
    EXPECT_THROW((void)handle.pass(), CrdtStateError);
    bridge_->releaseHandle(other);
    EXPECT_EQ(liveObjects_(), before);
}

TEST_F(CrdtHandleTest, DestructorAndMoveReleaseExactlyOnce)
{
    const std::int32_t before = liveObjects_();
    {
        CrdtHandle first(*bridge_, {newObject_(), 0});
        CrdtHandle moved(std::move(first));
        CrdtHandle assigned(*bridge_, {newObject_(), 0});
        EXPECT_EQ(liveObjects_(), before + 2);
        assigned = std::move(moved);  // drops the object `assigned` held
        EXPECT_EQ(liveObjects_(), before + 1);
        EXPECT_TRUE(first.isReleased());
    }
    EXPECT_EQ(liveObjects_(), before);
}

}  // namespace
}  // namespace brivo
