#include "core/storage/preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcPreferences, "brivo.storage.preferences")

namespace brivo {
namespace {

std::shared_ptr<PreferencesStore> &installed()
{
    static std::shared_ptr<PreferencesStore> store;
    return store;
}

bool isScalar(const Json &value)
{
    return value.is_string() || value.is_boolean() || value.is_number() || value.is_null();
}

}  // namespace

PreferencesStore::PreferencesStore(QString filePath) : path_(std::move(filePath))
{
    QFile file(path_);
    if (!file.exists())
        return;
    std::optional<Json> json;
    if (file.open(QIODevice::ReadOnly))
        json = parseJson(file.readAll());
    file.close();
    if (json && json->is_object()) {
        for (auto it = json->begin(); it != json->end(); ++it)
            if (isScalar(it.value()))
                values_[qs(it.key())] = it.value();
        return;
    }
    // Kept aside rather than overwritten by the next change.
    const QString aside =
        path_ + QStringLiteral(".corrupt-") + QString::number(QDateTime::currentMSecsSinceEpoch());
    qCWarning(lcPreferences) << "preferences file unreadable, moved to" << aside;
    QFile::rename(path_, aside);
}

std::optional<Json> PreferencesStore::value(const QString &key) const
{
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

std::optional<QString> PreferencesStore::string(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return qs(v->get<std::string>());
}

std::optional<bool> PreferencesStore::boolean(const QString &key) const
{
    auto v = value(key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

QStringList PreferencesStore::keysWithPrefix(const QString &prefix) const
{
    QStringList out;
    for (auto it = values_.lower_bound(prefix); it != values_.end() && it->first.startsWith(prefix);
         ++it)
        out.append(it->first);
    return out;
}

bool PreferencesStore::contains(const QString &key) const { return values_.count(key) > 0; }

void PreferencesStore::setValue(const QString &key, Json value)
{
    if (!isScalar(value))
        throw StorageError(
            QStringLiteral("Préférence « %1 » : valeur non prise en charge.").arg(key));
    auto next = values_;
    next[key] = std::move(value);
    save(next);
    values_ = std::move(next);
}

void PreferencesStore::remove(const QString &key)
{
    if (!contains(key))
        return;
    auto next = values_;
    next.erase(key);
    save(next);
    values_ = std::move(next);
}

void PreferencesStore::save(const std::map<QString, Json> &values) const
{
    Json json = Json::object();
    for (const auto &[key, value] : values)
        json[ss(key)] = value;
    const QByteArray bytes = QByteArray::fromStdString(json.dump(1));

    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath()))
        throw StorageError(QStringLiteral("Impossible de créer le dossier des préférences %1.")
                               .arg(info.absolutePath()));
    // QSaveFile writes a temporary file beside the target, flushes it and renames it over.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw StorageError(QStringLiteral("Impossible d’enregistrer les préférences (%1).")
                               .arg(file.errorString()));
}

PreferencesStore &PreferencesStore::instance()
{
    auto &store = installed();
    if (!store) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        store = std::make_shared<PreferencesStore>(dir + QStringLiteral("/preferences.json"));
    }
    return *store;
}

void PreferencesStore::setInstance(std::shared_ptr<PreferencesStore> store)
{
    installed() = std::move(store);
}

}  // namespace brivo
