list(APPEND BRIVO_CORE_SOURCES
  crypto/e2ee_helper.cpp
  crypto/e2ee_key_service.cpp
  crypto/e2ee_key_service_record.cpp
  crypto/e2ee_key_service_shares.cpp
  crypto/e2ee_key_service_vault.cpp
  crypto/recovery_phrase.cpp
  crypto/recovery_emojis.cpp
  crypto/liaison_service.cpp)
list(APPEND BRIVO_CORE_TESTS
  crypto/e2ee_helper_test.cpp
  crypto/e2ee_key_service_test.cpp
  crypto/e2ee_interop_test.cpp
  crypto/e2ee_key_service_record_test.cpp
  crypto/e2ee_damaged_test.cpp
  crypto/liaison_service_test.cpp)
list(APPEND BRIVO_CORE_DEPS PkgConfig::SODIUM OpenSSL::Crypto Qt6::Concurrent)
# The interop and key record tests run the npm peers with node.
set_source_files_properties(crypto/e2ee_interop_test.cpp crypto/e2ee_key_service_record_test.cpp crypto/e2ee_damaged_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRIVO_PEERS_DIR=\"${PROJECT_SOURCE_DIR}/tools/peers/node_modules\";BRIVO_CRYPTO_SCRIPTS=\"${CMAKE_CURRENT_SOURCE_DIR}/crypto\"")
