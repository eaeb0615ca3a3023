#include "crdt_engine/ffi/crdt_engine_calls.h"

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/ffi/brivo_crdt_ffi.h"
#include "crdt_engine/ffi/crdt_ffi_interface.h"
#include "crdt_engine/ffi/crdt_handle_table.h"

namespace brivo::crdt {

namespace {

// Native memory a document handle stands for, reported to App's memory manager.
constexpr std::int32_t kDocumentSizeHint = 4096;

Ref<BrivoDoc> documentOf(HandleTable &table, std::uint64_t id)
{
    Ref<RefCounted> object = table.share(id);
    auto *doc = dynamic_cast<BrivoDoc *>(object.get());
    if (!doc)
        throw std::runtime_error("poignée qui n’est pas un document (" + std::to_string(id) + ")");
    return Ref<BrivoDoc>::share(doc);
}

FfiWriter success()
{
    FfiWriter w;
    w.writeU8(kReplySuccess);
    return w;
}

std::vector<std::span<const std::uint8_t>> views(const std::vector<Bytes> &list)
{
    return {list.begin(), list.end()};
}

}  // namespace

std::optional<Bytes> callEngineFunction(HandleTable &table, std::int32_t function,
                                        std::span<const std::uint8_t> arguments)
{
    FfiReader r(arguments);
    r.skipUtf8Checks();  // the dispatcher read every argument through before
    const auto f = static_cast<CrdtFunction>(function);
    try {
        switch (f) {
        case CrdtFunction::New: {
            const auto clientId = r.readOptionalU64();
            const std::uint64_t id = table.insert(makeRef<BrivoDoc>(clientId));
            return success().writeNewHandle(FfiHandle{id, kDocumentSizeHint}).take();
        }
        case CrdtFunction::MergeUpdates: {
            const auto list = r.readBytesList();
            return success().writeBytes(mergeUpdateBytes(views(list))).take();
        }
        case CrdtFunction::DiffUpdate: {
            const Bytes update = r.readBytes();
            const Bytes sv = r.readBytes();
            return success().writeBytes(diffUpdateBytes(update, sv)).take();
        }
        case CrdtFunction::UpdateEstVide:
            return success().writeBool(updateEstVide(r.readBytesView())).take();
        default: break;
        }
        switch (f) {
        case CrdtFunction::ApplyUpdate:
        case CrdtFunction::ApplyUpdateLocal:
        case CrdtFunction::CanRedo:
        case CrdtFunction::CanUndo:
        case CrdtFunction::ClientId:
        case CrdtFunction::EncodeStateAsUpdate:
        case CrdtFunction::EncodeStateVector:
        case CrdtFunction::MapKeys:
        case CrdtFunction::ReadMapValue:
        case CrdtFunction::ReadRoot:
        case CrdtFunction::Redo:
        case CrdtFunction::ResolveStickyXml:
        case CrdtFunction::StickyXml:
        case CrdtFunction::TakeLocalUpdates:
        case CrdtFunction::Transact:
        case CrdtFunction::TransactMap:
        case CrdtFunction::ReadMapSince:
        case CrdtFunction::Undo:
        case CrdtFunction::UndoInit:
        case CrdtFunction::UndoStopCapturing: break;
        default: return std::nullopt;
        }
        Ref<BrivoDoc> doc = documentOf(table, r.readHandle());
        switch (f) {
        case CrdtFunction::ApplyUpdate:
            doc->applyUpdate(r.readBytesView());
            return success().take();
        case CrdtFunction::ApplyUpdateLocal:
            doc->applyUpdateLocal(r.readBytesView());
            return success().take();
        case CrdtFunction::CanRedo: return success().writeBool(doc->canRedo()).take();
        case CrdtFunction::CanUndo: return success().writeBool(doc->canUndo()).take();
        case CrdtFunction::ClientId: return success().writeU64(doc->clientId()).take();
        case CrdtFunction::EncodeStateAsUpdate: {
            const auto sv = r.readOptionalBytes();
            std::optional<std::span<const std::uint8_t>> view;
            if (sv)
                view = std::span<const std::uint8_t>(*sv);
            return success().writeBytes(doc->encodeStateAsUpdate(view)).take();
        }
        case CrdtFunction::EncodeStateVector:
            return success().writeBytes(doc->encodeStateVector()).take();
        case CrdtFunction::MapKeys:
            return success().writeTextList(doc->mapKeys(r.readText())).take();
        case CrdtFunction::ReadMapValue: {
            const std::string root = r.readText();
            const std::string key = r.readText();
            return success().writeOptionalText(doc->readMapValue(root, key)).take();
        }
        case CrdtFunction::ReadRoot: {
            const std::string root = r.readText();
            const std::string kind = r.readText();
            return success().writeText(doc->readRoot(root, kind)).take();
        }
        case CrdtFunction::ResolveStickyXml: {
            const std::string root = r.readText();
            const std::string sticky = r.readText();
            std::optional<PositionResolue> position;
            if (auto resolved = doc->resolveStickyXml(root, sticky))
                position = PositionResolue{std::move(resolved->root), std::move(resolved->path),
                                           resolved->offset};
            return success().writeOptionalPosition(position).take();
        }
        case CrdtFunction::StickyXml: {
            const std::string root = r.readText();
            const auto path = r.readU32List();
            const std::uint32_t offset = r.readU32();
            const bool assocBefore = r.readBool();
            return success().writeText(doc->stickyXml(root, path, offset, assocBefore)).take();
        }
        case CrdtFunction::TakeLocalUpdates:
            return success().writeBytesList(doc->takeLocalUpdates()).take();
        case CrdtFunction::Redo: return success().writeBool(doc->redo()).take();
        case CrdtFunction::Transact: doc->transact(r.readTextView()); return success().take();
        case CrdtFunction::TransactMap: {
            const std::string root = r.readText();
            doc->transactMap(root, r.readBytesView());
            return success().take();
        }
        case CrdtFunction::ReadMapSince: {
            const std::string root = r.readText();
            return success().writeText(doc->readMapSince(root, r.readBytesView())).take();
        }
        case CrdtFunction::Undo: return success().writeBool(doc->undo()).take();
        case CrdtFunction::UndoInit: {
            const auto scope = r.readTextList();
            const std::uint64_t captureTimeoutMs = r.readU64();
            doc->undoInit(scope, captureTimeoutMs);
            return success().take();
        }
        case CrdtFunction::UndoStopCapturing: doc->undoStopCapturing(); return success().take();
        default: return std::nullopt;
        }
    } catch (const EngineError &e) {
        std::string text = e.fullText();
        if (!isValidUtf8(text))
            for (char &c : text)
                if (static_cast<unsigned char>(c) >= 0x80)
                    c = '?';
        FfiWriter w;
        w.writeU8(kReplyError).writeText(text);
        return w.take();
    }
}

}  // namespace brivo::crdt
