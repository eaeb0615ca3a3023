// Reading roots and map entries as JSON text: compact, keys in byte order.

#include <nlohmann/json.hpp>

#include "crdt_engine/engine/crdt_brivo_doc.h"
#include "crdt_engine/engine/crdt_types.h"
#include "crdt_engine/engine/crdt_update.h"

namespace brivo::crdt {

using Out = nlohmann::json;  // sorted keys

namespace {

// Levels of the JSON being built (and of XML strings), counted per thread: a document nested
// deeper than the limit is refused rather than read by an unbounded recursion.
constexpr int kMaxReadDepth = 256;
thread_local int t_readDepth = 0;

class ReadLevel final {
public:
    ReadLevel()
    {
        if (++t_readDepth > kMaxReadDepth) {
            --t_readDepth;
            throw EngineError("document trop imbriqué pour être lu (plus de "
                              + std::to_string(kMaxReadDepth) + " niveaux)");
        }
    }
    ~ReadLevel() { --t_readDepth; }
    ReadLevel(const ReadLevel &) = delete;
    ReadLevel &operator=(const ReadLevel &) = delete;
};

Out anyToJson(const Any &value)
{
    const ReadLevel level;
    return std::visit(
        [](const auto &v) -> Out {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Any::Undefined> || std::is_same_v<T, Any::Null>)
                return nullptr;
            else if constexpr (std::is_same_v<T, bool>)
                return v;
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return v;
            else if constexpr (std::is_same_v<T, double>)
                return std::isfinite(v) ? Out(v) : Out(nullptr);
            else if constexpr (std::is_same_v<T, Any::BigInt>)
                return v.value;
            else if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, ByteString>) {
                Out a = Out::array();
                for (std::uint8_t b : v)
                    a.push_back(b);
                return a;
            } else if constexpr (std::is_same_v<T, std::shared_ptr<AnyArray>>) {
                Out a = Out::array();
                for (const Any &item : *v)
                    a.push_back(anyToJson(item));
                return a;
            } else {
                Out o = Out::object();
                for (const auto &[k, item] : *v)
                    o[k] = anyToJson(item);
                return o;
            }
        },
        value.value);
}

std::string attrText(const Any &v)
{
    if (const auto *s = std::get_if<std::string>(&v.value))
        return *s;
    return anyToJsJson(v);
}

std::string xmlString(const AbstractType *t);

// The text's runs: characters between visible format markers, embeds on their own.
template <typename OnRun, typename OnEmbed>
void walkDelta(const AbstractType *t, OnRun onRun, OnEmbed onEmbed)
{
    std::map<std::string, Any> current;
    std::u16string pending;
    auto flush = [&]() {
        if (!pending.empty())
            onRun(pending, current);
        pending.clear();
    };
    for (const Item *n = t->start; n; n = n->right) {
        if (n->deleted)
            continue;
        if (const auto *s = std::get_if<ContentString>(&n->content)) {
            pending += s->text;
        } else if (const auto *f = std::get_if<ContentFormat>(&n->content)) {
            flush();
            if (f->value->value.isNull())
                current.erase(*f->key);
            else
                current[*f->key] = f->value->value;
        } else if (std::holds_alternative<ContentEmbed>(n->content)
                   || std::holds_alternative<ContentType>(n->content)) {
            flush();
            onEmbed(n, current);
        }
    }
    flush();
}

std::map<std::string, Any> liveAttributes(const AbstractType *t)
{
    std::map<std::string, Any> out;
    for (const auto &[k, item] : t->map) {
        if (item->deleted)
            continue;
        if (const auto *a = std::get_if<ContentAny>(&item->content); a && !a->values.empty())
            out[k] = a->values.back();
    }
    return out;
}

