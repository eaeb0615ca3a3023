#include "features/chat/core/content.h"

#include "core/crypto/e2ee_helper.h"

#include <cmath>

namespace brivo::chat {

namespace {

const Json *field(const Json &obj, const char *key)
{
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A text key: absent (or null) gives none; any other type throws.
std::optional<QString> strictText(const Json &obj, const char *key)
{
    const Json *v = field(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw ContentTypeError{};
    return qs(v->get<std::string>());
}

// A list key: absent gives none; any other type than a list throws.
const Json *strictList(const Json &obj, const char *key)
{
    const Json *v = field(obj, key);
    if (v && !v->is_array())
        throw ContentTypeError{};
    return v;
}

std::optional<double> lenient(const Json *v)
{
    if (!v)
        return std::nullopt;
    if (v->is_number())
        return v->get<double>();
    if (v->is_string()) {
        bool ok = false;
        const double d = qs(v->get<std::string>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

std::optional<std::int64_t> lenientInt(const Json *v)
{
    if (v && v->is_number_integer())
        return v->get<std::int64_t>();
    const auto d = lenient(v);
    if (!d || std::fabs(*d) > 9.0e18)
        return std::nullopt;
    return std::int64_t(*d);
}

std::optional<QByteArray> base64Of(const Json *v)
{
    if (!v || !v->is_string())
        return std::nullopt;
    try {
        return E2eeHelper::fromBase64(qs(v->get<std::string>()));
    } catch (const E2eeError &) {
        return std::nullopt;
    }
}

QString b64(const QByteArray &bytes) { return E2eeHelper::toBase64(bytes); }

QStringList textElements(const Json *list)
{
    QStringList out;
    if (!list)
        return out;
    for (const Json &e : *list)
        if (e.is_string())
            out << qs(e.get<std::string>());
    return out;
}

Json textList(const QStringList &list)
{
    Json out = Json::array();
    for (const QString &s : list)
        out.push_back(ss(s));
    return out;
}

void addFwd(Json &o, const std::optional<QString> &fwd)
{
    if (fwd)
        o["fwd"] = ss(*fwd);
}

std::optional<QString> trimmedCaption(const std::optional<QString> &c)
{
    if (!c)
        return std::nullopt;
    const QString t = c->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

void writeCompact(const Json &v, std::string &out)
{
    // Reals that hold an integer are written as integers, as JSON.stringify does.
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
            out += std::to_string(std::int64_t(d));
            return;
        }
        out += v.dump();
        return;
    }
    if (v.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first)
                out += ',';
            first = false;
            out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ':';
            writeCompact(it.value(), out);
        }
        out += '}';
        return;
    }
    if (v.is_array()) {
        out += '[';
        bool first = true;
        for (const Json &e : v) {
            if (!first)
                out += ',';
            first = false;
            writeCompact(e, out);
        }
        out += ']';
        return;
    }
    out += v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

QString payloadText(const Json &object)
{
    std::string out;
    writeCompact(object, out);
    return QString::fromStdString(out);
}

Json payloadNumber(double value)
{
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
        return std::int64_t(value);
    return value;
}

QString mediaKindName(MediaKind kind)
{
    switch (kind) {
    case MediaKind::image: return QStringLiteral("img");
    case MediaKind::video: return QStringLiteral("video");
    case MediaKind::file: return QStringLiteral("file");
    case MediaKind::voice: return QStringLiteral("voice");
    case MediaKind::vnote: return QStringLiteral("vnote");
    case MediaKind::sticker: return QStringLiteral("sticker");
    }
    return QStringLiteral("file");
}

std::optional<MediaKind> mediaKindFrom(const QString &name)
{
    if (name == QLatin1String("img") || name == QLatin1String("image"))
        return MediaKind::image;
    if (name == QLatin1String("video"))
        return MediaKind::video;
    if (name == QLatin1String("file"))
        return MediaKind::file;
    if (name == QLatin1String("voice"))
        return MediaKind::voice;
    if (name == QLatin1String("vnote"))
        return MediaKind::vnote;
    if (name == QLatin1String("sticker"))
        return MediaKind::sticker;
    return std::nullopt;
}

// --- BlobRef ---

std::optional<BlobRef> BlobRef::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *id = field(value, "id");
    const Json *k = field(value, "k");
    const Json *iv = field(value, "iv");
    if (!id || !id->is_string() || !k || !k->is_string() || !iv || !iv->is_string())
        return std::nullopt;
    BlobRef r;
    r.id = qs(id->get<std::string>());
    const auto key = base64Of(k);
    const auto nonce = base64Of(iv);
    if (!key || !nonce)
        return std::nullopt;
    r.key = *key;
    r.iv = *nonce;
    r.size = lenientInt(field(value, "s")).value_or(0);
    if (const Json *h = field(value, "h")) {
        if (!h->is_string())
            return std::nullopt;
        r.sha256 = qs(h->get<std::string>());
    }
    return r;
}

Json BlobRef::toJson() const
{
    Json o = Json::object();
    o["id"] = ss(id);
    o["k"] = ss(b64(key));
    o["iv"] = ss(b64(iv));
    o["s"] = size;
    if (sha256)
        o["h"] = ss(*sha256);
    return o;
}

// --- MediaItem ---

std::optional<MediaItem> MediaItem::fromJson(const Json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const Json *t = field(object, "t");
    if (!t || !t->is_string())
        return std::nullopt;
    const auto kind = mediaKindFrom(qs(t->get<std::string>()));
    if (!kind)
        return std::nullopt;
    MediaItem m;
    m.kind = *kind;
    if (const Json *b = field(object, "b"))
        m.blob = BlobRef::fromJson(*b);
    if (!m.blob)
        m.inlineBytes = base64Of(field(object, "d"));
    if (!m.blob && !m.inlineBytes)
        return std::nullopt;
    m.name = strictText(object, "n")
                 .value_or(*kind == MediaKind::voice ? QStringLiteral("vocal.m4a")
                                                     : QStringLiteral("fichier"));
    m.mime = strictText(object, "m").value_or(QStringLiteral("application/octet-stream"));
    if (const auto s = lenientInt(field(object, "s")))
        m.size = *s;
    else if (m.inlineBytes)
        m.size = m.inlineBytes->size();
    else
        m.size = m.blob ? m.blob->size : 0;
    if (const Json *dim = field(object, "dim"); dim && dim->is_array() && dim->size() == 2) {
        if (!(*dim)[0].is_number() || !(*dim)[1].is_number())
            throw ContentTypeError{};
        m.width = int((*dim)[0].get<double>());
        m.height = int((*dim)[1].get<double>());
    }
    m.durationMs = lenientInt(field(object, "d_ms"));
    m.thumb = base64Of(field(object, "th"));
    if (const Json *w = field(object, "w"); w && w->is_array())
        for (const Json &e : *w)
            if (e.is_number())
                m.waveform.push_back(int(e.get<double>()));
    m.viewOnce = object.contains("vo") && object["vo"].is_boolean() && object["vo"].get<bool>();
    m.viewReplay = object.contains("vr") && object["vr"].is_boolean() && object["vr"].get<bool>();
    return m;
}

Json MediaItem::toJson() const
{
    Json o = Json::object();
    o["t"] = ss(mediaKindName(kind));
    if (blob)
        o["b"] = blob->toJson();
    else if (inlineBytes)
        o["d"] = ss(b64(*inlineBytes));
    o["n"] = ss(name);
    o["m"] = ss(mime);
    o["s"] = size;
    if (width && height)
        o["dim"] = Json::array({*width, *height});
    if (durationMs)
        o["d_ms"] = *durationMs;
    if (thumb)
        o["th"] = ss(b64(*thumb));
    if (!waveform.empty())
        o["w"] = waveform;
    if (viewOnce)
        o["vo"] = true;
    if (viewOnce && viewReplay)
        o["vr"] = true;
    return o;
}

QString MediaItem::cacheKey() const
{
    if (blob)
        return blob->id;
    return QStringLiteral("inline-%1-%2")
        .arg(inlineBytes ? inlineBytes->size() : 0)
        .arg(qHash(name));
}

// --- LinkPreview ---

std::optional<LinkPreview> LinkPreview::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const Json *u = field(value, "u");
    if (!u || !u->is_string())
        return std::nullopt;
    LinkPreview p;
    p.url = qs(u->get<std::string>());
    auto text = [&](const char *k) -> std::optional<QString> {
        const Json *v = field(value, k);
        if (v && v->is_string())
            return qs(v->get<std::string>());
        return std::nullopt;
    };
    p.title = text("ti");
    p.description = text("de");
    p.site = text("si");
    p.thumb = base64Of(field(value, "th"));
    return p;
}

Json LinkPreview::toJson() const
{
    Json o = Json::object();
    o["u"] = ss(url);
    if (title)
        o["ti"] = ss(*title);
    if (description)
        o["de"] = ss(*description);
    if (site)
        o["si"] = ss(*site);
    if (thumb)
        o["th"] = ss(b64(*thumb));
    return o;
}

// --- constants and kanban ---

ContentPtr DeletedContent::constant()
{
    static const ContentPtr c = std::make_shared<DeletedContent>();
    return c;
}

ContentPtr ViewedOnceContent::constant()
{
    static const ContentPtr c = std::make_shared<ViewedOnceContent>();
    return c;
}

ContentPtr ErrorContent::constant()
{
    static const ContentPtr c = std::make_shared<ErrorContent>();
    return c;
}

bool KanbanCardContent::estCompteRendu() const
{
    const Json *t = field(object, "t");
    return t && t->is_string() && t->get<std::string>() == "compte_rendu";
}

QString KanbanCardContent::title() const
{
    const Json *t = field(object, "title");
    if (t && t->is_string())
        return qs(t->get<std::string>());
    return estCompteRendu() ? QStringLiteral("Compte rendu") : QStringLiteral("Carte");
}

std::optional<QString> KanbanCardContent::url() const
{
    const Json *u = field(object, "url");
    if (u && u->is_string())
        return qs(u->get<std::string>());
    return std::nullopt;
}

// --- parsing ---

namespace {

ContentPtr parseObject(const Json &o, const QString &raw)
{
    auto rawText = [&]() { return std::make_shared<TextContent>(raw); };
    const std::optional<QString> fwd = strictText(o, "fwd");
    const std::optional<QString> t = strictText(o, "t");
    const Json *type = field(o, "type");
    const bool drive = (type && type->is_string() && type->get<std::string>() == "drive")
                       || (t && *t == QLatin1String("drive"));
    if (drive) {
        if (const auto fileId = lenientInt(field(o, "file_id"))) {
            auto d = std::make_shared<DriveFileContent>();
            d->fileId = *fileId;
            d->name = strictText(o, "nom").value_or(QStringLiteral("Fichier"));
            d->size = lenientInt(field(o, "taille")).value_or(0);
            d->mime = strictText(o, "mime").value_or(QStringLiteral("application/octet-stream"));
            d->thumb = base64Of(field(o, "th"));
            d->durationMs = lenientInt(field(o, "d_ms"));
            if (const Json *dim = field(o, "dim"); dim && dim->is_array() && dim->size() == 2
                                                   && (*dim)[0].is_number()
                                                   && (*dim)[1].is_number()) {
                d->width = int((*dim)[0].get<double>());
                d->height = int((*dim)[1].get<double>());
            }
            return d;
        }
    }
    const std::optional<QString> rawCaption = strictText(o, "c");
    const std::optional<QString> caption =
        rawCaption ? std::optional<QString>(rawCaption->trimmed()) : std::nullopt;
    const QString kind = t.value_or(QString());
    if (kind == QLatin1String("text")) {
        const Json *text = field(o, "text");
        if (text && text->is_string()) {
            std::optional<AgentSignature> ag;
            if (const Json *a = field(o, "ag"); a && a->is_object()) {
                auto txt = [&](const char *k, QString def) {
                    const Json *v = field(*a, k);
                    return v && v->is_string() ? qs(v->get<std::string>()) : def;
                };
                ag = AgentSignature{txt("cle", {}), txt("prenom", QStringLiteral("Agent")),
                                    txt("pour", {})};
            }
            std::optional<LinkPreview> lp;
            if (const Json *l = field(o, "lp"))
                lp = LinkPreview::fromJson(*l);
            return std::make_shared<TextContent>(qs(text->get<std::string>()), lp, ag, fwd);
        }
    } else if (kind == QLatin1String("img") || kind == QLatin1String("image")
               || kind == QLatin1String("video") || kind == QLatin1String("file")
               || kind == QLatin1String("voice") || kind == QLatin1String("vnote")) {
        if (auto item = MediaItem::fromJson(o))
            return std::make_shared<MediaContent>(std::move(*item), caption, fwd);
    } else if (kind == QLatin1String("sticker")) {
        if (field(o, "b")) {
            if (auto item = MediaItem::fromJson(o))
                return std::make_shared<MediaContent>(std::move(*item), std::nullopt, fwd);
        }
        const Json *u = field(o, "u");
        if (u && u->is_string())
            return std::make_shared<StickerContent>(qs(u->get<std::string>()), fwd);
    } else if (kind == QLatin1String("album")) {
        std::vector<MediaItem> items;
        if (const Json *list = strictList(o, "items"))
            for (const Json &e : *list)
                if (e.is_object())
                    if (auto item = MediaItem::fromJson(e))
                        items.push_back(std::move(*item));
        if (!items.empty())
            return std::make_shared<AlbumContent>(std::move(items), caption, fwd);
    } else if (kind == QLatin1String("gif")) {
        const Json *u = field(o, "u");
        if (u && u->is_string())
            return std::make_shared<GifContent>(qs(u->get<std::string>()), lenient(field(o, "w")),
                                                lenient(field(o, "h")), fwd);
    } else if (kind == QLatin1String("poll")) {
        const QStringList options = textElements(strictList(o, "o"));
        const Json *q = field(o, "q");
        if (q && q->is_string() && options.size() >= 2) {
            const bool multi =
                o.contains("multi") && o["multi"].is_boolean() && o["multi"].get<bool>();
            return std::make_shared<PollContent>(qs(q->get<std::string>()), options, multi, fwd);
        }
    } else if (kind == QLatin1String("loc")) {
        const auto lat = lenient(field(o, "lat"));
        const auto lng = lenient(field(o, "lng"));
        const auto name = strictText(o, "name");
        const auto addr = strictText(o, "addr");
        if (lat && lng)
            return std::make_shared<LocationContent>(*lat, *lng, name, addr, fwd);
    } else if (kind == QLatin1String("contact")) {
        const auto name = strictText(o, "name");
        const QStringList phones = textElements(strictList(o, "phones"));
        const QStringList emails = textElements(strictList(o, "emails"));
        if (name)
            return std::make_shared<ContactContent>(*name, phones, emails,
                                                    lenientInt(field(o, "uid")), fwd);
    } else if (kind == QLatin1String("kanban_card") || kind == QLatin1String("compte_rendu")) {
        return std::make_shared<KanbanCardContent>(o, fwd);
    }
    return rawText();
}

}  // namespace

ContentPtr parseChatContent(const std::optional<QString> &plaintext)
{
    if (!plaintext)
        return ErrorContent::constant();
    const QString &raw = *plaintext;
    if (!raw.startsWith(u'{'))
        return std::make_shared<TextContent>(raw);
    const auto decoded = parseJson(raw.toUtf8());
    if (!decoded || !decoded->is_object())
        return std::make_shared<TextContent>(raw);
    try {
        return parseObject(*decoded, raw);
    } catch (const ContentTypeError &) {
        return std::make_shared<TextContent>(raw);
    } catch (const std::exception &) {
        return std::make_shared<TextContent>(raw);
    }
}

// --- builders ---

QString buildTextPayload(const QString &text, const std::optional<LinkPreview> &preview,
                         const std::optional<QString> &forwardedFrom)
{
    if (!preview && !forwardedFrom)
        return text;
    Json o = Json::object();
    o["t"] = "text";
    o["text"] = ss(text);
    if (preview)
        o["lp"] = preview->toJson();
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildMediaPayload(const MediaItem &item, const std::optional<QString> &caption,
                          const std::optional<QString> &forwardedFrom)
{
    Json o = item.toJson();
    if (const auto c = trimmedCaption(caption))
        o["c"] = ss(*c);
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildAlbumPayload(const std::vector<MediaItem> &items,
                          const std::optional<QString> &caption,
                          const std::optional<QString> &forwardedFrom)
{
    Json o = Json::object();
    o["t"] = "album";
    Json list = Json::array();
    for (const MediaItem &i : items)
        list.push_back(i.toJson());
    o["items"] = std::move(list);
    if (const auto c = trimmedCaption(caption))
        o["c"] = ss(*c);
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildGifPayload(const QString &url, std::optional<double> width,
                        std::optional<double> height, const std::optional<QString> &forwardedFrom)
{
    Json o = Json::object();
    o["t"] = "gif";
    o["u"] = ss(url);
    if (width)
        o["w"] = payloadNumber(*width);
    if (height)
        o["h"] = payloadNumber(*height);
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildStickerPayload(const QString &url, const std::optional<QString> &forwardedFrom)
{
    Json o = Json::object();
    o["t"] = "sticker";
    o["u"] = ss(url);
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildPollPayload(const QString &question, const QStringList &options, bool multi,
                         const std::optional<QString> &forwardedFrom)
{
    Json o = Json::object();
    o["t"] = "poll";
    o["q"] = ss(question);
    o["o"] = textList(options);
    o["multi"] = multi;
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildLocationPayload(const std::optional<QString> &address,
                             const std::optional<QString> &name, double lat, double lng,
                             const std::optional<QString> &forwardedFrom)
{
    Json o = Json::object();
    o["t"] = "loc";
    o["lat"] = payloadNumber(lat);
    o["lng"] = payloadNumber(lng);
    if (name)
        o["name"] = ss(*name);
    if (address)
        o["addr"] = ss(*address);
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildContactPayload(const QString &name, const QStringList &emails,
                            const QStringList &phones, std::optional<std::int64_t> userId,
                            const std::optional<QString> &forwardedFrom)
{
    Json o = Json::object();
    o["t"] = "contact";
    o["name"] = ss(name);
    o["phones"] = textList(phones);
    o["emails"] = textList(emails);
    if (userId)
        o["uid"] = *userId;
    addFwd(o, forwardedFrom);
    return payloadText(o);
}

QString buildDrivePayload(std::int64_t fileId, const QString &name, const QString &mime,
                          std::int64_t size, const std::optional<QByteArray> &thumb,
                          std::optional<std::int64_t> durationMs, std::optional<int> width,
                          std::optional<int> height)
{
    Json o = Json::object();
    o["type"] = "drive";
    o["file_id"] = fileId;
    o["nom"] = ss(name);
    o["taille"] = size;
    o["mime"] = ss(mime);
    if (thumb)
        o["th"] = ss(b64(*thumb));
    if (durationMs)
        o["d_ms"] = *durationMs;
    if (width && height)
        o["dim"] = Json::array({*width, *height});
    return payloadText(o);
}

std::optional<QString> buildForwardPayload(const ChatContent &content)
{
    const QString fwd;
    if (const auto *t = content.as<TextContent>())
        return buildTextPayload(t->text, t->preview, fwd);
    if (const auto *m = content.as<MediaContent>()) {
        if (m->item.viewOnce)
            return std::nullopt;
        return buildMediaPayload(m->item, m->caption, fwd);
    }
    if (const auto *a = content.as<AlbumContent>())
        return buildAlbumPayload(a->items, a->caption, fwd);
    if (const auto *g = content.as<GifContent>())
        return buildGifPayload(g->url, g->width, g->height, fwd);
    if (const auto *s = content.as<StickerContent>())
        return buildStickerPayload(s->url, fwd);
    if (const auto *p = content.as<PollContent>())
        return buildPollPayload(p->question, p->options, p->multi, fwd);
    if (const auto *l = content.as<LocationContent>())
        return buildLocationPayload(l->address, l->name, l->lat, l->lng, fwd);
    if (const auto *c = content.as<ContactContent>())
        return buildContactPayload(c->name, c->emails, c->phones, c->userId, fwd);
    if (const auto *k = content.as<KanbanCardContent>()) {
        Json o = k->object;
        o["fwd"] = "";
        return payloadText(o);
    }
    return std::nullopt;
}

// --- derived texts ---

QString durationSuffix(std::optional<std::int64_t> ms)
{
    if (!ms || *ms <= 0)
        return {};
    const std::int64_t seconds = std::llround(double(*ms) / 1000.0);
    return QStringLiteral(" (%1:%2)").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString callLabel(bool group, const QString &status, bool video)
{
    QString out = video ? QStringLiteral("Appel vidéo") : QStringLiteral("Appel vocal");
    if (group)
        out += QStringLiteral(" de groupe");
    if (status == QLatin1String("ongoing"))
        out += QStringLiteral(" en cours");
    else if (status == QLatin1String("missed"))
        out += QStringLiteral(" manqué");
    else if (status == QLatin1String("declined"))
        out += QStringLiteral(" refusé");
    else if (status == QLatin1String("cancelled"))
        out += QStringLiteral(" annulé");
    return out;
}

namespace {

QString mediaLabel(const MediaItem &item, const std::optional<QString> &caption)
{
    const bool hasCaption = caption && !caption->isEmpty();
    if (item.viewOnce)
        return item.kind == MediaKind::video ? QStringLiteral("1️⃣ Vidéo")
                                             : QStringLiteral("1️⃣ Photo");
    switch (item.kind) {
    case MediaKind::image:
        return hasCaption ? QStringLiteral("📷 ") + *caption : QStringLiteral("📷 Photo");
    case MediaKind::video:
        return hasCaption ? QStringLiteral("🎬 ") + *caption : QStringLiteral("🎬 Vidéo");
    case MediaKind::file: return QStringLiteral("📎 ") + item.name;
    case MediaKind::voice:
        return QStringLiteral("🎤 Message vocal") + durationSuffix(item.durationMs);
    case MediaKind::vnote:
        return QStringLiteral("📹 Message vidéo") + durationSuffix(item.durationMs);
    case MediaKind::sticker: return QStringLiteral("Autocollant");
    }
    return {};
}

}  // namespace

std::optional<QString> previewOfContent(const ChatContent &content)
{
    switch (content.type()) {
    case ContentType::error: return QStringLiteral("Message chiffré");
    case ContentType::viewedOnce: return QStringLiteral("Ouvert");
    case ContentType::deleted: return QStringLiteral("Message supprimé");
    case ContentType::call: {
        const auto *c = content.as<CallContent>();
        return callLabel(c->groupCall, c->status, c->video);
    }
    case ContentType::system: return content.as<SystemContent>()->text;
    case ContentType::text: return content.as<TextContent>()->text;
    case ContentType::driveFile: {
        const auto *d = content.as<DriveFileContent>();
        if (d->video())
            return QStringLiteral("🎬 Vidéo") + durationSuffix(d->durationMs);
        return QStringLiteral("📁 ") + d->name;
    }
    case ContentType::kanbanCard: {
        const auto *k = content.as<KanbanCardContent>();
        return (k->estCompteRendu() ? QStringLiteral("📝 ") : QStringLiteral("🗂 ")) + k->title();
    }
    case ContentType::contact: return QStringLiteral("👤 ") + content.as<ContactContent>()->name;
    case ContentType::location: {
        const auto *l = content.as<LocationContent>();
        return QStringLiteral("📍 ") + l->name.value_or(QStringLiteral("Position"));
    }
    case ContentType::poll: return QStringLiteral("📊 ") + content.as<PollContent>()->question;
    case ContentType::sticker: return QStringLiteral("Autocollant");
    case ContentType::gif: return QStringLiteral("GIF");
    case ContentType::album: {
        const auto *a = content.as<AlbumContent>();
        if (!a->caption || a->caption->isEmpty())
            return QStringLiteral("🖼 %1 photos et vidéos").arg(a->items.size());
        return QStringLiteral("🖼 ") + *a->caption;
    }
    case ContentType::media: {
        const auto *m = content.as<MediaContent>();
        return mediaLabel(m->item, m->caption);
    }
    }
    return std::nullopt;
}

QString searchableText(const ChatContent &content)
{
    if (const auto *t = content.as<TextContent>())
        return t->text + u' ' + (t->preview ? t->preview->title.value_or(QString()) : QString());
    if (const auto *m = content.as<MediaContent>())
        return m->caption.value_or(QString()) + u' '
               + (m->item.kind == MediaKind::file ? m->item.name : QString());
    if (const auto *a = content.as<AlbumContent>())
        return a->caption.value_or(QString());
    if (const auto *p = content.as<PollContent>())
        return p->question + u' ' + p->options.join(u' ');
    if (const auto *l = content.as<LocationContent>())
        return l->name.value_or(QString()) + u' ' + l->address.value_or(QString());
    if (const auto *c = content.as<ContactContent>())
        return c->name;
    if (const auto *k = content.as<KanbanCardContent>())
        return k->title();
    return {};
}

QStringList blobIdsOf(const ChatContent &content)
{
    QStringList out;
    if (const auto *m = content.as<MediaContent>()) {
        if (m->item.blob)
            out << m->item.blob->id;
    } else if (const auto *a = content.as<AlbumContent>()) {
        for (const MediaItem &i : a->items)
            if (i.blob)
                out << i.blob->id;
    }
    return out;
}

}  // namespace brivo::chat
