# Realtime hub, data-changed bus and the application lifecycle seen by core services.
list(APPEND BRIVO_CORE_SOURCES
  realtime/cycle_de_vie.cpp
  realtime/donnees_modifiees.cpp
  realtime/realtime_hub.cpp)
list(APPEND BRIVO_CORE_TESTS
  realtime/donnees_modifiees_test.cpp
  realtime/realtime_hub_test.cpp)
