list(APPEND BRIVO_CORE_SOURCES
  storage/active_server_state.cpp
  storage/app_preferences.cpp
  storage/fichiers_prives.cpp
  storage/in_memory_keychain.cpp
  storage/preferences_store.cpp
  storage/qt_keychain_backend.cpp
  storage/secure_storage.cpp)
list(APPEND BRIVO_CORE_TESTS
  storage/app_preferences_test.cpp
  storage/fichiers_prives_test.cpp
  storage/secure_storage_test.cpp
  storage/storage_restart_test.cpp)
list(APPEND BRIVO_CORE_DEPS qt6keychain)
