// Sticky positions in XML roots: relative positions in the JSON form Yjs writes, made from a
// path and an offset and placed back into a path and an offset.

#include <algorithm>
#include <limits>
#include <shared_mutex>

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_brivo_doc.h"

namespace brivo::crdt {

using Json = nlohmann::ordered_json;

namespace {

bool counted(const Item *item) { return !item->deleted && item->countable; }

// The XML node at `index` among the live children of `parent`, or null.
AbstractType *childAt(const AbstractType *parent, std::uint32_t index)
{
    std::uint64_t before = 0;
    for (Item *p = parent->start; p; p = p->right) {
        if (!counted(p))
            continue;
        if (index < before + p->length) {
            AbstractType *t = before == index ? p->contentType() : nullptr;
            const bool xml = t
                             && (t->kind == TypeKind::XmlElement || t->kind == TypeKind::XmlText
                                 || t->kind == TypeKind::XmlFragment);
            return xml ? t : nullptr;
        }
        before += p->length;
    }
    return nullptr;
}

// The node a path leads to from `root`, with the messages of the JSON operations.
AbstractType *walk(AbstractType *root, const std::vector<std::uint32_t> &path)
{
    AbstractType *node = root;
    for (std::size_t level = 0; level < path.size(); ++level) {
        if (node->kind == TypeKind::XmlText)
            throw EngineError("chemin invalide au niveau " + std::to_string(level));
        AbstractType *child = childAt(node, path[level]);
        if (!child)
            throw EngineError("nœud introuvable au niveau " + std::to_string(level) + " (index "
                              + std::to_string(path[level]) + ")");
        node = child;
    }
    return node;
}

Json idJson(ID id) { return Json{{"client", id.client}, {"clock", id.clock}}; }

// The node as a sticky position bound to itself.
Json boundTo(const AbstractType *node, int assoc)
{
    Json out = Json::object();
    if (node->item)
        out["type"] = idJson(node->item->id);
    else
        out["tname"] = node->rootName ? *node->rootName : std::string();
    out["assoc"] = assoc;
    return out;
}

struct Sticky {
    std::optional<ID> item;
    std::optional<ID> type;
    std::optional<std::string> tname;
    int assoc = 0;
};

std::optional<std::uint64_t> unsignedBelow(const Json &v, std::uint64_t limit)
{
    std::uint64_t n = 0;
    if (v.is_number_unsigned())
        n = v.get<std::uint64_t>();
    else if (v.is_number_integer() && v.get<std::int64_t>() >= 0)
        n = static_cast<std::uint64_t>(v.get<std::int64_t>());
    else
        return std::nullopt;
    if (n >= limit)
        return std::nullopt;
    return n;
}

std::optional<ID> parseId(const Json &v)
{
    if (!v.is_object())
        return std::nullopt;
    auto c = v.find("client");
    auto k = v.find("clock");
    if (c == v.end() || k == v.end())
        return std::nullopt;
    auto client = unsignedBelow(*c, std::uint64_t{1} << 53);
    auto clock = unsignedBelow(*k, std::uint64_t{1} << 32);
    if (!client || !clock)
        return std::nullopt;
    return ID{*client, *clock};
}

std::optional<Sticky> parseSticky(std::string_view text)
{
    // A position is an object of ids: two levels.
    if (jsonNesting(text, 2) > 2)
        return std::nullopt;
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    Sticky s;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string &key = it.key();
        const Json &v = it.value();
        if (key == "item" || key == "type") {
            if (v.is_null())
                continue;
            auto id = parseId(v);
            if (!id)
                return std::nullopt;
            (key == "item" ? s.item : s.type) = id;
        } else if (key == "tname") {
            if (!v.is_string())
                return std::nullopt;
            s.tname = v.get<std::string>();
        } else if (key == "assoc") {
            if (!v.is_number_integer())
                return std::nullopt;
            const auto a = v.get<std::int64_t>();
            if (a != -1 && a != 0)
                return std::nullopt;
            s.assoc = static_cast<int>(a);
        } else {
            return std::nullopt;
        }
    }
    if (!s.item && !s.type && !s.tname)
        return std::nullopt;
    return s;
}

// The item holding `id`, followed through restored copies, with the distance into it.
std::optional<std::pair<Item *, std::uint64_t>> followRedone(Doc &doc, ID id)
{
    if (doc.store.state(id.client) <= id.clock)
        return std::nullopt;
    ID next = id;
    for (int guard = 0; guard < 1'000'000; ++guard) {
        Item *item = asItem(doc.store.find(next));
        if (!item)
            return std::nullopt;
        const std::uint64_t diff = next.clock - item->id.clock;
        if (!item->redone())
            return std::pair{item, diff};
        next = ID{item->redone()->client, item->redone()->clock + diff};
        if (doc.store.state(next.client) <= next.clock)
            return std::nullopt;
    }
    return std::nullopt;
}

std::uint64_t liveLength(const AbstractType *t)
{
    std::uint64_t n = 0;
    for (const Item *p = t->start; p; p = p->right)
        if (counted(p))
            n += p->length;
    return n;
}

bool isXmlNodeType(const AbstractType *t)
{
    return t->kind == TypeKind::XmlElement || t->kind == TypeKind::XmlText
           || t->kind == TypeKind::XmlFragment;
}

// The child positions from `root` down to `target`, found by climbing from `target` (the tree
// may be deep); false when `target` is not a live XML node below `root`.
bool findBranch(const AbstractType *root, const AbstractType *target,
                std::vector<std::uint32_t> &path)
{
    for (const AbstractType *node = target; node != root;) {
        const Item *item = node->item;
        if (!item || !counted(item) || item->parentSub || !item->parent || !isXmlNodeType(node))
            return false;
        std::uint64_t index = 0;
        for (const Item *p = item->left; p; p = p->left)
            if (counted(p))
                index += p->length;
        if (index > std::numeric_limits<std::uint32_t>::max())
            return false;
        path.push_back(static_cast<std::uint32_t>(index));
        node = item->parent;
    }
    std::reverse(path.begin(), path.end());
    return true;
}

}  // namespace

