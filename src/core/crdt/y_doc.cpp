#include "core/crdt/y_doc.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace brivo {

using crdt::Bytes;
using crdt::CrdtFunction;
using crdt::FfiReader;
using crdt::FfiWriter;

namespace {

std::atomic<bool> g_initialise{false};

constexpr const char *kXmlRoot = "default";
constexpr const char *kSlidesRoot = "slides";
constexpr std::uint64_t kCaptureTimeoutMs = 500;

Json pathJson(const QList<int> &path)
{
    Json list = Json::array();
    for (int index : path)
        list.push_back(index);
    return list;
}

QByteArray toQByteArray(const Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()));
}

Bytes toBytesVector(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    return Bytes(data, data + bytes.size());
}

// A new operation with its name and root, room made for its `keys` members: builders run once
// per edit.
Json newOperation(const char *name, std::string root, std::size_t keys)
{
    Json op = Json::object();
    op.get_ref<Json::object_t &>().reserve(keys);
    op["op"] = name;
    op["root"] = std::move(root);
    return op;
}

// The engine's JSON answer; an unreadable or too deeply nested one is a fault of the call
// machinery.
Json parseEngineJson(const std::string &text)
{
    auto parsed =
        parseJson(QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    if (!parsed)
        throw CrdtPanicError("brivo_crdt : réponse JSON illisible");
    return std::move(*parsed);
}

// True when the arrays and objects of `value` nest at most `maxDepth` deep; iterative, so that
// any depth can be measured. `pending` is scratch space kept between calls.
bool depthWithin(const Json &value, int maxDepth,
                 std::vector<std::pair<const Json *, int>> &pending)
{
    pending.clear();
    pending.emplace_back(&value, 1);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            return false;
        for (const Json &child : *node)
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
    }
    return true;
}