std::string xmlString(const AbstractType *t)
{
    const ReadLevel level;
    std::string inner;
    if (t->kind == TypeKind::XmlText) {
        walkDelta(
            t,
            [&](const std::u16string &s, const std::map<std::string, Any> &attrs) {
                for (const auto &[k, v] : attrs)
                    inner += "<" + k + ">";
                inner += utf16ToUtf8(s);
                for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
                    inner += "</" + it->first + ">";
            },
            [&](const Item *n, const std::map<std::string, Any> &) {
                if (const AbstractType *child = n->contentType())
                    inner += xmlString(child);
            });
        return inner;
    }
    for (const Item *n = t->start; n; n = n->right)
        if (!n->deleted)
            if (const AbstractType *child = n->contentType())
                inner += xmlString(child);
    if (t->kind != TypeKind::XmlElement)
        return inner;
    std::string name;
    for (char c : t->nodeName)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string attrs;
    for (const auto &[k, v] : liveAttributes(t))
        attrs += " " + k + "=\"" + attrText(v) + "\"";
    return "<" + name + attrs + ">" + inner + "</" + name + ">";
}

Out typeJsonView(const AbstractType *t);

// The values an item holds, in the library's JSON view.
void itemValues(const Item *n, Out &into)
{
    std::visit(
        [&](const auto &c) {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, ContentAny>) {
                for (const Any &v : c.values)
                    into.push_back(anyToJson(v));
            } else if constexpr (std::is_same_v<T, ContentJson>) {
                for (const std::string &s : c.texts)
                    into.push_back(anyToJson(jsJsonToAny(s)));
            } else if constexpr (std::is_same_v<T, ContentBinary>) {
                into.push_back(anyToJson(Any(c.bytes)));
            } else if constexpr (std::is_same_v<T, ContentString>) {
                for (char16_t ch : c.text)
                    into.push_back(utf16ToUtf8(std::u16string(1, ch)));
            } else if constexpr (std::is_same_v<T, ContentEmbed>) {
                into.push_back(anyToJson(c.embed->value));
            } else if constexpr (std::is_same_v<T, ContentType>) {
                into.push_back(typeJsonView(c.type.get()));
            } else if constexpr (std::is_same_v<T, ContentDoc>) {
                into.push_back(Out{{"guid", c.guidAndOptions->first}});
            }
        },
        n->content);
}

Out lastValue(const Item *n)
{
    Out values = Out::array();
    itemValues(n, values);
    return values.empty() ? Out(nullptr) : values.back();
}

Out mapJson(const AbstractType *t)
{
    const ReadLevel level;
    Out o = Out::object();
    for (const auto &[k, item] : t->map)
        if (!item->deleted)
            o[k] = lastValue(item);
    return o;
}

Out arrayJson(const AbstractType *t)
{
    const ReadLevel level;
    Out a = Out::array();
    for (const Item *n = t->start; n; n = n->right)
        if (n->countable && !n->deleted)
            itemValues(n, a);
    return a;
}

Out typeJsonView(const AbstractType *t)
{
    switch (t->kind) {
    case TypeKind::Array: return arrayJson(t);
    case TypeKind::Map:
    case TypeKind::XmlHook: return mapJson(t);
    case TypeKind::Text: return utf16ToUtf8(textString(t));
    case TypeKind::XmlElement:
    case TypeKind::XmlFragment:
    case TypeKind::XmlText: return xmlString(t);
    default: return nullptr;
    }
}

Out xmlChildren(const AbstractType *t);

Out outToJson(const Item *n)
{
    if (const AbstractType *t = n->contentType(); t && t->kind == TypeKind::XmlFragment)
        return xmlChildren(t);
    return lastValue(n);
}

Out attrsJson(const AbstractType *t)
{
    const ReadLevel level;
    Out o = Out::object();
    for (const auto &[k, item] : t->map)
        if (!item->deleted)
            o[k] = outToJson(item);
    return o;
}

