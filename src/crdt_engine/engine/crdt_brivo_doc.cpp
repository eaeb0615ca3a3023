#include "crdt_engine/engine/crdt_brivo_doc.h"

#include <random>

#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {

std::string EngineError::fullText() const
{
    if (!cause_)
        return message_;
    std::string text = message_ + "\n\nCaused by:\n    ";
    for (char c : *cause_) {
        text += c;
        if (c == '\n')
            text += "    ";
    }
    return text;
}

namespace {

std::uint64_t randomClientId()
{
    std::random_device rd;
    std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
    return gen() & kClientIdMask;
}

}  // namespace

BrivoDoc::BrivoDoc(std::optional<std::uint64_t> clientId)
    : doc_(std::make_unique<Doc>(clientId ? (*clientId & kClientIdMask) : randomClientId())),
      local_(std::make_shared<LocalUpdates>())
{
    std::shared_ptr<LocalUpdates> local = local_;
    doc_->setUpdateObserver([local](ByteString &&update, const Transaction &tr) {
        if (tr.origin && *tr.origin == kRemoteOrigin)
            return;
        std::lock_guard guard(local->mutex);
        local->updates.push_back(std::move(update));
    });
}

std::vector<ByteString> BrivoDoc::takeLocalUpdates()
{
    std::lock_guard guard(local_->mutex);
    return std::exchange(local_->updates, {});
}

void BrivoDoc::withTransaction(const std::function<void(Transaction &)> &body,
                               std::optional<std::string> origin)
{
    std::unique_lock lock(doc_->lock);
    doc_->transact(body, std::move(origin));
}

void BrivoDoc::apply(std::span<const std::uint8_t> update, std::optional<std::string> origin)
{
    DecodedUpdate decoded;
    try {
        decoded = decodeUpdate(update);
    } catch (const std::exception &e) {
        throw EngineError("mise à jour illisible", std::string(e.what()));
    }
    std::unique_lock lock(doc_->lock);
    try {
        checkParents(decoded, doc_->store);
    } catch (const std::exception &e) {
        throw EngineError("mise à jour illisible", std::string(e.what()));
    }
    try {
        doc_->transact([&decoded](Transaction &tr) { applyDecodedUpdate(tr, std::move(decoded)); },
                       std::move(origin), false);
    } catch (const EngineError &) {
        throw;
    } catch (const std::exception &e) {
        throw EngineError(std::string("intégration impossible : ") + e.what());
    }
}

void BrivoDoc::applyUpdate(std::span<const std::uint8_t> update)
{
    apply(update, std::string(kRemoteOrigin));
}

void BrivoDoc::applyUpdateLocal(std::span<const std::uint8_t> update)
{
    apply(update, std::nullopt);
}

ByteString BrivoDoc::encodeStateVector() const
{
    std::shared_lock lock(doc_->lock);
    return crdt::encodeStateVector(doc_->store.stateVector());
}

ByteString BrivoDoc::encodeStateAsUpdate(
    std::optional<std::span<const std::uint8_t>> stateVector) const
{
    StateVector sv;
    if (stateVector) {
        try {
            sv = decodeStateVector(*stateVector);
        } catch (const std::exception &e) {
            throw EngineError("vecteur d'état illisible", std::string(e.what()));
        }
    }
    std::shared_lock lock(doc_->lock);
    return crdt::encodeStateAsUpdate(*doc_, sv);
}

ByteString mergeUpdateBytes(const std::vector<std::span<const std::uint8_t>> &updates)
{
    try {
        return mergeUpdates(updates);
    } catch (const std::exception &e) {
        throw EngineError("mise à jour illisible", std::string(e.what()));
    }
}

ByteString diffUpdateBytes(std::span<const std::uint8_t> update, std::span<const std::uint8_t> sv)
{
    try {
        return diffUpdate(update, sv);
    } catch (const std::exception &e) {
        throw EngineError("mise à jour illisible", std::string(e.what()));
    }
}

}  // namespace brivo::crdt
