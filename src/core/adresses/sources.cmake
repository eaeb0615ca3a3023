# Rules every server address goes through.
set(BRIVO_SERVICE_DOMAIN "brivo.fr" CACHE STRING "The service's own domain (https forced on it)")
list(APPEND BRIVO_CORE_SOURCES adresses/server_address.cpp)
set_source_files_properties(adresses/server_address.cpp PROPERTIES
  COMPILE_DEFINITIONS "BRIVO_SERVICE_DOMAIN=\"${BRIVO_SERVICE_DOMAIN}\"")
list(APPEND BRIVO_CORE_TESTS adresses/server_address_test.cpp)
set_source_files_properties(adresses/server_address_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRIVO_PEERS_DIR=\"${PROJECT_SOURCE_DIR}/tools/peers/node_modules\";BRIVO_ADRESSES_SOURCE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/adresses\"")
