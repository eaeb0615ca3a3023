# Client error reports.
list(APPEND BRIVO_CORE_SOURCES
  erreurs/rapporteur_erreurs.cpp)
list(APPEND BRIVO_CORE_TESTS
  erreurs/rapporteur_erreurs_test.cpp)
