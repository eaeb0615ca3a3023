#include "core/crdt/crdt_bridge.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace brivo {

using namespace crdt;

namespace {

std::string hex32(std::uint32_t value)
{
    return QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')).toStdString();
}

// Gives a reply block back to the library when it goes out of scope.
class ReplyGuard final {
public:
    ReplyGuard(ReplyFreeFn free, BrivoCrdtReply reply) : free_(free), reply_(reply) {}
    ~ReplyGuard()
    {
        if (reply_.data)
            free_(reply_.data, reply_.length);
    }
    ReplyGuard(const ReplyGuard &) = delete;
    ReplyGuard &operator=(const ReplyGuard &) = delete;

private:
    ReplyFreeFn free_;
    BrivoCrdtReply reply_;
};

}  // namespace

Bytes decodeCrdtReply(const std::uint8_t *data, std::int32_t length)
{
    if (!data || length < 1)
        throw CrdtPanicError("brivo_crdt : réponse vide");
    FfiReader reader(data, static_cast<std::size_t>(length));
    const std::uint8_t action = reader.readU8();
    if (action == kReplySuccess)
        return Bytes(data + 1, data + length);
    if (action != kReplyError && action != kReplyPanic) {
        throw CrdtPanicError("brivo_crdt : type de réponse non pris en charge ("
                             + std::to_string(action) + ")");
    }
    std::string text;
    try {
        text = reader.readText();
        reader.expectEnd();
    } catch (const FfiDecodeError &e) {
        throw CrdtPanicError(std::string("brivo_crdt : réponse illisible (") + e.what() + ")");
    }
    if (action == kReplyError)
        throw CrdtEngineError(text);
    throw CrdtPanicError(text);
}

QString CrdtBridge::libraryFileName()
{
#if defined(Q_OS_MACOS)
    return QStringLiteral("libbrivo_crdt.dylib");
#elif defined(Q_OS_WIN)
    return QStringLiteral("brivo_crdt.dll");
#else
    return QStringLiteral("libbrivo_crdt.so");
#endif
}

CrdtBridge &CrdtBridge::instance()
{
    static CrdtBridge bridge;
    return bridge;
}

CrdtBridge::CrdtBridge() = default;

CrdtBridge::CrdtBridge(QString folder) : folder_(std::move(folder)) {}

// The library stays loaded: handles may still be released by their owners after this.
CrdtBridge::~CrdtBridge() = default;

QStringList CrdtBridge::candidateFolders() const
{
    if (!folder_.isEmpty())
        return {folder_};
    QStringList folders;
    const QString fromEnv = qEnvironmentVariable("BRIVO_CRDT_DIR");
    if (!fromEnv.isEmpty())
        folders << fromEnv;
    // Beside the library holding this code (libApp in a build or an installation); never the
    // current directory, which could hold anyone's library.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void *>(&CrdtBridge::libraryFileName), &info)
        && info.dli_fname)
        folders << QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    if (QCoreApplication::instance()) {
        const QString appDir = QCoreApplication::applicationDirPath();
        folders << appDir << QDir(appDir).filePath(QStringLiteral("../lib"));
    }
    return folders;
}

void CrdtBridge::initialiser()
{
    std::lock_guard lock(mutex_);
    if (initialised_.load(std::memory_order_acquire))
        throw CrdtStateError("Le pont vers brivo_crdt est déjà initialisé");

    QString path;
    QStringList tried;
    for (const QString &folder : candidateFolders()) {
        const QString candidate = QDir(folder).absoluteFilePath(libraryFileName());
        tried << candidate;
        if (QFileInfo::exists(candidate)) {
            path = QFileInfo(candidate).canonicalFilePath();
            break;
        }
    }
    if (path.isEmpty()) {
        throw CrdtStateError("Bibliothèque brivo_crdt introuvable (essayé : "
                             + tried.join(QStringLiteral(", ")).toStdString() + ")");
    }

    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        throw CrdtStateError("Impossible de charger brivo_crdt depuis " + path.toStdString() + " : "
                             + library->errorString().toStdString());
    }
    auto bind = [&library, &path](const char *symbol) {
        QFunctionPointer fn = library->resolve(symbol);
        if (!fn) {
            throw CrdtStateError(std::string("Point d’entrée ") + symbol +
                                 " introuvable dans brivo_crdt (chargée par son nom de fichier "
                                 "depuis " +
                                 path.toStdString() + ")");
        }
        return fn;
    };
    EntryPoints entry;
    entry.interfaceHash = reinterpret_cast<InterfaceHashFn>(bind(kSymInterfaceHash));
    const std::uint32_t libraryHash = entry.interfaceHash();
    if (libraryHash != kCrdtInterfaceHash) {
        throw CrdtStateError("Empreinte d’interface de brivo_crdt " + hex32(libraryHash)
                             + " différente de celle de l’application " + hex32(kCrdtInterfaceHash)
                             + " : les deux côtés ne sont pas synchronisés (" + path.toStdString()
                             + ")");
    }
    entry.bufferAlloc = reinterpret_cast<BufferAllocFn>(bind(kSymBufferAlloc));
    entry.bufferFree = reinterpret_cast<BufferFreeFn>(bind(kSymBufferFree));
    entry.dispatch = reinterpret_cast<DispatchFn>(bind(kSymDispatch));
    entry.replyFree = reinterpret_cast<ReplyFreeFn>(bind(kSymReplyFree));
    entry.docRetain = reinterpret_cast<DocRetainFn>(bind(kSymDocRetain));
    entry.docRelease = reinterpret_cast<DocReleaseFn>(bind(kSymDocRelease));

    library_ = std::move(library);
    entry_ = entry;
    initialised_.store(true, std::memory_order_release);
}

