// JSON operation lists applied in one local transaction: read, validate against the
// document as it is, fetch the roots, then write.

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_json_ops.h"
#include "crdt_engine/engine/crdt_op_reader.h"
#include "crdt_engine/engine/crdt_types.h"

namespace brivo::crdt {

using Json = nlohmann::ordered_json;

namespace {

enum class RootKind { Map, Array, Xml };

constexpr double kMaxSafe = 9007199254740991.0;

const Json *member(const Json &op, const char *key)
{
    if (!op.is_object())
        return nullptr;
    auto it = op.find(key);
    return it == op.end() ? nullptr : &*it;
}

enum class OpName {
    MapSet,
    MapDelete,
    ArrayInsert,
    ArrayDelete,
    XmlInsert,
    XmlRemove,
    XmlSetAttr,
    XmlRemoveAttr,
    TextInsert,
    TextDelete,
    TextFormat,
};

OpName opName(const ReadOperation &op)
{
    if (!op.op)
        throw EngineError("opération sans nom");
    static const std::pair<std::string_view, OpName> kNames[] = {
        {"text_insert", OpName::TextInsert},        {"text_delete", OpName::TextDelete},
        {"text_format", OpName::TextFormat},        {"map_set", OpName::MapSet},
        {"map_delete", OpName::MapDelete},          {"array_insert", OpName::ArrayInsert},
        {"array_delete", OpName::ArrayDelete},      {"xml_insert", OpName::XmlInsert},
        {"xml_remove", OpName::XmlRemove},          {"xml_set_attr", OpName::XmlSetAttr},
        {"xml_remove_attr", OpName::XmlRemoveAttr},
    };
    for (const auto &[text, name] : kNames)
        if (*op.op == text)
            return name;
    throw EngineError("opération inconnue : " + *op.op);
}

RootKind rootKindOf(OpName name)
{
    switch (name) {
    case OpName::MapSet:
    case OpName::MapDelete: return RootKind::Map;
    case OpName::ArrayInsert:
    case OpName::ArrayDelete: return RootKind::Array;
    default: return RootKind::Xml;
    }
}

std::uint32_t u32De(const std::optional<std::uint32_t> &v, const char *key)
{
    if (!v)
        throw EngineError(std::string(key) + " manquant");
    return *v;
}

// A value kept as JSON text by the reader, which checked it already.
Json parsed(const RawJson &raw)
{
    try {
        return Json::parse(raw.text);
    } catch (const nlohmann::json::exception &e) {
        throw EngineError("opérations illisibles", std::string(e.what()));
    }
}

Any valueDe(const std::optional<RawJson> &raw)
{
    if (!raw || raw->isNull())
        return Any::null();
    return jsonToAny(parsed(*raw));
}

Attributes attrsOf(const std::optional<RawJson> &raw)
{
    if (!raw || !raw->isObject())
        return {};
    const Json j = parsed(*raw);
    return attrsDe(&j);
}

// A node of the XML tree reached by a path.
enum class NodeKind { Fragment, Element, Text };
struct Node {
    AbstractType *type;
    NodeKind kind;
};

NodeKind nodeKindOf(const AbstractType *t)
{
    switch (t->kind) {
    case TypeKind::XmlElement: return NodeKind::Element;
    case TypeKind::XmlText: return NodeKind::Text;
    default: return NodeKind::Fragment;
    }
}

bool isXmlNode(const AbstractType *t)
{
    return t->kind == TypeKind::XmlElement || t->kind == TypeKind::XmlText
           || t->kind == TypeKind::XmlFragment;
}

}  // namespace

namespace {

Any jsonToAnyAt(const Json &j, int depth)
{
    if ((j.is_array() || j.is_object()) && depth >= kMaxValueDepth)
        throw EngineError("valeur trop imbriquée");
    switch (j.type()) {
    case Json::value_t::null: return Any::null();
    case Json::value_t::boolean: return Any(j.get<bool>());
    case Json::value_t::string: return Any(j.get<std::string>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        const double d = j.get<double>();
        // -0 stays a double: lib0 writes it apart from 0.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) <= kMaxSafe
            && !(d == 0 && std::signbit(d)))
            return Any(static_cast<std::int64_t>(d));
        return Any(d);
    }
    case Json::value_t::array: {
        AnyArray items;
        items.reserve(j.size());
        for (const auto &e : j)
            items.push_back(jsonToAnyAt(e, depth + 1));
        return Any::array(std::move(items));
    }
    case Json::value_t::object: {
        AnyMap entries;
        for (auto it = j.begin(); it != j.end(); ++it)
            entries.emplace_back(it.key(), jsonToAnyAt(it.value(), depth + 1));
        return Any::map(std::move(entries));
    }
    default: return Any::null();
    }
}

}  // namespace

Any jsonToAny(const Json &j) { return jsonToAnyAt(j, 0); }

Attributes attrsDe(const Json *j)
{
    Attributes out;
    if (!j || !j->is_object())
        return out;
    for (auto it = j->begin(); it != j->end(); ++it)
        out.emplace_back(it.key(), jsonToAny(it.value()));
    return out;
}

