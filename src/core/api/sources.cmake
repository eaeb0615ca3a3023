# HTTP client of the active server, authentication, REST resources and the error type.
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
  api/refus_projet_gele.cpp)
list(APPEND BRIVO_CORE_TESTS
  api/api_client_service_test.cpp
  api/api_paths_test.cpp
  api/fuzz/server_error_fuzz.cpp
  api/fuzz/server_error_fuzz_test.cpp
  api/brivo_api_error_test.cpp)
# The client against hostile servers: its own executable, run alone (see brivo_test SERIAL).
list(APPEND BRIVO_CORE_SERIAL_TESTS
  api/hostile_server_test.cpp)
