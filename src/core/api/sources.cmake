# HTTP client of the active server, authentication, REST resources and the error type.
set(BRIVO_SERVICE_DOMAIN "brivo.fr" CACHE STRING "The service's own domain (https forced on it)")
list(APPEND BRIVO_CORE_SOURCES
  api/accord_ia.cpp
  api/api_client.cpp
  api/api_client_refresh.cpp
  api/api_endpoints.cpp
  api/auth_interceptor.cpp
  api/brivo_api.cpp
  api/brivo_api_error.cpp
  api/brivo_field_schema.cpp
  api/http_client.cpp
  api/http_types.cpp
  api/module_ferme_societe.cpp
  api/redirect_interceptor.cpp
  api/refus_projet_gele.cpp
  api/server_address.cpp)
set_source_files_properties(api/server_address.cpp PROPERTIES
  COMPILE_DEFINITIONS "BRIVO_SERVICE_DOMAIN=\"${BRIVO_SERVICE_DOMAIN}\"")
list(APPEND BRIVO_CORE_TESTS
  api/api_client_service_test.cpp
  api/api_paths_test.cpp
  api/hostile_server_test.cpp
  api/fuzz/server_error_fuzz.cpp
  api/fuzz/server_error_fuzz_test.cpp
  api/brivo_api_error_test.cpp
  api/server_address_test.cpp)
set_source_files_properties(api/server_address_test.cpp PROPERTIES COMPILE_DEFINITIONS
  "BRIVO_PEERS_DIR=\"${PROJECT_SOURCE_DIR}/tools/peers/node_modules\";BRIVO_API_SOURCE_DIR=\"${CMAKE_CURRENT_SOURCE_DIR}/api\"")
