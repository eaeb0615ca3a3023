# The access banner of list pages.
list(APPEND BRIVO_CORE_SOURCES acces/rangees_entreprise.cpp)
list(APPEND BRIVO_CORE_TESTS acces/rangees_entreprise_test.cpp)
