list(APPEND BRIVO_CORE_SOURCES
  vault/cle_biometrique.cpp
  vault/cles_acces_natives.cpp
  vault/vault_service.cpp
  vault/vault_storage.cpp)
list(APPEND BRIVO_CORE_TESTS
  vault/vault_test.cpp)
list(APPEND BRIVO_CORE_DEPS pam)