// lib0 encoding of map entries and their values, as the engine reads them.
void ecrireVarUint(std::vector<std::uint8_t> &out, std::uint64_t n)
{
    while (n > 0x7F) {
        out.push_back(static_cast<std::uint8_t>(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(n));
}

void ecrireVarInt(std::vector<std::uint8_t> &out, std::int64_t v, bool zeroNegatif)
{
    const bool negatif = v < 0 || (v == 0 && zeroNegatif);
    std::uint64_t n = negatif ? static_cast<std::uint64_t>(-(v + 1)) + 1 : std::uint64_t(v);
    out.push_back(
        static_cast<std::uint8_t>((n > 0x3F ? 0x80 : 0) | (negatif ? 0x40 : 0) | (n & 0x3F)));
    n >>= 6;
    while (n > 0) {
        out.push_back(static_cast<std::uint8_t>((n > 0x7F ? 0x80 : 0) | (n & 0x7F)));
        n >>= 7;
    }
}

bool utf8Valide(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int suite;
        std::uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            suite = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            suite = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            suite = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i <= std::size_t(suite))
            return false;
        for (int k = 1; k <= suite; ++k) {
            const auto d = static_cast<unsigned char>(s[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[suite] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += std::size_t(suite) + 1;
    }
    return true;
}

void ecrireTexte(std::vector<std::uint8_t> &out, std::string_view s)
{
    if (!utf8Valide(s))
        throw CrdtEngineError("écritures illisibles\n\nCaused by:\n    texte UTF-8 invalide");
    ecrireVarUint(out, s.size());
    out.insert(out.end(), s.begin(), s.end());
}

// The bytes of a float, most significant first.
template <typename T>
void ecrireFlottant(std::vector<std::uint8_t> &out, T x)
{
    const auto bits =
        std::bit_cast<std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>(x);
    for (int s = int(sizeof(T)) * 8 - 8; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(bits >> s));
}

// A value as yjs writes the same JSON value: numbers as lib0 writes them (integers within 31
// bits, -0 included, as varints, then float32 when exact, else float64), and what JSON cannot
// hold (NaN, infinities) null.
void ecrireValeur(std::vector<std::uint8_t> &out, const Json &v, int profondeur)
{
    constexpr double kMaxVarInt = 2147483647.0;
    if (v.is_structured() && profondeur >= kMaxJsonDepth - 1)
        throw CrdtEngineError("écritures illisibles\n\nCaused by:\n    imbrication de plus de "
                              + std::to_string(kMaxJsonDepth) + " niveaux");
    switch (v.type()) {
    case Json::value_t::null: out.push_back(126); break;
    case Json::value_t::boolean: out.push_back(v.get<bool>() ? 120 : 121); break;
    case Json::value_t::string: {
        out.push_back(119);
        ecrireTexte(out, v.get_ref<const std::string &>());
        break;
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: {
        const double d = v.get<double>();
        if (!std::isfinite(d)) {
            out.push_back(126);
        } else if (std::floor(d) == d && std::fabs(d) <= kMaxVarInt) {
            out.push_back(125);
            ecrireVarInt(out, static_cast<std::int64_t>(d), std::signbit(d));
        } else if (const auto f = static_cast<float>(d); static_cast<double>(f) == d) {
            out.push_back(124);
            ecrireFlottant(out, f);
        } else {
            out.push_back(123);
            ecrireFlottant(out, d);
        }
        break;
    }
    case Json::value_t::array:
        out.push_back(117);
        ecrireVarUint(out, v.size());
        for (const Json &e : v)
            ecrireValeur(out, e, profondeur + 1);
        break;
    case Json::value_t::object:
        out.push_back(118);
        ecrireVarUint(out, v.size());
        for (auto it = v.begin(); it != v.end(); ++it) {
            ecrireTexte(out, it.key());
            ecrireValeur(out, it.value(), profondeur + 1);
        }
        break;
    default:
        throw CrdtEngineError("écritures illisibles\n\nCaused by:\n    valeur sans forme JSON");
    }
}

}  // namespace

void YEcrituresMap::poser(std::string_view cle, const Json &valeur)
{
    const std::size_t avant = entrees_.size();
    try {
        ecrireTexte(entrees_, cle);
        entrees_.push_back(1);
        ecrireValeur(entrees_, valeur, 0);
    } catch (...) {
        entrees_.resize(avant);
        throw;
    }
    ++taille_;
}

void YEcrituresMap::retirer(std::string_view cle)
{
    const std::size_t avant = entrees_.size();
    try {
        ecrireTexte(entrees_, cle);
    } catch (...) {
        entrees_.resize(avant);
        throw;
    }
    entrees_.push_back(0);
    ++taille_;
}

void YEcrituresMap::ajouter(YEcrituresMap &&autre)
{
    if (entrees_.empty()) {
        entrees_ = std::move(autre.entrees_);
    } else {
        entrees_.insert(entrees_.end(), autre.entrees_.begin(), autre.entrees_.end());
        autre.entrees_.clear();
    }
    taille_ += std::exchange(autre.taille_, 0);
}

std::vector<std::uint8_t> YEcrituresMap::encoder() const
{
    std::vector<std::uint8_t> out;
    out.reserve(entrees_.size() + 10);
    ecrireVarUint(out, taille_);
    out.insert(out.end(), entrees_.begin(), entrees_.end());
    return out;
}

Json YOp::mapSet(const QString &root, const QString &key, Json value)
{
    Json op = newOperation("map_set", ss(root), 4);
    op["key"] = ss(key);
    op["value"] = std::move(value);
    return op;
}

Json YOp::mapDelete(const QString &root, const QString &key)
{
    Json op = newOperation("map_delete", ss(root), 3);
    op["key"] = ss(key);
    return op;
}

Json YOp::arrayInsert(int index, Json values)
{
    Json op = newOperation("array_insert", std::string(kSlidesRoot), 4);
    op["index"] = index;
    op["values"] = std::move(values);
    return op;
}

Json YOp::arrayDelete(int index, int len)
{
    Json op = newOperation("array_delete", std::string(kSlidesRoot), 4);
    op["index"] = index;
    op["len"] = len;
    return op;
}

Json YOp::xmlInsert(const QList<int> &path, int index, Json nodes)
{
    Json op = newOperation("xml_insert", std::string(kXmlRoot), 5);
    op["path"] = pathJson(path);
    op["index"] = index;
    op["nodes"] = std::move(nodes);
    return op;
}

Json YOp::xmlRemove(const QList<int> &path, int index, int len)
{
    Json op = newOperation("xml_remove", std::string(kXmlRoot), 5);
    op["path"] = pathJson(path);
    op["index"] = index;
    op["len"] = len;
    return op;
}

Json YOp::textInsert(const QList<int> &path, int index, const QString &text, Json attrs)
{
    Json op = newOperation("text_insert", std::string(kXmlRoot), 6);
    op["path"] = pathJson(path);
    op["index"] = index;
    op["text"] = ss(text);
    op["attrs"] = std::move(attrs);
    return op;
}

Json YOp::xmlSetAttr(const QList<int> &path, const QString &key, Json value)
{
    Json op = newOperation("xml_set_attr", std::string(kXmlRoot), 5);
    op["path"] = pathJson(path);
    op["key"] = ss(key);
    op["value"] = std::move(value);
    return op;
}

Json YOp::xmlRemoveAttr(const QList<int> &path, const QString &key)
{
    Json op = newOperation("xml_remove_attr", std::string(kXmlRoot), 4);
    op["path"] = pathJson(path);
    op["key"] = ss(key);
    return op;
}

QCoro::Task<void> YDoc::initialiser()
{
    if (g_initialise.load())
        co_return;
    CrdtBridge &bridge = CrdtBridge::instance();
    // Start-up may already have brought the bridge up.
    if (!bridge.isInitialised())
        bridge.initialiser();
    g_initialise.store(true);
    co_return;
}

bool YDoc::estInitialise() { return g_initialise.load(); }

YDoc::YDoc(QObject *parent) : QObject(parent)
{
    if (!g_initialise.load())
        throw CrdtStateError("YDoc.initialiser() doit être appelé avant tout document");
    FfiWriter args;
    args.writeOptionalU64(std::nullopt);
    const Bytes reply = CrdtBridge::instance().call(CrdtFunction::New, args.bytes());
    try {
        FfiReader reader(reply.data(), reply.size());
        const crdt::FfiHandle handle = reader.readNewHandle();
        reader.expectEnd();
        handle_ = CrdtHandle(CrdtBridge::instance(), handle);
    } catch (const crdt::FfiDecodeError &e) {
        throw CrdtPanicError(std::string("brivo_crdt : document illisible (") + e.what() + ")");
    }
}

YDoc::~YDoc() { handle_.release(); }

void YDoc::fermer()
{
    if (ferme_)
        return;
    ferme_ = true;
    emit fermeture();
    handle_.release();
}

FfiWriter YDoc::avecDocument()
{
    FfiWriter args;
    args.writeHandle(handle_.pass());
    return args;
}

Bytes YDoc::appeler(CrdtFunction function, FfiWriter arguments)
{
    return CrdtBridge::instance().call(function, arguments.bytes());
}

void YDoc::emettre(YOrigine origine)
{
    if (ferme_)
        return;
    emit changement(YChangement{origine});
}

namespace {

// Reads a whole reply with `read`; a short or overlong reply is a fault of the machinery.
template <typename Read>
auto decodeReply(const Bytes &reply, Read read)
{
    try {
        FfiReader reader(reply.data(), reply.size());
        auto value = read(reader);
        reader.expectEnd();
        return value;
    } catch (const crdt::FfiDecodeError &e) {
        throw CrdtPanicError(std::string("brivo_crdt : réponse illisible (") + e.what() + ")");
    }
}

void expectNothing(const Bytes &reply)
{
    if (!reply.empty())
        throw CrdtPanicError("brivo_crdt : réponse inattendue");
}

}  // namespace

std::uint64_t YDoc::clientId()
{
    const Bytes reply = appeler(CrdtFunction::ClientId, avecDocument());
    return decodeReply(reply, [](FfiReader &r) { return r.readU64(); });
}

void YDoc::transact(const std::vector<Json> &operations)
{
    if (operations.empty())
        return;
    // Refused here as the engine refuses it: deeper lists cannot even be written out safely.
    std::vector<std::pair<const Json *, int>> pending;
    std::string text = "[";
    for (const Json &op : operations) {
        if (op.is_structured() && !depthWithin(op, kMaxJsonDepth - 1, pending))
            throw CrdtEngineError("opérations illisibles\n\nCaused by:\n    imbrication de plus de "
                                  + std::to_string(kMaxJsonDepth) + " niveaux");
        if (text.size() > 1)
            text += ',';
        // Encoded before the handle is passed, so a bad text leaves no reference behind.
        text += op.dump(-1, ' ', false, Json::error_handler_t::strict);
    }
    text += ']';
    FfiWriter args = avecDocument();
    args.writeText(text);
    expectNothing(appeler(CrdtFunction::Transact, std::move(args)));
    emettre(YOrigine::locale);
}

void YDoc::ecrireMap(const QString &root, const YEcrituresMap &ecritures)
{
    if (ecritures.estVide())
        return;
    FfiWriter args = avecDocument();
    args.writeText(ss(root));
    args.writeBytes(ecritures.encoder());
    expectNothing(appeler(CrdtFunction::TransactMap, std::move(args)));
    emettre(YOrigine::locale);
}

void YDoc::appliquerDistante(const QByteArray &update)
{
    FfiWriter args = avecDocument();
    args.writeBytes(toBytesVector(update));
    expectNothing(appeler(CrdtFunction::ApplyUpdate, std::move(args)));
    emettre(YOrigine::distante);
}

int YDoc::appliquerDistantes(const QList<QByteArray> &updates)
{
    int applied = 0;
    for (const QByteArray &update : updates) {
        FfiWriter args = avecDocument();
        args.writeBytes(toBytesVector(update));
        try {
            expectNothing(appeler(CrdtFunction::ApplyUpdate, std::move(args)));
            ++applied;
        } catch (const CrdtEngineError &) {
            // A refused update is skipped; the next one may still apply.
        }
    }
    emettre(YOrigine::distante);
    return applied;
}

QByteArray YDoc::etatComplet(const std::optional<QByteArray> &vecteur)
{
    FfiWriter args = avecDocument();
    if (vecteur)
        args.writeOptionalBytes(toBytesVector(*vecteur));
    else
        args.writeOptionalBytes(std::nullopt);
    const Bytes reply = appeler(CrdtFunction::EncodeStateAsUpdate, std::move(args));
    return toQByteArray(decodeReply(reply, [](FfiReader &r) { return r.readBytes(); }));
}

QByteArray YDoc::vecteurEtat()
{
    const Bytes reply = appeler(CrdtFunction::EncodeStateVector, avecDocument());
    return toQByteArray(decodeReply(reply, [](FfiReader &r) { return r.readBytes(); }));
}

QList<QByteArray> YDoc::prendreLocales()
{
    const Bytes reply = appeler(CrdtFunction::TakeLocalUpdates, avecDocument());
    const auto list = decodeReply(reply, [](FfiReader &r) { return r.readBytesList(); });
    QList<QByteArray> updates;
    updates.reserve(static_cast<qsizetype>(list.size()));
    for (const Bytes &update : list)
        updates.push_back(toQByteArray(update));
    return updates;
}

Json YDoc::lireRacine(const QString &root, const char *kind)
{
    FfiWriter args = avecDocument();
    args.writeText(ss(root));
    args.writeText(kind);
    const Bytes reply = appeler(CrdtFunction::ReadRoot, std::move(args));
    return parseEngineJson(decodeReply(reply, [](FfiReader &r) { return r.readText(); }));
}

Json YDoc::lireMap(const QString &root)
{
    Json value = lireRacine(root, "map");
    if (value.is_null())
        return Json::object();
    if (!value.is_object())
        throw CrdtPanicError("brivo_crdt : la racine lue n’est pas un objet");
    return value;
}

Json YDoc::lireArray(const QString &root)
{
    Json value = lireRacine(root, "array");
    if (value.is_null())
        return Json::array();
    if (!value.is_array())
        throw CrdtPanicError("brivo_crdt : la racine lue n’est pas une liste");
    return value;
}

Json YDoc::lireXml()
{
    Json value = lireRacine(QString::fromLatin1(kXmlRoot), "xml");
    if (value.is_null())
        return Json::array();
    if (!value.is_array())
        throw CrdtPanicError("brivo_crdt : la racine lue n’est pas une liste");
    return value;
}

QStringList YDoc::cles(const QString &root)
{
    FfiWriter args = avecDocument();
    args.writeText(ss(root));
    const Bytes reply = appeler(CrdtFunction::MapKeys, std::move(args));
    const auto keys = decodeReply(reply, [](FfiReader &r) { return r.readTextList(); });
    QStringList result;
    result.reserve(static_cast<qsizetype>(keys.size()));
    for (const std::string &key : keys)
        result.push_back(qs(key));
    return result;
}

Json YDoc::lireValeur(const QString &root, const QString &key)
{
    FfiWriter args = avecDocument();
    args.writeText(ss(root));
    args.writeText(ss(key));
    const Bytes reply = appeler(CrdtFunction::ReadMapValue, std::move(args));
    const auto text = decodeReply(reply, [](FfiReader &r) { return r.readOptionalText(); });
    if (!text)
        return nullptr;
    return parseEngineJson(*text);
}

YDoc::LectureMap YDoc::lireMapDepuis(const QString &root, const QByteArray &vecteur)
{
    FfiWriter args = avecDocument();
    args.writeText(ss(root));
    args.writeBytes(toBytesVector(vecteur));
    const Bytes reply = appeler(CrdtFunction::ReadMapSince, std::move(args));
    Json lu = parseEngineJson(decodeReply(reply, [](FfiReader &r) { return r.readText(); }));
    LectureMap out;
    if (!lu.is_object() || !lu["entries"].is_object() || !lu["size"].is_number_unsigned())
        throw CrdtPanicError("brivo_crdt : lecture de carte illisible");
    out.entrees = std::move(lu["entries"]);
    out.taille = lu["size"].get<std::size_t>();
    return out;
}

Json YDoc::positionCollante(const QList<int> &path, int offset)
{
    if (offset < 0 || path.isEmpty())
        return nullptr;
    std::vector<std::uint32_t> indexes;
    for (int index : path) {
        if (index < 0)
            return nullptr;
        indexes.push_back(static_cast<std::uint32_t>(index));
    }
    try {
        // Only a text node carries a cursor: the engine also anchors in an element's children.
        const Json xml = lireXml();
        const Json *node = nullptr;
        const Json *children = &xml;
        for (int index : path) {
            if (!children || !children->is_array() || index >= int(children->size()))
                return nullptr;
            node = &(*children)[std::size_t(index)];
            const Json *next = member(*node, "children");
            children = next;
        }
        if (!node || textOf(*node, "t") != QStringLiteral("text"))
            return nullptr;

        FfiWriter args = avecDocument();
        args.writeText(kXmlRoot);
        args.writeU32List(indexes);
        args.writeU32(static_cast<std::uint32_t>(offset));
        args.writeBool(true);
        const Bytes reply = appeler(CrdtFunction::StickyXml, std::move(args));
        Json position =
            parseEngineJson(decodeReply(reply, [](FfiReader &r) { return r.readText(); }));
        if (!position.is_object())
            return nullptr;
        return position;
    } catch (const std::exception &) {
        return nullptr;
    }
}

Json YDoc::positionCollanteDirecte(const QList<int> &path, int offset)
{
    if (offset < 0)
        return nullptr;
    std::vector<std::uint32_t> indexes;
    for (int index : path) {
        if (index < 0)
            return nullptr;
        indexes.push_back(static_cast<std::uint32_t>(index));
    }
    try {
        FfiWriter args = avecDocument();
        args.writeText(kXmlRoot);
        args.writeU32List(indexes);
        args.writeU32(static_cast<std::uint32_t>(offset));
        args.writeBool(true);
        const Bytes reply = appeler(CrdtFunction::StickyXml, std::move(args));
        Json position =
            parseEngineJson(decodeReply(reply, [](FfiReader &r) { return r.readText(); }));
        return position.is_object() ? position : Json(nullptr);
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::optional<PositionResolue> YDoc::resoudre(const Json &position)
{
    const std::string text = position.dump(-1, ' ', false, Json::error_handler_t::replace);
    FfiWriter args = avecDocument();
    args.writeText(kXmlRoot);
    args.writeText(text);
    const Bytes reply = appeler(CrdtFunction::ResolveStickyXml, std::move(args));
    return decodeReply(reply, [](FfiReader &r) { return r.readOptionalPosition(); });
}

void YDoc::initialiserAnnulation(const QStringList &roots)
{
    std::vector<std::string> specs;
    specs.reserve(static_cast<std::size_t>(roots.size()));
    for (const QString &root : roots)
        specs.push_back(ss(root));
    FfiWriter args = avecDocument();
    args.writeTextList(specs);
    args.writeU64(kCaptureTimeoutMs);
    expectNothing(appeler(CrdtFunction::UndoInit, std::move(args)));
}

void YDoc::couperAnnulation()
{
    expectNothing(appeler(CrdtFunction::UndoStopCapturing, avecDocument()));
}

bool YDoc::annuler()
{
    const Bytes reply = appeler(CrdtFunction::Undo, avecDocument());
    const bool changed = decodeReply(reply, [](FfiReader &r) { return r.readBool(); });
    if (changed)
        emettre(YOrigine::annulation);
    return changed;
}

bool YDoc::retablir()
{
    const Bytes reply = appeler(CrdtFunction::Redo, avecDocument());
    const bool changed = decodeReply(reply, [](FfiReader &r) { return r.readBool(); });
    if (changed)
        emettre(YOrigine::annulation);
    return changed;
}

bool YDoc::peutAnnuler()
{
    const Bytes reply = appeler(CrdtFunction::CanUndo, avecDocument());
    return decodeReply(reply, [](FfiReader &r) { return r.readBool(); });
}

bool YDoc::peutRetablir()
{
    const Bytes reply = appeler(CrdtFunction::CanRedo, avecDocument());
    return decodeReply(reply, [](FfiReader &r) { return r.readBool(); });
}

}  // namespace brivo
