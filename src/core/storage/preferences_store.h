#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/json/brivo_json.h"

namespace brivo {

// A write of the preferences or the cache that did not reach the disk.
class StorageError final : public std::runtime_error {
public:
    explicit StorageError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// The key-value preferences store: a flat map from text keys (any characters, "/" included)
// to JSON scalars, kept in one JSON file that every change rewrites atomically (temporary file,
// flush, rename), so a crash leaves the previous or the new file, never a torn one.
class PreferencesStore final {
public:
    // Loads the file when it exists. A file that cannot be read as a JSON object is moved
    // aside (".corrupt") and the store starts empty.
    explicit PreferencesStore(QString filePath);

    [[nodiscard]] const QString &filePath() const { return path_; }

    [[nodiscard]] std::optional<Json> value(const QString &key) const;
    [[nodiscard]] std::optional<QString> string(const QString &key) const;  // texts only
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const;    // booleans only
    [[nodiscard]] bool contains(const QString &key) const;
    // Every key beginning with the prefix, in key order.
    [[nodiscard]] QStringList keysWithPrefix(const QString &prefix) const;

    // Each change is on disk when it returns; on failure it throws StorageError and the store
    // keeps its previous content.
    void setValue(const QString &key, Json value);
    void setString(const QString &key, const QString &value) { setValue(key, js(value)); }
    void setBool(const QString &key, bool value) { setValue(key, Json(value)); }
    void remove(const QString &key);

    // The process-wide store: "preferences.json" in the application's config folder, unless
    // a test installed another one.
    static PreferencesStore &instance();
    static void setInstance(std::shared_ptr<PreferencesStore> store);

private:
    void save(const std::map<QString, Json> &values) const;
    QString path_;
    std::map<QString, Json> values_;
};

}  // namespace brivo
