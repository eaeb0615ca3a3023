#include "features/chat/core/chat_prefs.h"

#include "core/storage/preferences_store.h"
#include "features/chat/core/chat_time.h"

namespace brivo::chat {

namespace {

QString autoDlName(AutoDl v)
{
    switch (v) {
    case AutoDl::always: return QStringLiteral("always");
    case AutoDl::wifi: return QStringLiteral("wifi");
    case AutoDl::never: return QStringLiteral("never");
    }
    return QStringLiteral("wifi");
}

struct ReadFailure {};

}  // namespace

ChatPrefs &ChatPrefs::instance()
{
    static ChatPrefs *prefs = new ChatPrefs();
    return *prefs;
}

QStringList ChatPrefs::defaultReactions()
{
    return {QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
            QStringLiteral("😮"), QStringLiteral("😢"),      QStringLiteral("🙏")};
}

AutoDl ChatPrefs::forFamily(const QString &family) const
{
    if (family == QLatin1String("photos"))
        return photos;
    if (family == QLatin1String("voice"))
        return voice;
    if (family == QLatin1String("videos"))
        return videos;
    return files;
}

void ChatPrefs::resetForTests()
{
    photos = voice = AutoDl::always;
    videos = files = AutoDl::wifi;
    sounds = true;
    bubble.reset();
    scale = 1.0;
    reactions = defaultReactions();
    enter = false;
    loaded_ = false;
}

QCoro::Task<void> ChatPrefs::load()
{
    loadNow();
    co_return;
}

void ChatPrefs::loadNow()
{
    if (loaded_)
        return;
    loaded_ = true;
    const auto text = PreferencesStore::instance().string(kKey);
    if (!text)
        return;
    try {
        const auto o = parseJson(text->toUtf8());
        if (!o || !o->is_object())
            throw ReadFailure{};
        for (auto [key, field] : {std::pair{"photos", &photos}, std::pair{"voice", &voice},
                                  std::pair{"videos", &videos}, std::pair{"files", &files}}) {
            const auto it = o->find(key);
            if (it == o->end() || !it->is_string())
                continue;
            for (AutoDl v : {AutoDl::always, AutoDl::wifi, AutoDl::never})
                if (autoDlName(v).toStdString() == it->get<std::string>())
                    *field = v;
        }
        // A present value of the wrong type ends the reading where it stands.
        if (const auto it = o->find("sounds"); it != o->end()) {
            if (!it->is_boolean())
                throw ReadFailure{};
            sounds = it->get<bool>();
        }
        if (const auto it = o->find("bubble"); it != o->end() && !it->is_null()) {
            if (!it->is_number())
                throw ReadFailure{};
            bubble = qint64(it->get<double>());
        } else {
            bubble.reset();
        }
        if (const auto it = o->find("scale"); it != o->end()) {
            if (!it->is_number())
                throw ReadFailure{};
            scale = it->get<double>();
        }
        if (const auto it = o->find("reactions");
            it != o->end() && it->is_array() && it->size() == 6) {
            QStringList list;
            for (const Json &e : *it)
                list << (e.is_string() ? qs(e.get<std::string>()) : asText(e));
            reactions = list;
        }
        if (const auto it = o->find("enter"); it != o->end()) {
            if (!it->is_boolean())
                throw ReadFailure{};
            enter = it->get<bool>();
        }
        emit changed();
    } catch (...) {
    }
}

Json ChatPrefs::toJson() const
{
    Json o = Json::object();
    o["photos"] = ss(autoDlName(photos));
    o["voice"] = ss(autoDlName(voice));
    o["videos"] = ss(autoDlName(videos));
    o["files"] = ss(autoDlName(files));
    o["sounds"] = sounds;
    o["bubble"] = bubble ? Json(*bubble) : Json(nullptr);
    o["scale"] = double(scale);
    Json list = Json::array();
    for (const QString &r : reactions)
        list.push_back(ss(r));
    o["reactions"] = list;
    o["enter"] = enter;
    return o;
}

QCoro::Task<void> ChatPrefs::save()
{
    emit changed();
    try {
        PreferencesStore::instance().setString(kKey, qs(toJson().dump()));
    } catch (...) {
    }
    co_return;
}

ChatSounds &ChatSounds::instance()
{
    static ChatSounds sounds;
    return sounds;
}

void ChatSounds::jouer(const QString &asset, double volume)
{
    if (!ChatPrefs::instance().sounds)
        return;
    const std::int64_t now = ChatTime::now().us;
    if (dernierSon_ != 0 && now - dernierSon_ < kGapUs)
        return;  // sounds closer together are dropped, not delayed
    dernierSon_ = now;
    if (lecteur)
        lecteur(asset, volume);
}

}  // namespace brivo::chat