const std::vector<std::uint32_t> &cheminDe(const ReadOperation &op)
{
    if (op.pathInvalid)
        throw EngineError("chemin invalide");
    return op.path;
}

AbstractType *xmlChildAt(AbstractType *parent, std::uint32_t index)
{
    std::uint64_t offset = 0;
    Item *item = listItemAt(parent, index, &offset);
    if (!item || offset != 0)
        return nullptr;
    AbstractType *t = item->contentType();
    return t && isXmlNode(t) ? t : nullptr;
}

namespace {

Node noeud(AbstractType *root, const std::vector<std::uint32_t> &path)
{
    Node node{root, NodeKind::Fragment};
    for (std::size_t level = 0; level < path.size(); ++level) {
        if (node.kind == NodeKind::Text)
            throw EngineError("chemin invalide au niveau " + std::to_string(level));
        AbstractType *child = xmlChildAt(node.type, path[level]);
        if (!child)
            throw EngineError("nœud introuvable au niveau " + std::to_string(level) + " (index "
                              + std::to_string(path[level]) + ")");
        node = Node{child, nodeKindOf(child)};
    }
    return node;
}

AbstractType *texte(AbstractType *root, const ReadOperation &op)
{
    const Node node = noeud(root, cheminDe(op));
    if (node.kind != NodeKind::Text)
        throw EngineError("le chemin ne désigne pas un texte");
    return node.type;
}

void checkRange(std::uint64_t index, std::uint64_t length, std::uint64_t size)
{
    if (index > size || index + length > size)
        throw EngineError("index hors limites");
}

void insererNoeuds(Transaction &tr, AbstractType *parent, std::uint64_t position,
                   const Json &nodes);

void remplirAttributs(Transaction &tr, AbstractType *node, const Json *attrs)
{
    if (!attrs || !attrs->is_object())
        return;
    for (auto it = attrs->begin(); it != attrs->end(); ++it)
        mapSet(tr, node, it.key(), jsonToAny(it.value()));
}

void insererNoeuds(Transaction &tr, AbstractType *parent, std::uint64_t position, const Json &nodes)
{
    for (const Json &desc : nodes) {
        const Json *t = member(desc, "t");
        const std::string kind = t && t->is_string() ? t->get<std::string>() : std::string();
        if (kind == "el") {
            const Json *tag = member(desc, "tag");
            if (!tag || !tag->is_string())
                throw EngineError("élément sans balise");
            AbstractType *el =
                listInsertType(tr, parent, position, TypeKind::XmlElement, tag->get<std::string>());
            remplirAttributs(tr, el, member(desc, "attrs"));
            if (const Json *children = member(desc, "children"); children && children->is_array())
                insererNoeuds(tr, el, 0, *children);
        } else if (kind == "text") {
            AbstractType *text = listInsertType(tr, parent, position, TypeKind::XmlText);
            if (const Json *delta = member(desc, "delta"); delta && delta->is_array()) {
                std::uint64_t offset = 0;
                for (const Json &run : *delta) {
                    const Json *insert = member(run, "insert");
                    if (!insert || !insert->is_string())
                        throw EngineError("delta sans texte");
                    const std::u16string s = utf8ToUtf16(insert->get_ref<const std::string &>());
                    textInsert(tr, text, offset, s, attrsDe(member(run, "attributes")));
                    offset += s.size();
                }
            }
            remplirAttributs(tr, text, member(desc, "attrs"));
        } else {
            throw EngineError("nœud inconnu");
        }
        ++position;
    }
}

void writeOperation(Transaction &tr, const ReadOperation &op, OpName name, AbstractType *root)
{
    if (name == OpName::MapSet) {
        mapSet(tr, root, *op.key, valueDe(op.value));
    } else if (name == OpName::MapDelete) {
        mapDelete(tr, root, *op.key);
    } else if (name == OpName::ArrayInsert) {
        const std::uint32_t index = u32De(op.index, "index");
        if (!op.values || !op.values->isArray())
            throw EngineError("values manquant");
        if (index > root->length)
            throw EngineError("array : index hors limites (" + std::to_string(index) + "/"
                              + std::to_string(root->length) + ")");
        const Json values = parsed(*op.values);
        std::vector<Any> items;
        items.reserve(values.size());
        for (const auto &v : values)
            items.push_back(jsonToAny(v));
        listInsert(tr, root, index, std::move(items));
    } else if (name == OpName::ArrayDelete) {
        const std::uint32_t index = u32De(op.index, "index");
        const std::uint32_t len = u32De(op.len, "len");
        if (index > root->length || std::uint64_t{index} + len > root->length)
            throw EngineError("array : index hors limites (" + std::to_string(index) + "/"
                              + std::to_string(root->length) + ")");
        listDelete(tr, root, index, len);
    } else if (name == OpName::XmlInsert) {
        const auto &path = cheminDe(op);
        const std::uint32_t index = u32De(op.index, "index");
        if (!op.nodes || !op.nodes->isArray())
            throw EngineError("nodes manquant");
        const Node node = noeud(root, path);
        if (node.kind == NodeKind::Text)
            throw EngineError("xml_insert : un texte n'a pas d'enfant");
        checkRange(index, 0, node.type->length);
        insererNoeuds(tr, node.type, index, parsed(*op.nodes));
    } else if (name == OpName::XmlRemove) {
        const std::uint32_t index = u32De(op.index, "index");
        const std::uint32_t len = u32De(op.len, "len");
        const Node node = noeud(root, cheminDe(op));
        if (node.kind == NodeKind::Text)
            throw EngineError("xml_remove : utiliser text_delete");
        checkRange(index, len, node.type->length);
        listDelete(tr, node.type, index, len);
    } else if (name == OpName::XmlSetAttr || name == OpName::XmlRemoveAttr) {
        if (!op.key)
            throw EngineError("key manquant");
        const Node node = noeud(root, cheminDe(op));
        if (node.kind == NodeKind::Fragment)
            throw EngineError("le fragment n'a pas d'attribut");
        if (name == OpName::XmlSetAttr)
            mapSet(tr, node.type, *op.key, valueDe(op.value));
        else
            mapDelete(tr, node.type, *op.key);
    } else if (name == OpName::TextInsert) {
        AbstractType *text = texte(root, op);
        const std::uint32_t index = u32De(op.index, "index");
        if (!op.text)
            throw EngineError("text manquant");
        checkRange(index, 0, text->length);
        textInsert(tr, text, index, utf8ToUtf16(*op.text), attrsOf(op.attrs));
    } else if (name == OpName::TextDelete) {
        AbstractType *text = texte(root, op);
        const std::uint32_t index = u32De(op.index, "index");
        const std::uint32_t len = u32De(op.len, "len");
        checkRange(index, len, text->length);
        textDelete(tr, text, index, len);
    } else {  // text_format
        AbstractType *text = texte(root, op);
        if (!op.attrs || !op.attrs->isObject())
            throw EngineError("attrs manquant");
        const std::uint32_t index = u32De(op.index, "index");
        const std::uint32_t len = u32De(op.len, "len");
        checkRange(index, len, text->length);
        textFormat(tr, text, index, len, attrsOf(op.attrs));
    }
}

TypeKind typeKindOf(RootKind kind)
{
    switch (kind) {
    case RootKind::Map: return TypeKind::Map;
    case RootKind::Array: return TypeKind::Array;
    case RootKind::Xml: return TypeKind::XmlFragment;
    }
    return TypeKind::Untyped;
}

}  // namespace

