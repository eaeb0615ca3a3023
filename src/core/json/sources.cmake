list(APPEND BRIVO_CORE_SOURCES json/brivo_json.cpp)
list(APPEND BRIVO_CORE_TESTS json/brivo_json_test.cpp)
