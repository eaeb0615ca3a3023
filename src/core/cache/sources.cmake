list(APPEND BRIVO_CORE_SOURCES cache/brivo_cache.cpp)
list(APPEND BRIVO_CORE_TESTS cache/brivo_cache_test.cpp)
