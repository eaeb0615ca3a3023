# Client error reports, and launching a coroutine without losing its failure.
list(APPEND BRIVO_CORE_SOURCES
  erreurs/launch.cpp
  erreurs/rapporteur_erreurs.cpp)
list(APPEND BRIVO_CORE_TESTS
  erreurs/rapporteur_erreurs_test.cpp)
