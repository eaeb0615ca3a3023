# Guided tours and tips: what was seen, per server and user, and the tour catalogue.
list(APPEND BRIVO_CORE_SOURCES
  visites/visites_guidees.cpp
  visites/brivo_astuces.cpp)
list(APPEND BRIVO_CORE_TESTS
  visites/visites_guidees_test.cpp)