Out xmlNode(const AbstractType *t)
{
    const ReadLevel level;
    if (t->kind == TypeKind::XmlElement)
        return Out{{"t", "el"},
                   {"tag", t->nodeName},
                   {"attrs", attrsJson(t)},
                   {"children", xmlChildren(t)}};
    if (t->kind == TypeKind::XmlText) {
        Out delta = Out::array();
        auto attributesOf = [](const std::map<std::string, Any> &attrs) {
            Out o = Out::object();
            for (const auto &[k, v] : attrs)
                o[k] = anyToJson(v);
            return o;
        };
        walkDelta(
            t,
            [&](const std::u16string &s, const std::map<std::string, Any> &attrs) {
                Out run{{"insert", utf16ToUtf8(s)}};
                if (!attrs.empty())
                    run["attributes"] = attributesOf(attrs);
                delta.push_back(std::move(run));
            },
            [&](const Item *n, const std::map<std::string, Any> &attrs) {
                Out run{{"insert", Out{{"embed", outToJson(n)}}}};
                if (!attrs.empty())
                    run["attributes"] = attributesOf(attrs);
                delta.push_back(std::move(run));
            });
        return Out{{"t", "text"}, {"delta", std::move(delta)}, {"attrs", attrsJson(t)}};
    }
    return Out{{"t", "fragment"}, {"children", xmlChildren(t)}};
}

Out xmlChildren(const AbstractType *t)
{
    const ReadLevel level;
    Out a = Out::array();
    for (const Item *n = t->start; n; n = n->right) {
        if (n->deleted || !n->countable)
            continue;
        const AbstractType *child = n->contentType();
        if (!child
            || !(child->kind == TypeKind::XmlElement || child->kind == TypeKind::XmlText
                 || child->kind == TypeKind::XmlFragment))
            break;
        a.push_back(xmlNode(child));
    }
    return a;
}

std::string dump(const Out &value)
{
    return value.dump(-1, ' ', false, Out::error_handler_t::replace);
}

}  // namespace

std::string BrivoDoc::readRoot(const std::string &name, const std::string &kind) const
{
    std::shared_lock lock(doc_->lock);
    if (kind != "array" && kind != "text" && kind != "map" && kind != "xml")
        throw EngineError("type de racine inconnu : " + kind);
    const AbstractType *root = doc_->findRoot(name);
    if (kind == "array")
        return dump(root ? arrayJson(root) : Out::array());
    if (kind == "map")
        return dump(root ? mapJson(root) : Out::object());
    if (kind == "text")
        return dump(Out(root ? utf16ToUtf8(textString(root)) : std::string()));
    return dump(root ? xmlChildren(root) : Out::array());
}

std::optional<std::string> BrivoDoc::readMapValue(const std::string &name,
                                                  const std::string &key) const
{
    std::shared_lock lock(doc_->lock);
    const AbstractType *root = doc_->findRoot(name);
    if (!root)
        return std::nullopt;
    const Item *entry = mapEntry(root, key);
    if (!entry)
        return std::nullopt;
    return dump(outToJson(entry));
}

std::string BrivoDoc::readMapSince(const std::string &name,
                                   std::span<const std::uint8_t> stateVector) const
{
    StateVector sv;
    try {
        sv = decodeStateVector(stateVector);
    } catch (const std::exception &e) {
        throw EngineError("vecteur d'état illisible", std::string(e.what()));
    }
    std::shared_lock lock(doc_->lock);
    Out entries = Out::object();
    std::uint64_t size = 0;
    if (const AbstractType *root = doc_->findRoot(name)) {
        const ReadLevel level;
        for (const auto &[k, item] : root->map) {
            if (item->deleted)
                continue;
            ++size;
            const auto known = sv.find(item->id.client);
            if (known == sv.end() || item->id.clock >= known->second)
                entries[k] = outToJson(item);
        }
    }
    return dump(Out{{"entries", std::move(entries)}, {"size", size}});
}

std::vector<std::string> BrivoDoc::mapKeys(const std::string &name) const
{
    std::shared_lock lock(doc_->lock);
    std::vector<std::string> keys;
    const AbstractType *root = doc_->findRoot(name);
    if (!root)
        return keys;
    for (const auto &[k, item] : root->map)
        if (!item->deleted)
            keys.push_back(k);
    return keys;
}

}  // namespace brivo::crdt
