#include "features/chat/core/wallpaper_service.h"

#include "core/api/api_client.h"
#include "core/api/api_endpoints.h"
#include "core/storage/fichiers_prives.h"
#include "core/storage/preferences_store.h"
#include "features/chat/core/chat_db.h"
#include "features/chat/core/chat_http.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcWallpaper, "brivo.chat.wallpaper")

namespace brivo::chat {

namespace {

const QString kIndex = QStringLiteral("chat_wallpaper_index");

QString dossier() { return ChatDb::racine() + QStringLiteral("/brivo_chat_wallpapers"); }

QString tagFichier(ConvKey key)
{
    return (key.isGroup() ? QStringLiteral("g") : QStringLiteral("dm")) + QString::number(key.id);
}

void indexer(const QString &versionKey, bool add)
{
    auto &prefs = PreferencesStore::instance();
    Json list = Json::array();
    if (const auto v = prefs.value(kIndex); v && v->is_string())
        if (const auto parsed = parseJson(qs(v->get<std::string>()).toUtf8());
            parsed && parsed->is_array())
            list = *parsed;
    Json kept = Json::array();
    for (const Json &e : list)
        if (e.is_string() && qs(e.get<std::string>()) != versionKey)
            kept.push_back(e);
    if (add)
        kept.push_back(ss(versionKey));
    try {
        prefs.setString(kIndex, qs(kept.dump()));
    } catch (...) {
    }
}

}  // namespace

QCoro::Task<QByteArray> WallpaperService::_image(QString address)
{
    auto principal = chatClient();
    const QUrl base(principal->baseUrl());
    const QUrl url = base.resolved(QUrl(address));
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        co_return QByteArray();
    const bool sameOrigin = url.scheme() == base.scheme()
                            && url.host().toLower() == base.host().toLower()
                            && url.port(url.scheme() == QLatin1String("https") ? 443 : 80)
                                   == base.port(base.scheme() == QLatin1String("https") ? 443 : 80);
    std::shared_ptr<HttpClient> client = principal;
    if (!sameOrigin) {
        HttpClientOptions options;
        options.baseUrl = url.toString(QUrl::RemovePath | QUrl::RemoveQuery);
        client = HttpClient::create(options, principal->transport());
    }
    HttpRequest req;
    req.path = url.toString();
    req.responseType = ResponseType::Bytes;
    HttpResponse r = co_await client->fetch(std::move(req));
    co_return r.bytes;
}

WallpaperService &WallpaperService::instance()
{
    static WallpaperService *service = new WallpaperService();
    return *service;
}

QString WallpaperService::_endpoint(ConvKey key)
{
    return key.isGroup() ? QStringLiteral("/chat/groups/%1/wallpaper/").arg(key.id)
                         : ApiEndpoints::chatWallpaper(key.id);
}

std::optional<QString> WallpaperService::_fichier(ConvKey key)
{
    const auto scope = ChatDb::portee();
    if (!scope)
        return std::nullopt;
    return dossier() + u'/' + *scope + QStringLiteral("/chat_wallpaper_") + tagFichier(key)
           + QStringLiteral(".jpg");
}

std::optional<QString> WallpaperService::_cleVersion(ConvKey key)
{
    const auto scope = ChatDb::portee();
    if (!scope)
        return std::nullopt;
    return QStringLiteral("chat_wallpaper_v_") + *scope + u'_' + key.tag();
}

void WallpaperService::signaler(ConvKey key)
{
    const int next = revisions_.value(key, 0) + 1;
    revisions_[key] = next;
    emit revisionChanged(key, next);
}

void WallpaperService::ecrireLocal(ConvKey key, const QByteArray &bytes,
                                   const std::optional<QString> &version)
{
    if (const auto file = _fichier(key)) {
        const QString folder = QFileInfo(*file).absolutePath();
        if (creerDossierPrive(ChatDb::racine(), folder))
            (void)ecrireFichierPrive(*file, bytes);
    }
    cache_[key] = bytes;
    if (const auto k = _cleVersion(key); k && version) {
        try {
            PreferencesStore::instance().setString(*k, *version);
            indexer(*k, true);
        } catch (...) {
        }
    }
}

void WallpaperService::effacerLocal(ConvKey key)
{
    cache_.remove(key);
    if (const auto file = _fichier(key))
        QFile::remove(*file);
    if (const auto k = _cleVersion(key)) {
        try {
            PreferencesStore::instance().remove(*k);
        } catch (...) {
        }
        indexer(*k, false);
    }
}

QCoro::Task<std::optional<QByteArray>> WallpaperService::load(ConvKey key)
{
    std::optional<QByteArray> local;
    if (cache_.contains(key)) {
        local = cache_.value(key);
    } else if (const auto file = _fichier(key); file && QFileInfo::exists(*file)) {
        QFile f(*file);
        if (f.open(QIODevice::ReadOnly)) {
            local = f.readAll();
            cache_[key] = *local;
        } else {
            qCDebug(lcWallpaper) << "Fond d’écran : lecture disque impossible (" << f.errorString()
                                 << ")";
        }
    }
    if (local) {
        if (!revalides_.contains(key)) {
            revalides_.insert(key);
            co_await _revalider(key);
        }
        co_return local;
    }
    if (revalides_.contains(key))
        co_return std::nullopt;
    revalides_.insert(key);
    co_await _revalider(key);
    std::optional<QByteArray> now;
    if (cache_.contains(key))
        now = cache_.value(key);
    co_return now;
}

QCoro::Task<void> WallpaperService::_revalider(ConvKey key)
{
    try {
        const Json info = co_await chatGet(_endpoint(key));
        const QString url =
            info.is_object() && info.contains("image_url") && info["image_url"].is_string()
                ? qs(info["image_url"].get<std::string>())
                : QString();
        if (url.isEmpty())
            co_return;
        const QString version = info.contains("uploaded_at") && info["uploaded_at"].is_string()
                                    ? qs(info["uploaded_at"].get<std::string>())
                                    : url;
        const auto k = _cleVersion(key);
        if (k && PreferencesStore::instance().string(*k) == version && cache_.contains(key))
            co_return;
        const QByteArray bytes = co_await _image(url);
        if (bytes.isEmpty())
            co_return;
        ecrireLocal(key, bytes, version);
        signaler(key);
    } catch (...) {
        if (chatStatus(std::current_exception()) == 404) {
            const auto file = _fichier(key);
            if (!cache_.contains(key) && !(file && QFileInfo::exists(*file)))
                co_return;
            effacerLocal(key);
            signaler(key);
        } else {
            qCDebug(lcWallpaper) << "Fond d’écran : revalidation impossible";
        }
    }
}

QCoro::Task<void> WallpaperService::save(ConvKey key, QByteArray image)
{
    MultipartForm form;
    form.addFile(QStringLiteral("image"), QStringLiteral("wallpaper.jpg"), "image/jpeg", image);
    HttpRequest req;
    req.method = "POST";
    req.path = _endpoint(key);
    req.body = std::move(form);
    HttpResponse r = co_await chatClient()->fetch(std::move(req));
    const Json answer = r.json.value_or(Json());
    std::optional<QString> version;
    if (answer.is_object()) {
        if (answer.contains("uploaded_at") && answer["uploaded_at"].is_string())
            version = qs(answer["uploaded_at"].get<std::string>());
        else if (answer.contains("image_url") && answer["image_url"].is_string())
            version = qs(answer["image_url"].get<std::string>());
    }
    ecrireLocal(key, image, version);
    signaler(key);
}

QCoro::Task<void> WallpaperService::remove(ConvKey key)
{
    try {
        co_await chatSend("DELETE", _endpoint(key), Json::object());
    } catch (...) {
        if (chatStatus(std::current_exception()) != 404)
            throw;
    }
    effacerLocal(key);
    signaler(key);
}

void WallpaperService::wipe()
{
    cache_.clear();
    revalides_.clear();
    auto &prefs = PreferencesStore::instance();
    if (const auto v = prefs.value(kIndex); v && v->is_string())
        if (const auto parsed = parseJson(qs(v->get<std::string>()).toUtf8());
            parsed && parsed->is_array())
            for (const Json &e : *parsed)
                if (e.is_string()) {
                    try {
                        prefs.remove(qs(e.get<std::string>()));
                    } catch (...) {
                    }
                }
    try {
        prefs.remove(kIndex);
    } catch (...) {
    }
    QDir(dossier()).removeRecursively();
}

}  // namespace brivo::chat
