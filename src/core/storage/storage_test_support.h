#pragma once

// A clean storage world for one test: preferences and cache in a temporary folder, an
// in-memory keychain, no active server, nobody signed in.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/cache/brivo_cache.h"
#include "core/session/app_session.h"
#include "core/session/theme_controller.h"
#include "core/storage/active_server_state.h"
#include "core/storage/in_memory_keychain.h"
#include "core/storage/preferences_store.h"
#include "core/storage/secure_storage.h"

namespace brivo::test {

class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        keychain_ = std::make_shared<InMemoryKeychain>();
        SecureStorage::setBackend(keychain_);
        SecureStorage::clearClearTokensCallbacks();
        reopenPreferences();
        BrivoCache::instance().setRoot(dir_.filePath(QStringLiteral("cache/brivo_cache")));
        ActiveServerState::instance().reset();
        AppSession::instance().setUser(std::nullopt);
        ThemeController::instance().reset();
    }

    void TearDown() override
    {
        SecureStorage::setBackend(nullptr);
        SecureStorage::clearClearTokensCallbacks();
        PreferencesStore::setInstance(nullptr);
        BrivoCache::instance().setRoot(QString());
        ActiveServerState::instance().reset();
        AppSession::instance().setUser(std::nullopt);
    }

    [[nodiscard]] QString prefsPath() const
    {
        return dir_.filePath(QStringLiteral("config/preferences.json"));
    }
    // A fresh store over the same file, as after a restart.
    void reopenPreferences()
    {
        PreferencesStore::setInstance(std::make_shared<PreferencesStore>(prefsPath()));
    }

    void signIn(std::int64_t userId)
    {
        UserModel user;
        user.id = userId;
        AppSession::instance().setUser(user);
    }

    QTemporaryDir dir_;
    std::shared_ptr<InMemoryKeychain> keychain_;
};

}  // namespace brivo::test