void BrivoDoc::transact(std::string_view operations)
{
    const std::vector<ReadOperation> ops = readOperations(operations);
    if (ops.empty())
        return;

    // One hold of the lock from the checks to the commit: nothing changes in between.
    std::unique_lock lock(doc_->lock);
    std::vector<OpName> names;
    names.reserve(ops.size());
    {
        for (const ReadOperation &op : ops) {
            names.push_back(opName(op));
            const RootKind kind = rootKindOf(names.back());
            AbstractType *existing =
                op.root ? doc_->findRoot(*op.root) : doc_->findRoot(std::string());
            if (kind == RootKind::Map) {
                if (!op.key)
                    throw EngineError("map : clé manquante");
            } else if (kind == RootKind::Array) {
                if (!op.index)
                    throw EngineError("array : index manquant");
                if (existing) {
                    const std::uint64_t n = existing->length;
                    const std::uint64_t len = op.len.value_or(0);
                    if (*op.index > n || *op.index + len > n)
                        throw EngineError("array : index hors limites (" + std::to_string(*op.index)
                                          + "/" + std::to_string(n) + ")");
                }
            } else {
                const auto &path = cheminDe(op);
                if (existing)
                    (void)noeud(existing, path);
                else if (!path.empty())
                    throw EngineError("xml : racine absente");
            }
        }
    }

    std::vector<AbstractType *> roots;
    roots.reserve(ops.size());
    {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (!ops[i].root || ops[i].root->empty())
                throw EngineError("opération sans racine");
            const std::string &name = *ops[i].root;
            const TypeKind want = typeKindOf(rootKindOf(names[i]));
            // Consecutive operations on one root, the usual case, look it up once.
            if (i > 0 && roots.back()->rootName && *roots.back()->rootName == name
                && roots.back()->kind == want) {
                roots.push_back(roots.back());
                continue;
            }
            AbstractType *existing = doc_->findRoot(name);
            if (existing && existing->kind != TypeKind::Untyped && existing->kind != want)
                throw EngineError("racine d’un autre type : " + name);
            roots.push_back(doc_->root(name, want));
        }
    }

    doc_->transact([&](Transaction &tr) {
        for (std::size_t i = 0; i < ops.size(); ++i)
            writeOperation(tr, ops[i], names[i], roots[i]);
    });
}

}  // namespace brivo::crdt
