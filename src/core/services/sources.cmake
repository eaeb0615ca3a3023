list(APPEND BRIVO_CORE_SOURCES services/clock.cpp)
list(APPEND BRIVO_CORE_TESTS services/clock_test.cpp)