std::string BrivoDoc::stickyXml(const std::string &rootName, const std::vector<std::uint32_t> &path,
                                std::uint32_t offset, bool assocBefore) const
{
    std::shared_lock lock(doc_->lock);
    AbstractType *root = doc_->findRoot(rootName);
    if (!root)
        throw EngineError("racine absente");
    const AbstractType *node = walk(root, path);
    const int assoc = assocBefore ? -1 : 0;
    std::uint64_t index = offset;
    if (assocBefore) {
        if (index == 0)
            return boundTo(node, assoc).dump();
        --index;
    }
    for (const Item *p = node->start; p; p = p->right) {
        if (counted(p)) {
            if (index < p->length) {
                Json out{{"item", idJson(ID{p->id.client, p->id.clock + index})}, {"assoc", assoc}};
                return out.dump();
            }
            index -= p->length;
        }
    }
    throw EngineError("index hors limites");
}

std::optional<ResolvedPosition> BrivoDoc::resolveStickyXml(const std::string &rootName,
                                                           std::string_view stickyJson) const
{
    const std::optional<Sticky> sticky = parseSticky(stickyJson);
    if (!sticky)
        return std::nullopt;
    std::shared_lock lock(doc_->lock);
    const AbstractType *container = nullptr;
    std::uint64_t offset = 0;
    try {
        if (sticky->item) {
            auto found = followRedone(*doc_, *sticky->item);
            if (!found)
                return std::nullopt;
            const auto [item, diff] = *found;
            if (!item->parent || item->parentSub)
                return std::nullopt;
            container = item->parent;
            if (!container->item || !container->item->deleted) {
                offset = counted(item) ? diff + (sticky->assoc < 0 ? 1 : 0) : 0;
                for (const Item *n = item->left; n; n = n->left)
                    if (counted(n))
                        offset += n->length;
            }
        } else {
            if (sticky->tname) {
                container = doc_->findRoot(*sticky->tname);
            } else {
                auto found = followRedone(*doc_, *sticky->type);
                if (!found)
                    return std::nullopt;
                container = found->first->contentType();
            }
            if (!container)
                return std::nullopt;
            offset = sticky->assoc < 0 ? 0 : liveLength(container);
        }
    } catch (const DecodeError &) {
        return std::nullopt;
    }
    const AbstractType *root = doc_->findRoot(rootName);
    if (!root || offset > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    ResolvedPosition out{rootName, {}, static_cast<std::uint32_t>(offset)};
    if (container == root)
        return out;
    if (!findBranch(root, container, out.path))
        return std::nullopt;
    return out;
}

}  // namespace brivo::crdt
