#include "crdt_engine/ffi/crdt_dispatch.h"

#include <exception>
#include <utility>
#include <vector>

#include "crdt_engine/ffi/brivo_crdt_ffi.h"
#include "crdt_engine/ffi/crdt_engine_calls.h"
#include "crdt_engine/ffi/crdt_ffi_interface.h"
#include "crdt_engine/ffi/crdt_handle_table.h"

namespace brivo::crdt {

namespace {

// A handle argument for the length of one call: the holder unit the caller added, and a
// reference that keeps the object alive even if its last holder leaves meanwhile.
class CallHandle final {
public:
    CallHandle(HandleTable &table, std::uint64_t id, Ref<RefCounted> object)
        : table_(&table), id_(id), object_(std::move(object))
    {
    }
    CallHandle(CallHandle &&other) noexcept
        : table_(std::exchange(other.table_, nullptr)),
          id_(other.id_),
          object_(std::move(other.object_))
    {
    }
    CallHandle(const CallHandle &) = delete;
    CallHandle &operator=(const CallHandle &) = delete;
    CallHandle &operator=(CallHandle &&) = delete;
    // The unit goes back first; the call's own reference is dropped after (member order).
    ~CallHandle()
    {
        if (table_)
            table_->release(id_);
    }

private:
    HandleTable *table_;
    std::uint64_t id_;
    Ref<RefCounted> object_;
};

std::string functionLabel(std::int32_t function)
{
    return "fonction " + std::to_string(function) + " (" + std::string(crdtFunctionName(function))
           + ")";
}

void skipOptional(FfiReader &reader, void (*skipValue)(FfiReader &))
{
    if (reader.readBool())
        skipValue(reader);
}

// Reads one argument to check it; handle arguments are looked up and kept in `handles`.
void decodeArgument(FfiReader &reader, FfiKind kind, HandleTable &table,
                    std::vector<CallHandle> &handles)
{
    switch (kind) {
    case FfiKind::Handle: {
        const std::uint64_t id = reader.readHandle();
        Ref<RefCounted> object = table.share(id);
        if (!object)
            throw FfiDecodeError("poignée inconnue (" + std::to_string(id) + ")");
        handles.emplace_back(table, id, std::move(object));
        return;
    }
    case FfiKind::Bool: (void)reader.readBool(); return;
    case FfiKind::U32: (void)reader.readU32(); return;
    case FfiKind::U64: (void)reader.readU64(); return;
    case FfiKind::Bytes: (void)reader.readBytesView(); return;
    case FfiKind::Text: (void)reader.readTextView(); return;
    case FfiKind::U32List: (void)reader.readU32List(); return;
    case FfiKind::TextList: (void)reader.readTextList(); return;
    case FfiKind::BytesList: (void)reader.readBytesList(); return;
    case FfiKind::OptionalU64: (void)reader.readOptionalU64(); return;
    case FfiKind::OptionalBytes:
        skipOptional(reader, [](FfiReader &r) { (void)r.readBytesView(); });
        return;
    case FfiKind::OptionalText:
        skipOptional(reader, [](FfiReader &r) { (void)r.readTextView(); });
        return;
    case FfiKind::Nothing:
    case FfiKind::OptionalPosition:
    case FfiKind::NewHandle: break;
    }
    throw std::logic_error("type d’argument inattendu : " + std::string(ffiKindName(kind)));
}

}  // namespace

std::string notImplementedText(std::int32_t function)
{
    return "brivo_crdt : " + functionLabel(function) + " non implémentée";
}

Bytes panicReply(std::string_view text)
{
    std::string clean(text);
    if (!isValidUtf8(clean)) {
        for (char &c : clean) {
            if (static_cast<unsigned char>(c) >= 0x80)
                c = '?';
        }
    }
    FfiWriter writer;
    writer.writeU8(kReplyPanic).writeText(clean);
    return writer.take();
}

Bytes dispatchCall(HandleTable &table, std::int32_t function,
                   std::span<const std::uint8_t> arguments)
{
    try {
        if (!isCrdtFunction(function))
            return panicReply("brivo_crdt : fonction inconnue (" + std::to_string(function) + ")");
        const FfiFunctionSpec &spec = crdtFunctionSpec(function);
        std::vector<CallHandle> handles;
        handles.reserve(spec.argumentCount);
        try {
            FfiReader reader(arguments);
            for (std::size_t i = 0; i < spec.argumentCount; ++i)
                decodeArgument(reader, spec.arguments[i], table, handles);
            reader.expectEnd();
        } catch (const FfiDecodeError &e) {
            return panicReply("brivo_crdt : arguments illisibles pour la " + functionLabel(function)
                              + " : " + e.what());
        }
        if (auto reply = callEngineFunction(table, function, arguments))
            return std::move(*reply);
        return panicReply(notImplementedText(function));
    } catch (const std::exception &e) {
        return panicReply(std::string("brivo_crdt : erreur interne : ") + e.what());
    } catch (...) {
        return panicReply("brivo_crdt : erreur interne inconnue");
    }
}

}  // namespace brivo::crdt