bool CrdtBridge::isInitialised() const { return initialised_.load(std::memory_order_acquire); }

QString CrdtBridge::libraryPath() const
{
    std::lock_guard lock(mutex_);
    return library_ ? library_->fileName() : QString();
}

void CrdtBridge::requireInitialised() const
{
    if (!isInitialised())
        throw CrdtStateError("Le pont vers brivo_crdt n’a pas été initialisé");
}

Bytes CrdtBridge::call(CrdtFunction function, std::span<const std::uint8_t> arguments)
{
    requireInitialised();
    const auto number = static_cast<std::int32_t>(function);
    // Written only on failure: this path runs once per edit.
    auto label = [number, function] {
        return "brivo_crdt, fonction " + std::to_string(number) + " ("
               + std::string(crdtFunctionName(function)) + ")";
    };
    if (arguments.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw CrdtPanicError(label() + " : arguments trop volumineux");
    const auto length = static_cast<std::int32_t>(arguments.size());

    std::uint8_t *block = entry_.bufferAlloc(length);
    if (!block)
        throw CrdtPanicError(label() + " : allocation du bloc d’arguments impossible");
    if (length > 0)
        std::memcpy(block, arguments.data(), arguments.size());
    // The dispatcher takes the block.
    const BrivoCrdtReply reply = entry_.dispatch(number, block, length, length);
    const ReplyGuard guard(entry_.replyFree, reply);
    try {
        return decodeCrdtReply(reply.data, reply.length);
    } catch (const CrdtEngineError &) {
        throw;
    } catch (const CrdtPanicError &) {
        throw;
    } catch (const std::exception &e) {
        throw CrdtPanicError(label() + " : " + e.what());
    }
}

void CrdtBridge::retainHandle(std::uint64_t handle)
{
    requireInitialised();
    entry_.docRetain(handle);
}

void CrdtBridge::releaseHandle(std::uint64_t handle) noexcept
{
    if (isInitialised())
        entry_.docRelease(handle);
}

CrdtHandle::CrdtHandle(CrdtBridge &bridge, FfiHandle handle)
    : bridge_(&bridge), value_(handle.value), sizeHint_(handle.sizeHint)
{
}

CrdtHandle::~CrdtHandle() { release(); }

CrdtHandle::CrdtHandle(CrdtHandle &&other) noexcept
    : bridge_(other.bridge_), value_(other.value_.exchange(0)), sizeHint_(other.sizeHint_)
{
}

CrdtHandle &CrdtHandle::operator=(CrdtHandle &&other) noexcept
{
    if (this != &other) {
        release();
        bridge_ = other.bridge_;
        value_.store(other.value_.exchange(0));
        sizeHint_ = other.sizeHint_;
    }
    return *this;
}

std::uint64_t CrdtHandle::pass()
{
    const std::uint64_t value = value_.load();
    if (value == 0 || !bridge_)
        throw CrdtStateError("Document brivo_crdt déjà fermé");
    bridge_->retainHandle(value);
    return value;
}

void CrdtHandle::release() noexcept
{
    const std::uint64_t value = value_.exchange(0);
    if (value != 0 && bridge_)
        bridge_->releaseHandle(value);
}

}  // namespace brivo
